/*
 * Supplies the e-mail fields for the frame that the severity dialog base provides. The base asks
 * for each part in turn: MakePart adds its controls, LoadPart fills them from the behaviour, and
 * StorePart copies them back and has ValidateEmailBehaviour throw on a bad setting. AllPartsStored
 * then compares the stored parts with the application's e-mail type and at most warns.
 */
#include "alarms/forms/ABEmailDialogFrm.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/forms/ABOptionsFrm.h"
#include "alarms/notify/EmailSender.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace ovd {
namespace {

// Ordered differently from kSubjects below: the three immediate hints come first, then the three
// delayed ones.
const char* const kHints[6] = {
    " Send this email immediately when \r\n a critical alarm becomes active. ",
    " Send this email immediately when \r\n a major or urgent alarm becomes active. ",
    " Send this email immediately when \r\n a minor or non urgent alarm becomes active. ",
    " Send this email if a critical alarm is still \r\n active and unacknowledged after the delay. ",
    " Send this email if a major or urgent alarm is still \r\n active and unacknowledged after the delay. ",
    " Send this email if a minor or non urgent alarm is still \r\n active and unacknowledged after the delay. ",
};

// By sheet, immediate then delayed.
const char* const kSubjects[6] = {
    "immediate email notification of critical alarms",   "delayed email notification of critical alarms",
    "immediate email notification of urgent alarms",     "delayed email notification of urgent alarms",
    "immediate email notification of non-urgent alarms", "delayed email notification of non-urgent alarms",
};

}  // namespace

// MakeParts is called here and not by the base constructor, because the virtual MakePart resolves
// to this class only now, and it uses TextDirectory, which is initialised after the base.
TABEmailDialogForm::TABEmailDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour)
    : TABSeverityDialogForm(owner, readOnly, behaviour, "email", kHints, false),
      TextDirectory(GetAppConfig().GetDataPath())
{
    setObjectName(QStringLiteral("ABEmailDialogForm"));
    setWindowTitle(QStringLiteral("Alarm behaviour email details"));
    MakeParts();
    MoreButton->show();
    connect(MoreButton, &QPushButton::clicked, this, [this] {
        RunGuarded("email details", [this] { TABOptionsForm::ShowSheet(this, &TABOptionsForm::EmailSheet); });
    });
}

void TABEmailDialogForm::SetHelpContexts()
{
    SetHelpContext(this, 9904);
}

void TABEmailDialogForm::MakePart(int page, bool delayed)
{
    AddEdit(page, delayed, QStringLiteral("SendToE"), QStringLiteral("Send to"));
    // The subjects alternate by half, so the urgent sheet's delayed part takes entry 1 * 2 + 1 =
    // 3, "delayed email notification of urgent alarms".
    AddReportFileRow(page, delayed, TextDirectory, kSubjects[page * 2 + (delayed ? 1 : 0)]);
}

// The cast below relies on the caller: delayed may be true only when part really is a
// TDelayedBehaviour. StorePart has the same precondition.
void TABEmailDialogForm::LoadPart(int page, bool delayed, const TImmediateBehaviour& part)
{
    EnableBox(page, delayed)->setEnabled(!ReadOnly());
    EnableBox(page, delayed)->setChecked(part.EmailEnabled);
    PartEdit(page, delayed, QStringLiteral("SendToE"))->setText(part.EmailSendTo);
    PartEdit(page, delayed, QStringLiteral("TextFileE"))->setText(part.EmailTextFile);
    if (delayed)
        DelayEdit(page)->setText(QString::number(static_cast<const TDelayedBehaviour&>(part).EmailDelay));
}

// The check reads the part, not the controls, so the fields must all be copied before it runs.
// When it throws, the part already holds the refused values.
void TABEmailDialogForm::StorePart(int page, bool delayed, TImmediateBehaviour& part)
{
    part.EmailEnabled = EnableBox(page, delayed)->isChecked();
    part.EmailSendTo = PartEdit(page, delayed, QStringLiteral("SendToE"))->text();
    part.EmailTextFile = PartEdit(page, delayed, QStringLiteral("TextFileE"))->text();
    if (delayed)
        static_cast<TDelayedBehaviour&>(part).EmailDelay = DelayValue(page);
    ValidateEmailBehaviour(part, delayed);
}

// The first failing check throws and the later ones do not run. The file name is tested for being
// empty before the checks that need a file.
void TABEmailDialogForm::ValidateEmailBehaviour(const TImmediateBehaviour& part, bool delayed)
{
    // A switched-off part passes unchecked, so half-filled settings can be kept while it is off.
    if (!part.EmailEnabled)
        return;
    if (part.EmailSendTo.isEmpty())
        throw EAlarmBehaviourProperties(
            TranslateText(QStringLiteral("If email is enabled, a destination email address must be specified.")));
    if (!IsSafeMailAddress(part.EmailSendTo))
        throw EAlarmBehaviourProperties(TranslateText(
            QStringLiteral("A destination email address cannot contain a line break or other control character.")));
    if (part.EmailTextFile.isEmpty())
        throw EAlarmBehaviourProperties(TranslateText(QStringLiteral("If email is enabled, a text file must be specified.")));
    CheckTextFileExists(part.EmailTextFile);
    CheckTextFileExtension(part.EmailTextFile);
    if (delayed)
        CheckDelay(static_cast<const TDelayedBehaviour&>(part).EmailDelay);
    CheckReportSize(part.EmailTextFile);
}

// Looks at the working copy, where StorePart has put the new values. It is advice only: nothing is
// thrown or returned, so the store is not stopped.
void TABEmailDialogForm::AllPartsStored()
{
    if (GetAppConfig().GetEmailType() != QLatin1String("DISABLED"))
        return;
    bool anyEnabled = false;
    // The six parts are reduced to one flag, so several enabled parts still give a single message.
    for (int page = 0; page < kSeverityPages; ++page)
        for (const bool delayed : {false, true})
            anyEnabled = anyEnabled || PartOf(WorkingCopy(), page, delayed).EmailEnabled;
    if (anyEnabled)
        IvMessageDlg(TranslateText(QStringLiteral(
                         "Email notifications have been disabled in the Alarm Notifications Options dialog.\r\r"
                         "This can be changed via the Alarm Notification Options dialog or from the 'More...' "
                         "button in any 'Alarm Behaviour Details Dialog'.")),
                     TranslateText(QStringLiteral("Alarm Notification Error")), TMsgDlgType::mtWarning,
                     TMsgDlgBtn::mbOK, 0);
}

}  // namespace ovd
