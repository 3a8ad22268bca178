// The note editor driven by QTest: the memo of several notes, Apply enabled only by the user's
// typing, OK saving even without a change, Cancel and Apply, the "Save changes?" question of the
// title-bar close only while Apply is enabled, and the editor without Apply.
//
// End to end: an alarm raised and acknowledged through the facade, listed in the all-events,
// all-alarms and system-alarms lists; a note saved in the event-log editor on one row shows on every
// row of that alarm in the three lists and on the alarm at once, reaches the database, and the
// alarm's next row carries it.

#include "views/EventLogTestBase.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/ModalSafety.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/QueryListView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace ovd::test {
namespace {

// The separator in the memo, and in the note saved (CR LF).
const QString kSeparator = QStringLiteral("\n\n") + QString(85, QLatin1Char('-')) + QStringLiteral("\n\n");
const QString kSavedSeparator = QString(kSeparator).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

// The base editor, recording what it saves.
class TRecordingEditor : public TDataNoteEditorFM {
public:
    void SaveNote() override { SavedTexts << NoteText(); }
    QStringList SavedTexts;
};

class DataNoteEditorFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* note : {"a\r\n2", "", "b"}) {
            Rows.push_back(std::make_unique<TTestRecord>());
            Rows.back()->SetNote(QString::fromLatin1(note));
        }
    }
    std::unique_ptr<TRecordingEditor> Open(const QList<TDataRecord*>& records)
    {
        auto editor = CreateForm<TRecordingEditor>();
        editor->LoadRecords(records);
        editor->show();
        return editor;
    }
    // Closes with the title-bar button; answers the question when one comes, returning its text.
    static QString CloseAnswering(TDataNoteEditorFM& editor, TMsgDlgBtn answer)
    {
        auto text = std::make_shared<QString>();
        AnswerModal([text, answer](QWidget* w) {
            auto* box = qobject_cast<TIvMessageForm*>(w);
            ASSERT_NE(box, nullptr);
            *text = box->Message()->text();
            box->Button(answer)->click();
        });
        editor.close();
        return *text;
    }

    std::vector<std::unique_ptr<TTestRecord>> Rows;
    TModalSafety Safety;
    std::unique_ptr<TMemoryDictionary> Dictionary = OpenDictionary({}, 1);
};

TEST_F(DataNoteEditorFormTest, TheMemoJoinsTheNotesOfTheSelection)
{
    auto editor = Open({Rows[0].get(), Rows[1].get(), Rows[2].get()});
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Data Note Editor"));
    EXPECT_EQ(editor->NoteM->toPlainText(), "a\n2" + kSeparator + "b");
    EXPECT_FALSE(editor->ApplyBtn->isEnabled());
    EXPECT_EQ(editor->NoteM->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(editor->findChild<QTabWidget*>()->tabText(0), QStringLiteral("Details"));
    editor->grab().save(QStringLiteral("DataNoteEditor.png"));

    // The first row without a note: the separator still comes first.
    auto second = Open({Rows[1].get(), Rows[2].get()});
    EXPECT_EQ(second->NoteM->toPlainText(), kSeparator.mid(1) + "b");
    auto single = Open({Rows[1].get()});
    EXPECT_TRUE(single->NoteText().isEmpty());
}

TEST_F(DataNoteEditorFormTest, OkSavesEvenWithoutAChangeCancelSavesNothing)
{
    auto editor = Open({Rows[0].get(), Rows[2].get()});
    editor->OKBtn->click();
    EXPECT_EQ(editor->SavedTexts, QStringList({"a\r\n2" + kSavedSeparator + "b"}));
    EXPECT_TRUE(editor->Saved);
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_FALSE(editor->isVisible());

    auto cancelled = Open({Rows[0].get()});
    QTest::keyClicks(cancelled->NoteM, QStringLiteral("xyz"));
    EXPECT_TRUE(cancelled->ApplyBtn->isEnabled());
    cancelled->CancelBtn->click();
    EXPECT_TRUE(cancelled->SavedTexts.isEmpty());
    EXPECT_FALSE(cancelled->isVisible());
}

TEST_F(DataNoteEditorFormTest, ApplySavesAndTheTitleBarCloseAsksOnlyWhileApplyIsEnabled)
{
    auto editor = Open({Rows[2].get()});
    editor->NoteM->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->NoteM, QStringLiteral("1"));
    ASSERT_TRUE(editor->ApplyBtn->isEnabled());
    editor->ApplyBtn->click();
    EXPECT_EQ(editor->SavedTexts, QStringList({"b1"}));
    EXPECT_FALSE(editor->ApplyBtn->isEnabled());
    // After Apply nothing is asked.
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->SavedTexts.size(), 1);

    struct TCase {
        TMsgDlgBtn Answer;
        bool Open;
        QStringList Saved;
    };
    for (const TCase& c : {TCase{TMsgDlgBtn::mbCancel, true, {}}, TCase{TMsgDlgBtn::mbNo, false, {}},
                           TCase{TMsgDlgBtn::mbYes, false, {"b2"}}}) {
        auto asked = Open({Rows[2].get()});
        asked->NoteM->moveCursor(QTextCursor::End);
        QTest::keyClicks(asked->NoteM, QStringLiteral("2"));
        EXPECT_EQ(CloseAnswering(*asked, c.Answer), QStringLiteral("Save changes?"));
        EXPECT_EQ(asked->isVisible(), c.Open);
        EXPECT_EQ(asked->SavedTexts, c.Saved);
        EXPECT_FALSE(asked->Saved);
    }
}

