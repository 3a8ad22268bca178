// The six alarm behaviour detail dialogs over the main window of the dialogs' tests: their controls,
// loading, integer fields, the checks of each kind of part, the single-part stores, and the buttons
// that open file dialogs, the report editor, the sound player and the notification options.

#include "ABOptionsFixture.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/forms/ABCmdLineDialogFrm.h"
#include "alarms/forms/ABEmailDialogFrm.h"
#include "alarms/forms/ABPagerDialogFrm.h"
#include "alarms/forms/ABPrinterDialogFrm.h"
#include "alarms/forms/ABSnmpTrapDialogFrm.h"
#include "alarms/forms/ABSoundDialogFrm.h"
#include "alarms/forms/AlarmReportEditorFrm.h"
#include "alarms/notify/SoundNotification.h"
#include "i18n/forms/HelpContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace ovd::test {
namespace {

using TDialogMaker = std::function<std::unique_ptr<TABDialogForm>(QWidget*, bool, TNodeAlarmBehaviour&)>;

// Wraps CreateForm<T> in one common function type, so dialogs of different classes can stand side
// by side in a test table. The lambda captures nothing; a call makes a new dialog and hands its
// ownership to the caller. The behaviour goes in by reference because the dialog later stores into
// it, so it has to outlive the dialog.
template <class T>
TDialogMaker Maker()
{
    return [](QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour) -> std::unique_ptr<TABDialogForm> {
        return CreateForm<T>(owner, readOnly, behaviour);
    };
}

// Holds one dialog at a time over the form the base fixture opened. A test seeds Behaviour, shows
// a dialog that loads from it, works the controls by object name, and then reads Behaviour again
// to see what was stored or left alone.
class ABActionDialogsTest : public ABOptionsTest {
protected:
    // The base comes first because Form, which later owns the dialogs, belongs to it. Options is
    // let go again before the test body runs, while Form stays.
    void SetUp() override
    {
        ABOptionsTest::SetUp();
        ASSERT_TRUE(Files.isValid());
        Open(true);
        Options.reset();
        // The previous source of printer names is kept for TearDown. The three names are out of
        // order and of mixed case on purpose: the loading test expects alpha, Mid, Zeta, while a
        // sort by character code would give Mid, Zeta, alpha.
        FPreviousPrinters = SetInstalledPrinters([] { return QStringList{"Zeta", "alpha", "Mid"}; });
    }
    void TearDown() override
    {
        // The dialog goes first, while the form it was given as its owner still exists; the base
        // tears that down last.
        Dialog.reset();
        SetInstalledPrinters(FPreviousPrinters);
        ABOptionsTest::TearDown();
    }

