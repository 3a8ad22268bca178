// The Notes page over the real facade on an upgraded copy of the installed database: the note typed
// reaches the device's Rps row with CR LF line breaks and shows as typed when opened again, and the
// page is there only while the database is ready, whether the dialog is opened from the device's
// node or from its hot spot.

#include "PropertiesFixture.h"
#include "db/facade/EventLogFixture.h"

#include "app/eventlog/FacadeRpsNotes.h"
#include "app/properties/RpsNotePropertiesFrm.h"
#include "i18n/forms/HelpContext.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

namespace ovd::test {
namespace {

class NotesEndToEnd : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        MainForm = std::make_unique<TRightsMainForm>();
        FPreviousNotes = SetRpsNoteManager(&FacadeRpsNotes());
        Node = std::make_unique<TAbrinNode>(QStringLiteral("one-o-five"), *GetRpsList().FindRps(105), nullptr);
    }
    void TearDown() override
    {
        Node.reset();
        SetRpsNoteManager(FPreviousNotes);
        MainForm.reset();
        EventLogTest::TearDown();
    }

    std::unique_ptr<TRightsMainForm> MainForm;
    std::unique_ptr<TAbrinNode> Node;

private:
    IRpsNoteManager* FPreviousNotes = nullptr;
};

TEST_F(NotesEndToEnd, TheNoteTypedReachesTheRpsRow)
{
    auto form = TPropertiesForm::CreateForNode(nullptr, *Node);
    ASSERT_EQ(form->PageCount(), 3);
    auto* notes = dynamic_cast<TRpsNotePropertiesFM*>(form->Page(2));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(form->PropertiesTabControl->tabText(2), "Notes");
    EXPECT_FALSE(notes->RpsNoteM->isReadOnly());
    form->ShowPage(2);
    EXPECT_EQ(HelpContextOf(form.get()), 9949);
    EXPECT_EQ(notes->NameEdit->text(), "one-o-five");
    notes->RpsNoteM->setFocus();
    QTest::keyClicks(notes->RpsNoteM, QStringLiteral("Gate code 4711"));
    QTest::keyClick(notes->RpsNoteM, Qt::Key_Return);
    QTest::keyClicks(notes->RpsNoteM, QStringLiteral("Call before visiting"));
    form->resize(360, 480);
    form->show();
    form->grab().save(QStringLiteral("/tmp/ovd53-notes-page.png"));
    form->ShowPage(1);
    form->grab().save(QStringLiteral("/tmp/ovd53-polling-page.png"));
    form->ShowPage(0);
    form->grab().save(QStringLiteral("/tmp/ovd53-comms-page.png"));
    ASSERT_TRUE(form->ApplyChanges());
    WaitForWriter();
    // Line breaks are stored as the note editors store them, so the summary in lists stops at the first.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Note FROM Rps WHERE RpsID = 105")),
              QStringList{"Gate code 4711\r\nCall before visiting"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Note FROM Rps WHERE RpsID = 106")), QStringList{"null"});
    EXPECT_EQ(GetRpsList().FindRps(105)->Note, "Gate code 4711\r\nCall before visiting");
    EXPECT_EQ(GetRpsList().FindRps(105)->NoteSummary, "Gate code 4711...");

    // Opened again, the note shows in two lines without a stray carriage return.
    auto again = TPropertiesForm::CreateForNode(nullptr, *Node);
    auto* reopened = dynamic_cast<TRpsNotePropertiesFM*>(again->Page(2));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->RpsNoteM->toPlainText(), "Gate code 4711\nCall before visiting");
    EXPECT_EQ(reopened->RpsNoteM->document()->blockCount(), 2);

    // The memo takes at most its limit.
    notes->RpsNoteM->setPlainText(QString(kMaxRpsNoteLength + 5, QLatin1Char('x')));
    EXPECT_EQ(notes->RpsNoteM->toPlainText().size(), kMaxRpsNoteLength);
}

TEST_F(NotesEndToEnd, TheNotesPageIsReadOnlyForAUserWhoMayNotAcknowledgeAndShownFromAHotSpot)
{
    MainForm->User.SetRight(ar_AcknowledgeAlarms, false);
    TMapHotSpotDef hotSpot;
    hotSpot.Node = Node.get();
    auto form = TPropertiesForm::CreateForHotSpot(nullptr, hotSpot);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->PageCount(), 3);
    auto* notes = dynamic_cast<TRpsNotePropertiesFM*>(form->Page(2));
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->RpsNoteM->isReadOnly());
    form->ShowPage(2);
    EXPECT_EQ(form->windowTitle(), "Properties  (Read only)");
}

}  // namespace
}  // namespace ovd::test
