// The report editor in both modes, through its two entry points: the caller's field, the files it
// reads and writes, the variables and their insertion at the caret, and the caption.

#include "app/dialogs/DialogsFixture.h"
#include "QtPrintTo.h"

#include "alarms/forms/AlarmReportEditorFrm.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>

namespace ovd::test {
namespace {

// Runs the report editor on a caller's line edit and checks the field, the files and the modal
// result. Run sets up the answer before it calls the entry point, which returns only when the
// editor has closed, so the clicking and typing happen inside the answer and the outcome is
// checked after it. ChooseFile works the same way for the file dialogs inside the editor. In text
// mode the field holds the message itself, while in file mode it holds the path of the file with
// the message.
class AlarmReportEditorTest : public DialogsTest {
protected:
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
    // The next file dialog chooses that file.
    static void ChooseFile(const QString& file)
    {
        // Call this before the click that opens the dialog. The path is captured by value because
        // the lambda runs after this function has returned. QFileDialog's accept is protected, so
        // it is invoked by name.
        AnswerWindow<QFileDialog>([file](QFileDialog* d) {
            d->selectFile(file);
            QMetaObject::invokeMethod(d, "accept");
        });
    }
    static void Render(QWidget* w, const QString& name)
    {
        if (const QString out = qEnvironmentVariable("OVD_RENDER_DIR"); !out.isEmpty())
            w->grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Runs an entry point with the answer given to its editor; the modal result.
    int Run(int (*entry)(QWidget*, QLineEdit*, const QString&), const std::function<void(TAlarmReportEditorFM&)>& answer)
    {
        // Shows that the editor really came up, since an entry point can also return Rejected
        // without opening it.
        bool answered = false;
        AnswerWindow<TAlarmReportEditorFM>([&](TAlarmReportEditorFM* e) {
            answered = true;
            answer(*e);
        });
        const int result = entry(Form.get(), &Field, QStringLiteral("pager message"));
        // The lambda above refers to locals of this call, so it must not be left waiting for a
        // later editor.
        ++AnswerGeneration();
        EXPECT_TRUE(answered);
        return result;
    }

    QTemporaryDir Dir;
    QLineEdit Field;
};

TEST_F(AlarmReportEditorTest, TextModeEditsTheCallersFieldOnlyAtApplyOrOk)
{
    // The result tells only how the editor was closed. Apply followed by Cancel gives Rejected
    // although the field has already changed, so Rejected does not mean an untouched field.
    const struct {
        const char* Name;
        bool Apply;
        bool Ok;
        const char* Field;
        int Result;
    } rows[] = {
        {"typed, Cancel", false, false, "Alarm ", QDialog::Rejected},
        {"typed, Apply, Cancel", true, false, "Alarm [AlarmDescription]!", QDialog::Rejected},
        {"typed, OK", false, true, "Alarm [AlarmDescription]!", QDialog::Accepted},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Field.setText(QStringLiteral("Alarm "));
        const int result = Run(&TAlarmReportEditorFM::EditTextInPlace, [&](TAlarmReportEditorFM& e) {
            EXPECT_EQ(e.windowTitle(), "Text Message");
            EXPECT_EQ(e.Label1->text(), "&Message text for pager message:");
            EXPECT_EQ(e.MessageM->toPlainText(), "Alarm ");
            EXPECT_FALSE(e.ApplyButton->isEnabled());
            EXPECT_TRUE(e.Button2->isVisible() && e.Button3->isVisible());
            EXPECT_FALSE(e.LoadBTN->isVisible() || e.SaveBTN->isVisible());
            EXPECT_FALSE(e.AddVarBTN->isEnabled());
            EXPECT_EQ(e.ReportVarLB->count(), 16);
            EXPECT_EQ(e.ReportVarLB->item(0)->text(), "[AlarmActive]");
            EXPECT_EQ(e.ReportVarLB->item(15)->text(), "[EndText]");
            // Row 2 is [AlarmDescription]. Added after "Alarm " and followed by the typed "!", it
            // gives "Alarm [AlarmDescription]!". visualItemRect is in viewport coordinates, so the
            // click goes to the viewport.
            QListWidgetItem* item = e.ReportVarLB->item(2);
            QTest::mouseClick(e.ReportVarLB->viewport(), Qt::LeftButton, {},
                              e.ReportVarLB->visualItemRect(item).center());
            EXPECT_TRUE(e.AddVarBTN->isEnabled());
            // The variable goes in at the caret, which is at the start of a freshly filled editor.
            e.MessageM->moveCursor(QTextCursor::End);
            e.AddVarBTN->click();
            QTest::keyClicks(e.MessageM, QStringLiteral("!"));
            EXPECT_TRUE(e.ApplyButton->isEnabled());
            if (row.Apply) {
                e.ApplyButton->click();
                EXPECT_FALSE(e.ApplyButton->isEnabled());
                EXPECT_EQ(Field.text(), "Alarm [AlarmDescription]!");
                // Gives Cancel something to drop: the field must keep the applied text without
                // "more".
                QTest::keyClicks(e.MessageM, QStringLiteral("more"));
            }
            (row.Ok ? e.OKBTN : e.CancelBTN)->click();
        });
        EXPECT_EQ(result, row.Result);
        EXPECT_EQ(Field.text(), QString::fromLatin1(row.Field));
    }
}

TEST_F(AlarmReportEditorTest, TextModeLoadsFromAndSavesToAFileWithoutNamingIt)
{
    // The line break is CR LF in the file, a plain LF in the editor and the field, and CR LF again
    // in the saved copy.
    TempConfigDir::WriteFile(Path("template.txt"), "Site [AlarmRpsName]\r\n[EndText] note");
    Field.setText(QStringLiteral("old"));
    Run(&TAlarmReportEditorFM::EditTextInPlace, [&](TAlarmReportEditorFM& e) {
        Render(&e, QStringLiteral("AlarmReportEditorText"));
        ChooseFile(Path("template.txt"));
        e.Button2->click();
        EXPECT_EQ(e.MessageM->toPlainText(), "Site [AlarmRpsName]\n[EndText] note");
        EXPECT_TRUE(e.ApplyButton->isEnabled());
        ChooseFile(Path("copy.txt"));
        e.Button3->click();
        // In text mode this stays the message after loading and saving; in file mode it is the
        // path of the current file.
        EXPECT_EQ(e.CurrentText(), "Site [AlarmRpsName]\n[EndText] note");
        EXPECT_EQ(e.SaveDialog->directory().absolutePath(), QDir(Dir.path()).absolutePath());
        e.OKBTN->click();
    });
    EXPECT_EQ(ReadFile(Path("copy.txt")), "Site [AlarmRpsName]\r\n[EndText] note");
    // The template, [EndText] and all, stays in the field.
    EXPECT_EQ(Field.text(), "Site [AlarmRpsName]\n[EndText] note");
}

TEST_F(AlarmReportEditorTest, FileModeNeedsAnExistingFile)
{
    for (const char* name : {"", "missing.txt"}) {
        // The empty name needs its own branch, because Path("") would give the directory and not
        // an empty field.
        Field.setText(name[0] ? Path(name) : QString());
        auto seen = AnswerBox();
        // Called directly because Run expects an editor, and here only the message box appears.
        EXPECT_EQ(TAlarmReportEditorFM::EditTextFile(Form.get(), &Field, QStringLiteral("e-mail")), QDialog::Rejected);
        EXPECT_EQ(seen->Text, "An existing text file must be specified first.");
        ++AnswerGeneration();
    }
}

TEST_F(AlarmReportEditorTest, FileModeWritesTheFileAtApplySaveAsAndOk)
{
    // Longer than any width the editor takes.
    const char* kLong = "the_report_template_of_every_critical_alarm_of_the_northern_sites_and_their_batteries.txt";
    TempConfigDir::WriteFile(Path(kLong), "Alarm [AlarmNumber]");
    TempConfigDir::WriteFile(Path("other.txt"), "Other");
    Field.setText(Path(kLong));
    const int result = Run(&TAlarmReportEditorFM::EditTextFile, [&](TAlarmReportEditorFM& e) {
        EXPECT_TRUE(e.LoadBTN->isVisible() && e.SaveBTN->isVisible());
        EXPECT_FALSE(e.Button2->isVisible() || e.Button3->isVisible());
        EXPECT_EQ(e.MessageM->toPlainText(), "Alarm [AlarmNumber]");
        EXPECT_FALSE(e.ApplyButton->isEnabled());
        // The caption is the file's path fitted to the width.
        for (const int width : {700, 200}) {
            // Each resize must fit the caption anew. The loop ends at 200, too narrow for the
            // path, so the check for the ellipsis character after it sees a shortened caption.
            e.resize(width, e.height());
            EXPECT_EQ(e.windowTitle(), e.fontMetrics().elidedText(Path(kLong), Qt::ElideMiddle, e.width()));
        }
        EXPECT_TRUE(e.windowTitle().contains(QChar(0x2026)));
        e.resize(700, e.height());
        Render(&e, QStringLiteral("AlarmReportEditorFile"));

        // The caret is still at the start after loading, so the typed text lands in front of the
        // old.
        QTest::keyClicks(e.MessageM, QStringLiteral("> "));
        e.ApplyButton->click();
        EXPECT_EQ(ReadFile(Path(kLong)), "> Alarm [AlarmNumber]");
        EXPECT_EQ(Field.text(), Path(kLong));

        ChooseFile(Path("other.txt"));
        e.LoadBTN->click();
        EXPECT_EQ(e.CurrentText(), Path("other.txt"));
        EXPECT_EQ(e.MessageM->toPlainText(), "Other");
        // Nothing was typed, yet Apply is available: the current path is no longer the one the
        // field held at the last Apply.
        EXPECT_TRUE(e.ApplyButton->isEnabled());

        ChooseFile(Path("new.txt"));
        // Save as writes at once and makes new.txt the current file, so the "+" typed next is
        // written there by OK.
        e.SaveBTN->click();
        EXPECT_EQ(e.CurrentText(), Path("new.txt"));
        EXPECT_EQ(ReadFile(Path("new.txt")), "Other");
        QTest::keyClicks(e.MessageM, QStringLiteral("+"));
        e.OKBTN->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Field.text(), Path("new.txt"));
    // Each file keeps its last write: new.txt got "Other" and then "+Other", other.txt was only
    // read, and the first file still has the text from Apply.
    EXPECT_EQ(ReadFile(Path("new.txt")), "+Other");
    EXPECT_EQ(ReadFile(Path("other.txt")), "Other");
    EXPECT_EQ(ReadFile(Path(kLong)), "> Alarm [AlarmNumber]");
}

TEST_F(AlarmReportEditorTest, CancelInFileModeWritesNothingFurther)
{
    TempConfigDir::WriteFile(Path("alarm.txt"), "Alarm");
    Field.setText(Path("alarm.txt"));
    const int result = Run(&TAlarmReportEditorFM::EditTextFile, [&](TAlarmReportEditorFM& e) {
        // An unsaved change for Cancel to drop; had it been written, the file would hold "xAlarm".
        QTest::keyClicks(e.MessageM, QStringLiteral("x"));
        e.CancelBTN->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(ReadFile(Path("alarm.txt")), "Alarm");
}

}  // namespace
}  // namespace ovd::test