    // Builds a dialog of class T from the present Behaviour and shows it. The cast down holds
    // because Maker<T> has just made exactly that class. The returned pointer is good until Dialog
    // is replaced or reset, and edits not yet applied in the earlier dialog are lost.
    template <class T>
    T* Show(bool readOnly = false)
    {
        // Without this the assignment below would build the new dialog while the old one is still
        // alive, and two would exist for a moment.
        Dialog.reset();
        Dialog = Maker<T>()(Form.get(), readOnly, Behaviour);
        Dialog->show();
        return static_cast<T*>(Dialog.get());
    }
    // Finds a child of the current dialog by object name and class; a line edit is assumed when no
    // class is given. A wrong name or class marks the test as failed but still returns null,
    // because an ASSERT cannot be used in a function that returns a value.
    template <class T = QLineEdit>
    T* Control(const QString& name) const
    {
        T* found = Dialog->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Clicks the button; the box's text, empty when none came.
    static QString Click(QPushButton* button)
    {
        // The answer is armed before the click, since a modal box would keep click() from
        // returning until something closes it. The result is shared with that answer, so its text
        // can still be read afterwards.
        auto seen = AnswerBox();
        button->click();
        QCoreApplication::processEvents();
        ++AnswerGeneration();
        return seen->Text;
    }
    // Makes a file of the given size filled with 'x'. The checks tested here look at a file's
    // existence, extension and size, so the content is of no matter. The file is closed when f
    // goes out of scope, so the full size is on disk once the path is returned.
    QString File(const QString& name, qint64 size = 10) const
    {
        const QString path = Files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }

    // A fresh directory for each test, since the fixture is built anew; it is removed together
    // with the fixture.
    QTemporaryDir Files;
    // Both the source the dialogs load from and the target they store into. It is declared before
    // Dialog, so it is destroyed after it.
    TNodeAlarmBehaviour Behaviour;
    std::unique_ptr<TABDialogForm> Dialog;

private:
    // What SetInstalledPrinters returned in SetUp, put back in TearDown so that the test's list
    // does not leak into other tests.
    TPrinterNames FPreviousPrinters;
};

// One table covers two kinds of dialog. Four have three severity sheets and an enable box per
// part, which the second half of the loop works; the trap and command dialogs have a single sheet
// and stop after the common checks.
TEST_F(ABActionDialogsTest, EachDialogHasItsCaptionHelpFieldsEnableBoxesAndMoreButton)
{
    struct TCase {
        const char* Name;
        TDialogMaker Make;
        const char* Caption;
        int Help;
        bool More;
        int Tabs;
        QStringList Fields;  // of the major/urgent delayed part for the severity dialogs
        // Null marks a dialog without severity parts and ends its round of the loop early.
        const char* BoxCaption;
        const char* BoxHint;
    };
    // The order within Fields matters for the severity dialogs: the second name must have a twin
    // in the immediate part, and the last serves as the sample when the part is switched off
    // again.
    const TCase cases[] = {
        {"Sound", Maker<TABSoundDialogForm>(), "Alarm behaviour sound details", 9902, false, 3,
         {"UDDelayE", "UDWaveE", "UDWaveBrowseBTN", "UDTestSoundBTN", "UDRepeatE"},
         "Enable 'major/urgent delayed' sound",
         " Play this sound if a major or urgent alarm is still \r\n active and unacknowledged after the delay. "},
        {"Printer", Maker<TABPrinterDialogForm>(), "Alarm behaviour printer details", 9903, false, 3,
         {"UDDelayE", "UDTextFileE", "UDTextFileBrowseBTN", "UDTextFileEditBTN", "UDPrinterCB"},
         "Enable 'major/urgent delayed' printer",
         " Print this message if a major or urgent alarm is \r\n still active and unacknowledged after the delay. "},
        {"Email", Maker<TABEmailDialogForm>(), "Alarm behaviour email details", 9904, true, 3,
         {"UDDelayE", "UDSendToE", "UDTextFileE", "UDTextFileBrowseBTN", "UDTextFileEditBTN"},
         "Enable 'major/urgent delayed' email",
         " Send this email if a major or urgent alarm is still \r\n active and unacknowledged after the delay. "},
        {"Pager", Maker<TABPagerDialogForm>(), "Alarm behaviour pager details", 9905, true, 3,
         {"UDDelayE", "UDMessageE", "UDMessageEditBTN", "UDNumberE"}, "Enable 'major/urgent delayed' paging",
         " Send this pager message if a major or urgent alarm is \r\n still active and unacknowledged after the delay. "},
        {"SnmpTrap", Maker<TABSnmpTrapDialogForm>(), "Alarm behaviour SNMP trap details", 9906, true, 1,
         {"EnableCKB", "ManagersLV", "String1E", "String3EditBTN", "Number1E", "Number3E", "UseDefaultCKB", "RepeatDelayE"},
         nullptr, nullptr},
        {"CmdLine", Maker<TABCmdLineDialogForm>(), "Alarm behaviour command details", 9906, false, 1,
         {"EnableCKB", "CommandEdit", "ParametersEdit", "EditParametersBTN", "QuoteParametersCKB", "DirectoryEdit",
          "BrowseBTN", "AlarmSeverityCB", "FrequencyCB", "DelayEdit"},
         nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Dialog = c.Make(Form.get(), false, Behaviour);
        Dialog->show();
        EXPECT_EQ(Dialog->windowTitle(), c.Caption);
        EXPECT_EQ(HelpContextOf(Dialog.get()), c.Help);
        EXPECT_EQ(Dialog->MoreButton->isVisible(), c.More);
        int tabs = 0;
        // Counts the visible tabs, because count() would include hidden ones as well; the
        // single-sheet dialogs must show just one.
        for (int i = 0; i < Dialog->PageControl->count(); ++i)
            tabs += Dialog->PageControl->isTabVisible(i) ? 1 : 0;
        EXPECT_EQ(tabs, c.Tabs);
        for (const QString& name : c.Fields)
            EXPECT_TRUE(Dialog->findChild<QWidget*>(name)) << name.toStdString();
        Render(Dialog.get(), QStringLiteral("AB%1Dialog").arg(QString::fromLatin1(c.Name)));
        // The severity boxes are members of the common dialog class, so they can be asked for here
        // too, but they must not be seen in a single-sheet dialog.
        if (!c.BoxCaption) {
            EXPECT_FALSE(Dialog->CIEnableCKB->isVisible());
            continue;
        }
        EXPECT_EQ(Dialog->UDEnableCKB->text(), c.BoxCaption);
        EXPECT_EQ(Dialog->UDEnableCKB->toolTip(), c.BoxHint);
        // The part is off until its box is ticked, and ticking it is a change.
        Dialog->PageControl->setCurrentWidget(Dialog->UrgentSheet);
        // The browse, edit and test buttons are in the list too, so a part that is off must grey
        // its buttons and not just its text fields.
        for (const QString& name : c.Fields)
            EXPECT_FALSE(Dialog->findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
        EXPECT_FALSE(Dialog->ApplyButton->isEnabled());
        Dialog->UDEnableCKB->click();
        for (const QString& name : c.Fields)
            EXPECT_TRUE(Dialog->findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
        // Ticking one part must leave its neighbour off. The twin's name comes from swapping the
        // prefix, as in UDWaveE to UIWaveE. The first field would not do, because it is the delay,
        // which an immediate part does not list among its integer fields.
        EXPECT_FALSE(Dialog->findChild<QWidget*>(QString(c.Fields[1]).replace("UD", "UI"))->isEnabled());
        EXPECT_TRUE(Dialog->ApplyButton->isEnabled());
        Render(Dialog.get(), QStringLiteral("AB%1DialogUrgentEnabled").arg(QString::fromLatin1(c.Name)));
        Dialog->UDEnableCKB->click();
        EXPECT_FALSE(Dialog->findChild<QWidget*>(c.Fields.back())->isEnabled());
    }
}

// Seeds Behaviour directly and opens one dialog after another on it. Nothing is stored
// successfully along the way, so what one dialog changes in its controls must not show up in the
// next.
TEST_F(ABActionDialogsTest, LoadingShowsTheStoredValuesAndReadOnlyGreysEverything)
{
    Behaviour.Critical.Immediate.SoundEnabled = true;
    // This file is not created by the test. Loading shows the stored name as it stands; whether it
    // exists is a matter for the check made when storing.
    Behaviour.Critical.Immediate.SoundFile = QStringLiteral("/media/alarm.wav");
    Behaviour.Critical.Immediate.SoundRepeat = 5;
    Behaviour.MajorUrgent.Delayed.SoundDelay = 7;
    Show<TABSoundDialogForm>();
    EXPECT_EQ(Control("CIWaveE")->text(), "/media/alarm.wav");
    EXPECT_EQ(Control("CIRepeatE")->text(), "5");
    EXPECT_EQ(Control("UDDelayE")->text(), "7");
    EXPECT_EQ(Control("NIRepeatE")->text(), "0");
    EXPECT_TRUE(Control("CIWaveE")->isEnabled());
    // Filling the controls must not count as an edit, or Apply would be on from the start.
    EXPECT_FALSE(Dialog->ApplyButton->isEnabled());
    Show<TABSoundDialogForm>(true);
    EXPECT_EQ(Dialog->windowTitle(), "Alarm behaviour sound details  (Read only)");
    // Read only greys the box but keeps its tick, so the stored state can still be seen.
    EXPECT_TRUE(Dialog->CIEnableCKB->isChecked());
    EXPECT_FALSE(Dialog->CIEnableCKB->isEnabled() || Control("CIWaveE")->isEnabled());
    Render(Dialog.get(), QStringLiteral("ABSoundDialogReadOnly"));

    // The installed printers, sorted; a stored printer no longer installed selects nothing.
    Behaviour.Critical.Immediate.PrinterName = QStringLiteral("Zeta");
    Behaviour.MajorUrgent.Immediate.PrinterEnabled = true;
    Behaviour.MajorUrgent.Immediate.PrinterName = QStringLiteral("Gone");
    // A real text file is needed here: the checks for a missing name and a missing file come
    // before the one for the printer and would otherwise give their message first.
    Behaviour.MajorUrgent.Immediate.PrinterTextFile = File(QStringLiteral("report.txt"));
    auto* printer = Show<TABPrinterDialogForm>();
    // The first argument picks the severity, 0 for critical and 1 for major/urgent; the second
    // tells delayed from immediate.
    QComboBox* list = printer->PrinterBox(0, false);
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    EXPECT_EQ(items, QStringList({"alpha", "Mid", "Zeta"}));
    EXPECT_EQ(list->currentText(), "Zeta");
    EXPECT_EQ(printer->PrinterBox(1, false)->currentIndex(), -1);
    // A valid edit in another part of the same dialog. The store below fails on the immediate
    // part, and the delay must then still be 1 in Behaviour, not 3: one bad part holds back all of
    // them.
    Control("UDDelayE")->setText(QStringLiteral("3"));
    EXPECT_EQ(Click(Dialog->OkButton), "The immediate behaviour for major/urgent alarms is invalid:\n"
                                       "If printing is enabled, a printer must be selected.");
    EXPECT_EQ(Dialog->PageControl->currentWidget(), Dialog->UrgentSheet);
    EXPECT_EQ(Behaviour.MajorUrgent.Delayed.PrinterDelay, 1);

    // The trap part: the shared default repeat delay while it is used, the managers ticked by id.
    GetSnmpManagers().DefaultRepeatDelay = 45;
    for (const char* name : {"First", "Second", "Third"})
        GetSnmpManagers().AddManager().Name = QString::fromLatin1(name);
    Behaviour.Trap.Enabled = true;
    // The part's own delay of 10 differs from the shared 45, so the text in the field shows which
    // of the two was loaded.
    Behaviour.Trap.RepeatDelay = 10;
    // The id of the second manager is stored, not its row, and so just row 1 may come up ticked
    // below.
    Behaviour.Trap.Managers.Add(GetSnmpManagers().GetManager(1).Id);
    auto* trap = Show<TABSnmpTrapDialogForm>();
    EXPECT_EQ(trap->RepeatDelayE->text(), "45");
    EXPECT_EQ(trap->Number1E->text(), "[AlarmSecondsSince1970]");
    EXPECT_EQ(trap->Number2E->text(), "[AlarmNumber]");
    ASSERT_EQ(trap->ManagersLV->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(trap->ManagersLV->topLevelItem(i)->checkState(0) == Qt::Checked, i == 1);
    EXPECT_TRUE(trap->Number3E->isEnabled());
    EXPECT_FALSE(trap->RepeatDelayE->isEnabled());
    // Default use starts ticked, so this click unticks it and frees the delay field.
    trap->UseDefaultCKB->click();
    EXPECT_TRUE(trap->RepeatDelayE->isEnabled() && trap->MinutesLabel->isEnabled());
    EXPECT_TRUE(Dialog->ApplyButton->isEnabled());
    // The delay field depends on two boxes. Default use is already off here, yet switching the
    // whole part off must still grey the field.
    trap->EnableCKB->click();
    EXPECT_FALSE(trap->ManagersLV->isEnabled() || trap->String1E->isEnabled() || trap->RepeatDelayE->isEnabled());
    // The unticked enable box was not applied, so the part is still enabled in Behaviour and the
    // greying seen now comes from read only alone.
    trap = Show<TABSnmpTrapDialogForm>(true);
    EXPECT_FALSE(trap->EnableCKB->isEnabled() || trap->ManagersLV->isEnabled() || trap->UseDefaultCKB->isEnabled());
    Render(Dialog.get(), QStringLiteral("ABSnmpTrapDialogReadOnly"));

    Behaviour.CmdLine.Enabled = true;
    // Severity and frequency are stored as the row in their lists: 2 is the last of the three
    // severities, "Critical only".
    Behaviour.CmdLine.AlarmSeverity = 2;
    Behaviour.CmdLine.Frequency = 1;
    Behaviour.CmdLine.Delay = 15;
    auto* cmd = Show<TABCmdLineDialogForm>();
    EXPECT_EQ(cmd->AlarmSeverityCB->currentText(), "Critical only");
    EXPECT_EQ(cmd->AlarmSeverityCB->count(), 3);
    EXPECT_EQ(cmd->FrequencyCB->currentText(), "Execute on activate and deactivate");
    EXPECT_EQ(cmd->DelayEdit->text(), "15");
    EXPECT_TRUE(cmd->DirectoryEdit->isEnabled());
    cmd->EnableCKB->click();
    EXPECT_FALSE(cmd->DirectoryEdit->isEnabled() || cmd->BrowseBTN->isEnabled());
    // The enable box itself must stay usable, or a part once switched off could not be switched on
    // again.
    EXPECT_TRUE(cmd->EnableCKB->isEnabled());
}

// Each kind's checks in their order, on an enabled part; the warnings are marked.
TEST_F(ABActionDialogsTest, EachKindChecksItsPartInOrder)
{
    // The checks are static functions called without a dialog, so files on disk and a filled part
    // are all they need.
    const QString wav = File(QStringLiteral("alarm.wav"));
    const QString upperWav = File(QStringLiteral("ALARM2.WAV"));
    const QString mp3 = File(QStringLiteral("alarm.mp3"));
    const QString missingMp3 = Files.filePath(QStringLiteral("gone.mp3"));
    const QString txt = File(QStringLiteral("report.txt"));
    const QString doc = File(QStringLiteral("report.doc"));
    const QString missingTxt = Files.filePath(QStringLiteral("gone.txt"));
    // The limit of 50kb is 50 * 1024 = 51200 bytes and is itself accepted: this file is one byte
    // over and draws the warning, the next is exactly on it and passes.
    const QString big = File(QStringLiteral("big.txt"), 51201);
    const QString edge = File(QStringLiteral("edge.txt"), 51200);
    using TValidate = void (*)(const TImmediateBehaviour&, bool);
    // All cases fill a delayed part, which can also be passed where an immediate one is expected.
    // Delayed tells the check which of the two it is looking at.
    struct TCase {
        const char* Name;
        TValidate Validate;
        bool Delayed;
        std::function<void(TDelayedBehaviour&)> Set;
        QString Message;  // empty: accepted
        bool Warning = false;
    };
    // Returns a setter for later use. It captures by copy because the arguments, such as the empty
    // strings in the table, are temporaries that are gone by the time the loop runs it. The
    // default delay of 1 is the lowest accepted, so cases about something else do not trip over
    // it.
    auto sound = [](const QString& file, int repeat, int delay = 1) {
        return [=](TDelayedBehaviour& p) {
            p.SoundEnabled = true;
            p.SoundFile = file;
            p.SoundRepeat = repeat;
            p.SoundDelay = delay;
        };
    };
    auto printer = [](const QString& file, const QString& name, int delay = 1) {
        return [=](TDelayedBehaviour& p) {
            p.PrinterEnabled = true;
            p.PrinterTextFile = file;
            p.PrinterName = name;
            p.PrinterDelay = delay;
        };
    };
    auto email = [](const QString& to, const QString& file, int delay = 1) {
        return [=](TDelayedBehaviour& p) {
            p.EmailEnabled = true;
            p.EmailSendTo = to;
            p.EmailTextFile = file;
            p.EmailDelay = delay;
        };
    };
    auto pager = [](const QString& message, const QString& number, int delay = 1) {
        return [=](TDelayedBehaviour& p) {
            p.PagerEnabled = true;
            p.PagerMessage = message;
            p.PagerNumber = number;
            p.PagerDelay = delay;
        };
    };
    const TValidate S = &TABSoundDialogForm::ValidateSoundBehaviour;
    const TValidate P = &TABPrinterDialogForm::ValidatePrinterBehaviour;
    const TValidate E = &TABEmailDialogForm::ValidateEmailBehaviour;
    const TValidate G = &TABPagerDialogForm::ValidatePagerBehaviour;
    const QString soundRange = QStringLiteral("The repeat rate must be between 0 and 1440 minutes.");
    const QString delayRange = QStringLiteral("The delay must be between 1 and 1440 minutes.");
    // Many rows have two faults at once, and the message expected shows which check runs first. A
    // missing mp3 with repeat 5000 reports the missing file, so existence precedes range; an
    // existing mp3 with repeat -1 reports the range, so range precedes extension. In the same way
    // a .doc with no printer reports the printer, and a .doc with delay 0 reports the extension.
    // Changing the order of the checks breaks these rows even if each check is still right.
    const TCase cases[] = {
        {"sound off and empty", S, true, [](TDelayedBehaviour& p) { p.SoundDelay = 0; }, {}},
        {"no wave file", S, false, sound({}, 0), "If sound is enabled, a wave file must be specified."},
        {"missing before extension", S, false, sound(missingMp3, 5000), "The wave file '" + missingMp3 + "' does not exist."},
        {"repeat below", S, false, sound(mp3, -1), soundRange},
        {"repeat above", S, false, sound(wav, 1441), soundRange},
        {"repeat 0 and 1440", S, false, sound(upperWav, 1440), {}},
        {"mp3", S, false, sound(mp3, 0), "'" + mp3 + "' is not a valid wave file."},
        {"delay 0", S, true, sound(wav, 0, 0), delayRange},
        {"delay 1441", S, true, sound(wav, 0, 1441), delayRange},
        {"delay 1440", S, true, sound(wav, 0, 1440), {}},
        {"no text file", P, false, printer({}, {}), "If printing is enabled, a text file must be specified."},
        {"missing text file", P, false, printer(missingTxt, {}), "The text file '" + missingTxt + "' does not exist."},
        {"no printer", P, false, printer(doc, {}), "If printing is enabled, a printer must be selected."},
        {"not a text file", P, true, printer(doc, "Mid", 0), "'" + doc + "' is not a valid text file."},
        {"printer delay", P, true, printer(txt, "Mid", 0), delayRange},
        {"over 50kb", P, true, printer(big, "Mid", 1440), "'" + big + "' is greater than 50kb in size.", true},
        {"50kb", P, false, printer(edge, "Mid"), {}},
        {"no recipient", E, false, email({}, {}), "If email is enabled, a destination email address must be specified."},
        {"line break in a recipient", E, false, email("a@b\nBcc: c@d", txt),
         "A destination email address cannot contain a line break or other control character."},
        {"no mail file", E, false, email("a@b", {}), "If email is enabled, a text file must be specified."},
        {"missing mail file", E, false, email("a@b", missingTxt), "The text file '" + missingTxt + "' does not exist."},
        {"mail not text", E, true, email("a@b", doc, 0), "'" + doc + "' is not a valid text file."},
        {"mail delay", E, true, email("a@b", txt, 1441), delayRange},
        {"mail over 50kb", E, false, email("a@b", big), "'" + big + "' is greater than 50kb in size.", true},
        {"no message", G, false, pager({}, {}), "If paging is enabled, a message must be specified."},
        {"no number", G, true, pager("m", {}, 0), "If paging is enabled, a pager number must be specified."},
        {"pager delay", G, true, pager("m", "0100", 0), delayRange},
        {"pager fine", G, true, pager("m", "0100", 1), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new part per case, so values set for one kind or case cannot carry over to the next.
        TDelayedBehaviour part;
        c.Set(part);
        QString message;
        bool warning = false;
        try {
            c.Validate(part, c.Delayed);
        } catch (const EAlarmBehaviourPropertiesWarning& e) {
            message = e.Text();
            warning = true;
        } catch (const EAlarmBehaviourProperties& e) {
            message = e.Text();
        }
        EXPECT_EQ(message, c.Message);
        EXPECT_EQ(warning, c.Warning);
    }
}

// Covers what OK and Apply do with several parts: stop at an invalid one without storing, or ask
// about something that does not prevent storing and then go on.
TEST_F(ABActionDialogsTest, TheStoreNamesThePartAndWarnsOfDisabledEmailOnceBeforeStoring)
{
    // An invalid part names its kind and severity, shows its sheet and changes nothing.
    Show<TABPagerDialogForm>();
    Dialog->UIEnableCKB->click();
    Control("UINumberE")->setText(QStringLiteral("0100"));
    EXPECT_EQ(Click(Dialog->OkButton), "The immediate behaviour for major/urgent alarms is invalid:\n"
                                       "If paging is enabled, a message must be specified.");
    EXPECT_EQ(Dialog->PageControl->currentWidget(), Dialog->UrgentSheet);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_FALSE(Behaviour.MajorUrgent.Immediate.PagerEnabled);
    // The same dialog is still open with its earlier input, so filling in the missing message is
    // enough for the second OK to pass.
    Control("UIMessageE")->setText(QStringLiteral("[AlarmRpsName]"));
    EXPECT_EQ(Click(Dialog->OkButton), QString());
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Behaviour.MajorUrgent.Immediate.PagerMessage, "[AlarmRpsName]");

    // E-mail switched off in the options: one warning once every part passed, then stored.
    ASSERT_EQ(GetAppConfig().GetEmailType(), "DISABLED");
    const QString txt = File(QStringLiteral("mail.txt"));
    Show<TABEmailDialogForm>();
    // Two parts are enabled so that a warning given per part would be counted twice; the test
    // wants a count of one.
    for (const char* prefix : {"CD", "NI"}) {
        Dialog->findChild<QCheckBox*>(QString::fromLatin1(prefix) + "EnableCKB")->click();
        Control(QString::fromLatin1(prefix) + "SendToE")->setText(QStringLiteral("ops@example.com"));
        Control(QString::fromLatin1(prefix) + "TextFileE")->setText(txt);
    }
    // This part is enabled but left empty. Its error must come up in place of the warning about
    // disabled email, which has to wait until the parts have passed.
    Control<QCheckBox>("NDEnableCKB")->click();
    EXPECT_EQ(Click(Dialog->ApplyButton), "The delayed behaviour for minor/non-urgent alarms is invalid:\n"
                                          "If email is enabled, a destination email address must be specified.");
    Control<QCheckBox>("NDEnableCKB")->click();
    // Click() would give just the text, and here the number of boxes matters too, so its steps are
    // written out.
    auto seen = AnswerBox();
    Dialog->ApplyButton->click();
    QCoreApplication::processEvents();
    ++AnswerGeneration();
    EXPECT_EQ(seen->Count, 1);
    EXPECT_TRUE(seen->Text.startsWith("Email notifications have been disabled in the Alarm Notifications Options dialog."));
    EXPECT_TRUE(Behaviour.Critical.Delayed.EmailEnabled && Behaviour.MinorNonUrgent.Immediate.EmailEnabled);
    EXPECT_EQ(Behaviour.MinorNonUrgent.Immediate.EmailTextFile, txt);
    // With a mail type set, the same store must go through without a box. The new recipient on the
    // next line gives Apply a change to store.
    GetAppConfig().SetEmailType(QStringLiteral("SMTP"));
    Control("CDSendToE")->setText(QStringLiteral("night@example.com"));
    EXPECT_EQ(Click(Dialog->ApplyButton), QString());
    EXPECT_EQ(Behaviour.Critical.Delayed.EmailSendTo, "night@example.com");
}

// Takes the integer fields from three sides: the order in which they are listed, a bad value
// confirmed with Enter, and a bad value found when the focus moves.
TEST_F(ABActionDialogsTest, IntegerFieldsAreCheckedInOrderAndABadOneStopsOkByEnter)
{
    auto names = [](const QList<QLineEdit*>& edits) {
        QStringList list;
        for (const QLineEdit* e : edits)
            list << e->objectName();
        return list;
    };
    auto* sound = Show<TABSoundDialogForm>();
    // The list runs sheet by sheet, immediate before delayed, and delay before repeat within a
    // part. Immediate parts have no delay, so they add one field each here and none in the other
    // three dialogs.
    EXPECT_EQ(names(sound->IntegerEdits()), QStringList({"CIRepeatE", "CDDelayE", "CDRepeatE", "UIRepeatE", "UDDelayE",
                                                         "UDRepeatE", "NIRepeatE", "NDDelayE", "NDRepeatE"}));
    for (const TDialogMaker& make : {Maker<TABPrinterDialogForm>(), Maker<TABEmailDialogForm>(), Maker<TABPagerDialogForm>()}) {
        Dialog = make(Form.get(), false, Behaviour);
        // The cast holds because the loop lists severity dialogs alone; the trap and command
        // dialogs have no place in it.
        EXPECT_EQ(names(static_cast<TABSeverityDialogForm*>(Dialog.get())->IntegerEdits()),
                  QStringList({"CDDelayE", "UDDelayE", "NDDelayE"}));
    }

    // "1x" and Enter in each delay field of each dialog: the integer message, nothing stored.
    struct TField {
        TDialogMaker Make;
        QString Box;  // ticked first, when given
        QString Field;
    };
    // Rows without a box rely on the trap and command parts being enabled in Behaviour just below.
    // For the repeat delay the click unticks default use, which is what makes the field editable.
    const TField fields[] = {
        {Maker<TABSoundDialogForm>(), "CDEnableCKB", "CDDelayE"},
        {Maker<TABSoundDialogForm>(), "NIEnableCKB", "NIRepeatE"},
        {Maker<TABPrinterDialogForm>(), "UDEnableCKB", "UDDelayE"},
        {Maker<TABEmailDialogForm>(), "NDEnableCKB", "NDDelayE"},
        {Maker<TABPagerDialogForm>(), "CDEnableCKB", "CDDelayE"},
        {Maker<TABSnmpTrapDialogForm>(), {}, "Number3E"},
        {Maker<TABSnmpTrapDialogForm>(), "UseDefaultCKB", "RepeatDelayE"},
        {Maker<TABCmdLineDialogForm>(), {}, "DelayEdit"},
    };
    Behaviour.Trap.Enabled = true;
    Behaviour.CmdLine.Enabled = true;
    // A full copy, so the comparison after each Enter catches a change in any part, not just in
    // the field under test.
    const TNodeAlarmBehaviour original = Behaviour;
    for (const TField& f : fields) {
        SCOPED_TRACE(f.Field.toStdString());
        Dialog = f.Make(Form.get(), false, Behaviour);
        Dialog->show();
        Dialog->activateWindow();
        if (!f.Box.isEmpty())
            Control<QCheckBox>(f.Box)->click();
        QLineEdit* edit = Control(f.Field);
        ASSERT_TRUE(edit->isEnabled());
        // The text starts with a digit on purpose: a conversion that stops at the first bad
        // character would read it as 1 and let it through.
        Type(edit, QStringLiteral("1x"));
        auto seen = AnswerBox();
        // Return in a line edit sets off the dialog's default button, so this goes through the
        // store without a click on OK. The dialog must stay open and unapplied.
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        ++AnswerGeneration();
        EXPECT_EQ(seen->Text, "'1x' is not a valid integer value.");
        EXPECT_TRUE(Dialog->isVisible());
        EXPECT_FALSE(Dialog->Applied());
        EXPECT_TRUE(Behaviour == original);
    }

    // Leaving an integer field checks them all in the printer and trap dialogs, only itself elsewhere.
    for (const bool printer : {true, false}) {
        SCOPED_TRACE(printer);
        Dialog = printer ? Maker<TABPrinterDialogForm>()(Form.get(), false, Behaviour)
                         : Maker<TABPagerDialogForm>()(Form.get(), false, Behaviour);
        Dialog->show();
        // Focus changes are delivered in the active window, and the check under test hangs on a
        // field losing the focus.
        QApplication::setActiveWindow(Dialog.get());
        Control<QCheckBox>("CDEnableCKB")->click();
        Control<QCheckBox>("NDEnableCKB")->click();
        // The bad text sits in a field that does not have the focus. The focus then leaves
        // CDDelayE, whose own value is fine: the printer dialog checks all its fields and finds
        // zz, the pager dialog looks at CDDelayE alone and shows no box.
        Control("NDDelayE")->setText(QStringLiteral("zz"));
        Control("CDDelayE")->setFocus();
        auto seen = AnswerBox();
        Dialog->OkButton->setFocus();
        QCoreApplication::processEvents();
        ++AnswerGeneration();
        EXPECT_EQ(seen->Text, printer ? QStringLiteral("'zz' is not a valid integer value.") : QString());
    }
}

// The single-part dialogs have no severity to name, so their errors stand under a head of their
// own. Rejected values come first and accepted ones last, with Behaviour read after both.
TEST_F(ABActionDialogsTest, TheTrapAndCommandStoresCheckTheirValuesUnderTheirOwnHead)
{
    GetSnmpManagers().DefaultRepeatDelay = 25;
    for (const char* name : {"First", "Second", "Third"})
        GetSnmpManagers().AddManager().Name = QString::fromLatin1(name);
    auto* trap = Show<TABSnmpTrapDialogForm>();
    trap->EnableCKB->click();
    trap->Number3E->setText(QStringLiteral("-1"));
    EXPECT_EQ(Click(Dialog->ApplyButton),
              "This SNMP Trap alarm behaviour is invalid:\nThe third number cannot be less than 0.");
    EXPECT_FALSE(Behaviour.Trap.Enabled);
    trap->Number3E->setText(QStringLiteral("9"));
    // Default use is switched off so that the field's own value counts; 1441 is one above the
    // range.
    trap->UseDefaultCKB->click();
    trap->RepeatDelayE->setText(QStringLiteral("1441"));
    EXPECT_EQ(Click(Dialog->ApplyButton),
              "This SNMP Trap alarm behaviour is invalid:\nThe repeat delay must be between 0 and 1440 minutes.");
    // With the default in use the field is not read: the shared default is stored.
    trap->UseDefaultCKB->click();
    // The third manager is ticked before the first, yet the ids are expected in the order of the
    // list: managers 0 and 2, not the order of the ticks.
    trap->ManagersLV->topLevelItem(2)->setCheckState(0, Qt::Checked);
    trap->ManagersLV->topLevelItem(0)->setCheckState(0, Qt::Checked);
    trap->String2E->setText(QStringLiteral("[AlarmDescription]"));
    EXPECT_EQ(Click(Dialog->ApplyButton), QString());
    EXPECT_TRUE(Behaviour.Trap.Enabled);
    // The field still held the rejected 1441 from before; 25 shows that the shared default was
    // taken instead.
    EXPECT_EQ(Behaviour.Trap.RepeatDelay, 25);
    EXPECT_TRUE(Behaviour.Trap.UseDefaultRepeatDelay);
    EXPECT_EQ(Behaviour.Trap.Number3, 9);
    EXPECT_EQ(Behaviour.Trap.String2, "[AlarmDescription]");
    EXPECT_EQ(Behaviour.Trap.Managers.Count(), 2);
    EXPECT_EQ(Behaviour.Trap.Managers.GetItem(0), GetSnmpManagers().GetManager(0).Id);
    EXPECT_EQ(Behaviour.Trap.Managers.GetItem(1), GetSnmpManagers().GetManager(2).Id);

    struct TCase {
        const char* Delay;
        QString Message;
    };
    // The accepted value must stay last. Each round clicks the enable box to tick it, which works
    // while nothing has been stored; after 1440 the part is stored as enabled, and the same click
    // in a further round would switch it off.
    for (const TCase& c : {TCase{"-1", "This command line behaviour is invalid:\nThe repeat delay must be between 0 and 1440 minutes."},
                           TCase{"1441", "This command line behaviour is invalid:\nThe repeat delay must be between 0 and 1440 minutes."},
                           TCase{"1440", {}}}) {
        SCOPED_TRACE(c.Delay);
        auto* cmd = Show<TABCmdLineDialogForm>();
        cmd->EnableCKB->click();
        cmd->CommandEdit->setText(QStringLiteral("/usr/bin/logger"));
        cmd->QuoteParametersCKB->click();
        cmd->AlarmSeverityCB->setCurrentIndex(1);
        cmd->DelayEdit->setText(QString::fromLatin1(c.Delay));
        EXPECT_EQ(Click(Dialog->OkButton), c.Message);
        // Enabled follows the outcome: a rejected delay must keep even the valid fields of the
        // part from being stored.
        EXPECT_EQ(Behaviour.CmdLine.Enabled, c.Message.isEmpty());
    }
    EXPECT_EQ(Behaviour.CmdLine.Delay, 1440);
    EXPECT_EQ(Behaviour.CmdLine.Command, "/usr/bin/logger");
    EXPECT_TRUE(Behaviour.CmdLine.QuoteParameters);
    EXPECT_EQ(Behaviour.CmdLine.AlarmSeverity, 1);
}

// Goes through the buttons that open another window. The answer is set up before each click,
// because the click does not return until that window has been dealt with.
TEST_F(ABActionDialogsTest, TheButtonsBrowsePlayEditAndOpenTheOptions)
{
    // Browsing starts in the map directory, then in the last file's; a chosen file gives its full path.
    const QString wav = File(QStringLiteral("alarm.wav"));
    auto* sound = Show<TABSoundDialogForm>();
    EXPECT_EQ(sound->WaveDirectory, GetAppConfig().GetMapPath());
    // Stands in for the directory of an earlier choice, so the start directory read below shows
    // that the dialog uses this member.
    sound->WaveDirectory = Files.path();
    Dialog->CIEnableCKB->click();
    QString startedIn;
    AnswerWindow<QFileDialog>([&](QFileDialog* d) {
        startedIn = d->directory().absolutePath();
        d->selectFile(wav);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    Control<QPushButton>("CIWaveBrowseBTN")->click();
    ++AnswerGeneration();
    EXPECT_EQ(startedIn, Files.path());
    EXPECT_EQ(Control("CIWaveE")->text(), wav);
    EXPECT_TRUE(Dialog->ApplyButton->isEnabled());

    // "Test sound" plays the part's file once.
    QStringList played;
    // Playback goes to a recorder instead of the sound device. It writes to a local list by
    // reference and therefore has to be taken out again before the test ends.
    TSoundPlayer::SetOutput([&](const QString& file) { played << file; });
    Control<QPushButton>("CITestSoundBTN")->click();
    // Playback may still be running when click() returns. Waiting here makes sure the list is
    // complete before it is read and the recorder is no longer needed when it is removed.
    TSoundPlayer::WaitAll();
    TSoundPlayer::SetOutput({});
    EXPECT_EQ(played, QStringList({wav}));

    // The report editor on a printer text file and on a pager message, with their subjects.
    const QString txt = File(QStringLiteral("report.txt"));
    auto* printer = Show<TABPrinterDialogForm>();
    EXPECT_EQ(printer->TextDirectory, GetAppConfig().GetDataPath());
    Dialog->NDEnableCKB->click();
    Control("NDTextFileE")->setText(txt);
    QString subject;
    AnswerWindow<TAlarmReportEditorFM>([&](TAlarmReportEditorFM* editor) {
        subject = editor->Label1->text();
        editor->MessageM->setPlainText(QStringLiteral("[AlarmDescription]"));
        editor->OKBTN->click();
    });
    Control<QPushButton>("NDTextFileEditBTN")->click();
    ++AnswerGeneration();
    EXPECT_TRUE(subject.contains("delayed printer notification of non-urgent alarms")) << subject.toStdString();
    // The file is read straight from disk although the printer dialog was not confirmed: OK in the
    // editor writes the text file itself. For the pager message further down, the edited text goes
    // back into the dialog's field instead.
    QFile written(txt);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("[AlarmDescription]"));

    Show<TABPagerDialogForm>();
    Dialog->UIEnableCKB->click();
    AnswerWindow<TAlarmReportEditorFM>([&](TAlarmReportEditorFM* editor) {
        subject = editor->Label1->text();
        editor->MessageM->setPlainText(QStringLiteral("[AlarmRpsName] down"));
        editor->OKBTN->click();
    });
    Control<QPushButton>("UIMessageEditBTN")->click();
    ++AnswerGeneration();
    EXPECT_TRUE(subject.contains("immediate pager notification of major/urgent alarms")) << subject.toStdString();
    EXPECT_EQ(Control("UIMessageE")->text(), "[AlarmRpsName] down");

    // The command's folder browser replaces the directory.
    auto* cmd = Show<TABCmdLineDialogForm>();
    cmd->EnableCKB->click();
    // The text in the field is where the folder browser must start, so it is set to a known
    // directory that differs from the one chosen.
    cmd->DirectoryEdit->setText(GetAppConfig().GetDataPath());
    AnswerWindow<QFileDialog>([&](QFileDialog* d) {
        startedIn = d->directory().absolutePath() + QLatin1Char('/');
        d->selectFile(Files.path());
        QMetaObject::invokeMethod(d, "accept");
    });
    cmd->BrowseBTN->click();
    ++AnswerGeneration();
    // Both sides pass through QDir so that a trailing slash makes no difference to the comparison.
    EXPECT_EQ(QDir(startedIn).absolutePath(), QDir(GetAppConfig().GetDataPath()).absolutePath());
    EXPECT_EQ(cmd->DirectoryEdit->text(), Files.path());

    // "More..." opens the options on its sheet; a manager deleted there leaves the trap list at once.
    for (const char* name : {"First", "Second"})
        GetSnmpManagers().AddManager().Name = QString::fromLatin1(name);
    Behaviour.Trap.Enabled = true;
    auto* trap = Show<TABSnmpTrapDialogForm>();
    trap->ManagersLV->topLevelItem(1)->setCheckState(0, Qt::Checked);
    QWidget* sheet = nullptr;
    AnswerWindow<TABOptionsForm>([&](TABOptionsForm* options) {
        // Used as a flag after the options form has closed: it is set if the managers sheet was in
        // front and is compared with null alone, not followed.
        sheet = options->PageControl->currentWidget() == options->ManagersSheet ? options->ManagersSheet : nullptr;
        options->SnmpManagerLV->setCurrentItem(options->SnmpManagerLV->topLevelItem(0));
        options->DeleteManagerClick();
        options->OKBtn->click();
    });
    Dialog->MoreButton->click();
    ++AnswerGeneration();
    EXPECT_TRUE(sheet);
    // The trap dialog stayed open meanwhile, so its pointer is still good; the list must have been
    // filled again from the managers that are left.
    ASSERT_EQ(trap->ManagersLV->topLevelItemCount(), 1);
    EXPECT_EQ(trap->ManagersLV->topLevelItem(0)->text(0), "Second");
    // The tick made before "More..." was never applied.
    EXPECT_EQ(trap->ManagersLV->topLevelItem(0)->checkState(0), Qt::Unchecked);
    for (const auto& [make, expected] : {std::pair{Maker<TABEmailDialogForm>(), "EmailSheet"},
                                         std::pair{Maker<TABPagerDialogForm>(), "SmsSheet"}}) {
        Dialog = make(Form.get(), false, Behaviour);
        Dialog->show();
        QString shown;
        AnswerWindow<TABOptionsForm>([&](TABOptionsForm* options) {
            // The name is copied out while the options form is open; the comparison takes place
            // after it has closed.
            shown = options->PageControl->currentWidget()->objectName();
            // Cancel is enough here, as just the sheet shown matters and the options should stay
            // as they were.
            options->CancelBtn->click();
        });
        Dialog->MoreButton->click();
        ++AnswerGeneration();
        EXPECT_EQ(shown, expected);
    }
}

}  // namespace
}  // namespace ovd::test
