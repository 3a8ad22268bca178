/*
 * Edits the paging part of a node's alarm behaviour, with an immediate and a delayed notification
 * for each of three severity pages. The base dialog supplies the pages, enable boxes and delay
 * fields; this class adds a message and a number to each part and moves values between those edits
 * and the behaviour records. Storing ends with a check that throws on the first unusable value.
 * The page index and the delayed flag together select a part throughout.
 */
#include "alarms/forms/ABPagerDialogFrm.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/forms/ABOptionsFrm.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace ovd {
namespace {

// All immediate hints come first, then all delayed ones, so the order differs from kSubjects,
// which alternates the two.
const char* const kHints[6] = {
    " Send this pager message immediately when \r\n a critical alarm becomes active. ",
    " Send this pager message immediately when \r\n a major or urgent alarm becomes active. ",
    " Send this pager message immediately when \r\n a minor or non urgent alarm becomes active. ",
    " Send this pager message if a critical alarm is \r\n still active and unacknowledged after the delay. ",
    " Send this pager message if a major or urgent alarm is \r\n still active and unacknowledged after the delay. ",
    " Send this pager message if a minor or non urgent alarm is \r\n still active and unacknowledged after the delay. ",
};

// By sheet, immediate then delayed.
const char* const kSubjects[6] = {
    "immediate pager notification of critical alarms",
    "delayed pager notification of critical alarms",
    "immediate pager notification of major/urgent alarms",
    "delayed pager notification of major/urgent alarms",
    "immediate pager notification of minor/non-urgent alarms",
    "delayed pager notification of minor/non-urgent alarm",
};

}  // namespace

TABPagerDialogForm::TABPagerDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour)
    : TABSeverityDialogForm(owner, readOnly, behaviour, "paging", kHints, false)
{
    setObjectName(QStringLiteral("ABPagerDialogForm"));
    setWindowTitle(QStringLiteral("Alarm behaviour pager details"));
    // Runs in this constructor's body because virtual calls made during the base constructor would
    // not reach this class's overrides.
    MakeParts();
    MoreButton->show();
    connect(MoreButton, &QPushButton::clicked, this, [this] {
        // The sheet is named by a member pointer because the options form, and so its widget, does
        // not exist until ShowSheet builds it.
        RunGuarded("pager details", [this] { TABOptionsForm::ShowSheet(this, &TABOptionsForm::SmsSheet); });
    });
}

void TABPagerDialogForm::SetHelpContexts()
{
    SetHelpContext(this, 9905);
}

void TABPagerDialogForm::MakePart(int page, bool delayed)
{
    QLineEdit* message = AddEdit(page, delayed, QStringLiteral("MessageE"), QStringLiteral("Message"));
    // Two subjects per page: page 1 delayed gives 1 * 2 + 1 = 3, the delayed major/urgent text.
    AddTextEditButton(page, delayed, message, kSubjects[page * 2 + (delayed ? 1 : 0)]);
    AddEdit(page, delayed, QStringLiteral("NumberE"), QStringLiteral("Number"));
}

// The delayed flag must match the real type of part, since the downcast to TDelayedBehaviour is
// unchecked.
void TABPagerDialogForm::LoadPart(int page, bool delayed, const TImmediateBehaviour& part)
{
    EnableBox(page, delayed)->setChecked(part.PagerEnabled);
    PartEdit(page, delayed, QStringLiteral("MessageE"))->setText(part.PagerMessage);
    PartEdit(page, delayed, QStringLiteral("NumberE"))->setText(part.PagerNumber);
    if (delayed)
        DelayEdit(page)->setText(QString::number(static_cast<const TDelayedBehaviour&>(part).PagerDelay));
}

void TABPagerDialogForm::StorePart(int page, bool delayed, TImmediateBehaviour& part)
{
    part.PagerEnabled = EnableBox(page, delayed)->isChecked();
    part.PagerMessage = PartEdit(page, delayed, QStringLiteral("MessageE"))->text();
    part.PagerNumber = PartEdit(page, delayed, QStringLiteral("NumberE"))->text();
    if (delayed)
        static_cast<TDelayedBehaviour&>(part).PagerDelay = DelayValue(page);
    // Runs after the assignments, so part already holds the new values when this throws.
    ValidatePagerBehaviour(part, delayed);
}

void TABPagerDialogForm::ValidatePagerBehaviour(const TImmediateBehaviour& part, bool delayed)
{
    // A disabled part may keep a blank message, a blank number or an out-of-range delay.
    if (!part.PagerEnabled)
        return;
    if (part.PagerMessage.isEmpty())
        throw EAlarmBehaviourProperties(TranslateText(QStringLiteral("If paging is enabled, a message must be specified.")));
    if (part.PagerNumber.isEmpty())
        throw EAlarmBehaviourProperties(TranslateText(QStringLiteral("If paging is enabled, a pager number must be specified.")));
    if (delayed)
        CheckDelay(static_cast<const TDelayedBehaviour&>(part).PagerDelay);
}

}  // namespace ovd