TEST_F(DataNoteEditorFormTest, LoadingAndHidingApply)
{
    // Filling the memo before the first show enables nothing.
    auto editor = CreateForm<TRecordingEditor>();
    editor->NoteM->setPlainText(QStringLiteral("typed before show"));
    EXPECT_FALSE(editor->ApplyBtn->isEnabled());
    editor->HideApplyButton();
    editor->LoadRecords({Rows[2].get()});
    editor->show();
    EXPECT_FALSE(editor->ApplyBtn->isVisible());
    EXPECT_FALSE(editor->ApplyBtn->isEnabled());
    EXPECT_TRUE(editor->NoteM->hasFocus() || QApplication::focusWidget() == nullptr);
    // Typing still counts as a change that the title-bar close asks about.
    QTest::keyClicks(editor->NoteM, QStringLiteral("z"));
    EXPECT_EQ(CloseAnswering(*editor, TMsgDlgBtn::mbNo), QStringLiteral("Save changes?"));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(editor->SavedTexts.isEmpty());
    // A memo of at most 10000 characters.
    auto longer = Open({Rows[2].get()});
    longer->NoteM->setPlainText(QString(10005, QLatin1Char('x')));
    EXPECT_EQ(longer->NoteText().size(), TDataNoteEditorFM::kMaxNoteLength);
}

class NoteEditorEndToEndTest : public EventLogQueryTestBase {
protected:
    static QStringList Notes(const TDataQuery& query)
    {
        QStringList notes;
        for (const TRowRef& row : query.ShownRows())
            notes << row->GetFieldText(42);
        return notes;
    }

    TModalSafety Safety;
    std::unique_ptr<TMemoryDictionary> Dictionary = OpenDictionary({}, 1);
};

TEST_F(NoteEditorEndToEndTest, ANoteOnOneRowShowsOnEveryRowOfItsAlarm)
{
    TAlarm* alarm = Raise(QStringLiteral("Mains Fail"), 1);
    WaitForWriter();
    alarm->Acknowledge();
    WaitForWriter();
    const int noteId = alarm->NoteId();
    ASSERT_GE(noteId, 0);

    const auto all = Read(0);
    const auto alarms = Read(2);
    const auto system = Read(3);
    for (const TDataQuery* query : {all.get(), alarms.get(), system.get()}) {
        ASSERT_EQ(query->VisibleCount(), 2);
        EXPECT_EQ(query->VisibleRow(0)->GetFieldText(7), QStringLiteral("Active"));
    }
    TQueryListView view(*alarms);
    view.resize(700, 200);
    view.show();
    view.selectRow(1);
    alarms->SetSelectionModel(view.selectionModel());
    alarms->CopySelectedRecords();
    ASSERT_EQ(alarms->SelectedRecords.size(), 1u);

    auto editor = CreateForm<TEventlogNoteEditorFM>();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Eventlog Note Editor"));
    editor->LoadRecords({alarms->SelectedRecords[0].get()});
    editor->show();
    QTest::keyClicks(editor->NoteM, QStringLiteral("Called the site"));
    editor->grab().save(QStringLiteral("EventlogNoteEditor.png"));
    editor->OKBtn->click();

    // At once, without a re-read.
    for (const TDataQuery* query : {all.get(), alarms.get(), system.get()})
        EXPECT_EQ(Notes(*query), QStringList({"Called the site", "Called the site"}));
    EXPECT_EQ(alarm->Note(), QStringLiteral("Called the site"));

    // Clearing writes the third row, which carries the note.
    alarm->Deactivate(true, -1);
    WaitForWriter();
    const QStringList lines = Isql(QStringLiteral("SET BLOB ALL;\nSELECT EventID, Note FROM EventLog WHERE NoteID = %1;\n").arg(noteId));
    EXPECT_EQ(lines.filter(QStringLiteral("Called the site")).size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace ovd::test
