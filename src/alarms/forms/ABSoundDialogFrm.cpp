/*
 * Edits the sound settings of an alarm behaviour, with an immediate and a delayed part on each
 * severity page. The constructor has the base form make the parts, and MakePart adds this form's
 * own controls to each. LoadPart fills those controls from a part; StorePart writes them back and
 * then checks the result. Controls are looked up by the object names given in MakePart, so the
 * names must agree everywhere. A failed check is reported by throwing EAlarmBehaviourProperties.
 */
#include "alarms/forms/ABSoundDialogFrm.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/notify/SoundNotification.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace ovd {
namespace {

// The first three texts are for the immediate parts and the last three for the delayed ones, each
// in the order critical, major, minor. The base form takes the array as it is, so count and order
// must stay.
const char* const kHints[6] = {
    " Play this sound immediately when \r\n a critical alarm becomes active. ",
    " Play this sound immediately when \r\n a major or urgent alarm becomes active. ",
    " Play this sound immediately when \r\n a minor or non urgent alarm becomes active. ",
    " Play this sound if a critical alarm is still \r\n active and unacknowledged after the delay. ",
    " Play this sound if a major or urgent alarm is still \r\n active and unacknowledged after the delay. ",
    " Play this sound if a minor or non urgent alarm is still \r\n active and unacknowledged after the delay. ",
};

}  // namespace

TABSoundDialogForm::TABSoundDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour)
    : TABSeverityDialogForm(owner, readOnly, behaviour, "sound", kHints, false),
      WaveDirectory(GetAppConfig().GetMapPath())
{
    setObjectName(QStringLiteral("ABSoundDialogForm"));
    setWindowTitle(QStringLiteral("Alarm behaviour sound details"));
    // Called here because a virtual call made while the base class is still being constructed
    // would not reach this class's MakePart.
    MakeParts();
}

void TABSoundDialogForm::SetHelpContexts()
{
    SetHelpContext(this, 9902);
}

void TABSoundDialogForm::MakePart(int page, bool delayed)
{
    AddEdit(page, delayed, QStringLiteral("WaveE"), QStringLiteral("Wave file"));
    // The handlers capture page and delayed by value, since a click comes long after this call has
    // returned.
    connect(AddButton(page, delayed, QStringLiteral("WaveBrowseBTN"), QStringLiteral("...")), &QPushButton::clicked,
            this, [this, page, delayed] {
                RunGuarded("sound details", [&] { BrowseWaveFile(page, delayed); });
            });
    connect(AddButton(page, delayed, QStringLiteral("TestSoundBTN"), QStringLiteral("Test sound")),
            &QPushButton::clicked, this, [this, page, delayed] {
                RunGuarded("sound details", [&] { PlayTestSound(page, delayed); });
            });
    AddIntegerEdit(page, delayed, QStringLiteral("RepeatE"), QStringLiteral("Repeat rate"), QStringLiteral("0"),
                   QStringLiteral("minutes"));
}

QLineEdit* TABSoundDialogForm::WaveEdit(int page, bool delayed) const
{
    // The cast is unchecked: it relies on MakePart having created the control of this name with
    // AddEdit.
    return static_cast<QLineEdit*>(PartControl(page, delayed, QStringLiteral("WaveE")));
}

void TABSoundDialogForm::LoadPart(int page, bool delayed, const TImmediateBehaviour& part)
{
    EnableBox(page, delayed)->setChecked(part.SoundEnabled);
    WaveEdit(page, delayed)->setText(part.SoundFile);
    static_cast<QLineEdit*>(PartControl(page, delayed, QStringLiteral("RepeatE")))
        ->setText(QString::number(part.SoundRepeat));
    // Only a delayed part has a SoundDelay, so the downcast is valid just when the caller passes
    // delayed as true for a TDelayedBehaviour.
    if (delayed)
        DelayEdit(page)->setText(QString::number(static_cast<const TDelayedBehaviour&>(part).SoundDelay));
}

void TABSoundDialogForm::StorePart(int page, bool delayed, TImmediateBehaviour& part)
{
    part.SoundEnabled = EnableBox(page, delayed)->isChecked();
    part.SoundFile = WaveEdit(page, delayed)->text();
    part.SoundRepeat = static_cast<QLineEdit*>(PartControl(page, delayed, QStringLiteral("RepeatE")))->text().toInt();
    if (delayed)
        static_cast<TDelayedBehaviour&>(part).SoundDelay = DelayValue(page);
    // The check reads the part, not the controls, so it must come after all fields are stored.
    ValidateSoundBehaviour(part, delayed);
}

// Throws at the first rule that fails, so the order decides which message the user sees. A part
// with sound off passes whatever its other fields hold. Both range ends are allowed: 0 and 1440
// pass, 1441 throws.
void TABSoundDialogForm::ValidateSoundBehaviour(const TImmediateBehaviour& part, bool delayed)
{
    if (!part.SoundEnabled)
        return;
    if (part.SoundFile.isEmpty())
        throw EAlarmBehaviourProperties(TranslateText(QStringLiteral("If sound is enabled, a wave file must be specified.")));
    if (!QFileInfo::exists(part.SoundFile))
        throw EAlarmBehaviourProperties(
            TranslateFormat(QStringLiteral("The wave file '%s' does not exist."), {part.SoundFile}));
    if (part.SoundRepeat < 0 || part.SoundRepeat > kMaxRepeat)
        throw EAlarmBehaviourProperties(
            TranslateFormat(QStringLiteral("The repeat rate must be between %d and %d minutes."), {0, kMaxRepeat}));
    // The upper-casing makes the test ignore case: "bell.wav" and "bell.WAV" pass, "bell.wav.bak"
    // has the suffix "bak" and throws.
    if (QFileInfo(part.SoundFile).suffix().toUpper() != QLatin1String("WAV"))
        throw EAlarmBehaviourProperties(TranslateFormat(QStringLiteral("'%s' is not a valid wave file."), {part.SoundFile}));
    if (delayed)
        CheckDelay(static_cast<const TDelayedBehaviour&>(part).SoundDelay);
}

void TABSoundDialogForm::BrowseWaveFile(int page, bool delayed)
{
    BrowseFile(WaveEdit(page, delayed), WaveDirectory, QStringLiteral("Wave Files (*.wav)"), QStringLiteral("wav"),
               false);
}

void TABSoundDialogForm::PlayTestSound(int page, bool delayed)
{
    // Takes the name from the field, so a file can be heard before it is stored and even while the
    // part's sound is off.
    TSoundPlayer::Play(WaveEdit(page, delayed)->text(), {});
}

}  // namespace ovd
