/*
 * Checks how user messages raised by the program become boxes on the screen. The fixture removes
 * the current message sink and sets a main form that lends its dictionary; each test then installs
 * the forms sink, raises a message and finds the boxes among the application's top-level windows.
 * A non-modal box can be examined after the call returns. A modal one holds the call until its
 * button is clicked, so a zero timer queued beforehand does the looking and the clicking.
 */
#include "forms/FormsUserMessages.h"

#include "forms/MultilingualFrm.h"
#include "i18n/forms/MemoryDictionary.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// The list is a snapshot, so a caller may delete the boxes while walking it.
QList<TIvMessageForm*> OpenMessageBoxes()
{
    QList<TIvMessageForm*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TIvMessageForm*>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}

// The main window, which brings the dictionary of the boxes.
class TMainWindowStandIn : public TMultilingualForm {
public:
    explicit TMainWindowStandIn(TIvDictionary* dictionary) : FDictionary(dictionary) {}
    TIvDictionary* OwnDictionary() const override { return FDictionary; }

private:
    TIvDictionary* FDictionary;
};

class FormsUserMessages : public testing::Test {
protected:
    void SetUp() override
    {
        FPrevious = SetUserMessageSink(nullptr);
        SetApplicationMainForm(&FMain);
    }
    void TearDown() override
    {
        // A box left behind by a failed assertion would be counted by the next test.
        for (TIvMessageForm* box : OpenMessageBoxes())
            delete box;
        SetApplicationMainForm(nullptr);
        SetUserMessageSink(FPrevious);
    }

private:
    IUserMessageSink* FPrevious = nullptr;
    std::unique_ptr<test::TMemoryDictionary> FDictionary =
        test::OpenDictionary({test::Row("Notice", "Avis")}, test::kFrench);
    // Declared after FDictionary because its initialiser reads that pointer; it is also destroyed
    // first, before the dictionary it points to.
    TMainWindowStandIn FMain{FDictionary.get()};
};

TEST_F(FormsUserMessages, TheSinkShowsANonModalBoxAndAModalBoxThatWaitsForOk)
{
    InstallFormsUserMessageSink();
    ShowNonModalUserMessage("Observer failed", "Notice", TUserMessageKind::Information);
    QList<TIvMessageForm*> boxes = OpenMessageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0]->isModal());
    EXPECT_EQ(boxes[0]->Message()->text(), "Observer failed");
    EXPECT_EQ(boxes[0]->windowTitle(), "Avis");
    delete boxes[0];

    QString seen;
    bool wasModal = false;
    // Runs inside the box's own event loop: the call has not returned while the box is open.
    QTimer::singleShot(0, [&] {
        for (TIvMessageForm* box : OpenMessageBoxes()) {
            wasModal = box->isModal();
            seen = box->Message()->text();
            box->DefaultButton()->click();
        }
    });
    ShowWarningBox("The RPS list cannot be loaded.");
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(seen, "The RPS list cannot be loaded.");
}

// During the start-up a warning shows without waiting: nothing stands between a restart and the
// comms resuming.
TEST_F(FormsUserMessages, AModalMessageDuringTheStartUpDoesNotWait)
{
    bool startingUp = true;
    InstallFormsUserMessageSink([&] { return startingUp; });
    ShowWarningBox("The map layout cannot be loaded.");
    QList<TIvMessageForm*> boxes = OpenMessageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0]->isModal());
    EXPECT_EQ(boxes[0]->Message()->text(), "The map layout cannot be loaded.");
    delete boxes[0];

    // The sink is not installed again: it asks the predicate for each message, so changing the
    // flag is enough.
    startingUp = false;
    bool wasModal = false;
    QTimer::singleShot(0, [&] {
        for (TIvMessageForm* box : OpenMessageBoxes()) {
            wasModal = box->isModal();
            box->DefaultButton()->click();
        }
    });
    ShowWarningBox("The RPS list cannot be loaded.");
    EXPECT_TRUE(wasModal);
    // Replaces the sink whose predicate refers to the local startingUp, before that variable goes.
    InstallFormsUserMessageSink();
}

}  // namespace
}  // namespace ovd
