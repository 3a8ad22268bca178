// The dialog itself over pages that record what it asks of them.

#include "PropertiesFixture.h"

#include "core/UserMessages.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace ovd::test {
namespace {

// Writes each call the dialog makes on it into a log that the pages of one dialog share, so the
// order of calls across pages can be compared as a single list. Valid makes the page refuse
// validation, and Number gives a test something to change.
class TRecordingPage : public TPropertiesPageForm {
public:
    // The log is kept by reference and must outlive the page. The fixture's Log does, because the
    // dialogs are locals of the test body.
    TRecordingPage(QString caption, QStringList& log, int helpContext = 0)
        : FCaption(std::move(caption)), FLog(log), FHelpContext(helpContext)
    {
        Number = new QLineEdit(this);
        Number->setObjectName(QStringLiteral("Number"));
        Body()->addWidget(Number);
        WatchIntegerEdit(Number);
        // textChanged fires for setText too, so a test can make a change without typing. It also
        // fires while LoadPage fills the edit, and the dialog must not take that for a change by
        // the user.
        connect(Number, &QLineEdit::textChanged, this, &TPropertiesPageForm::ChangeMade);
    }
    QString GetPageCaption() const override { return FCaption; }
    void LoadPage() override
    {
        FLog << "load " + FCaption;
        // This is the last valid number that the integer edit test expects back after a bad entry.
        Number->setText(QStringLiteral("5"));
    }
    bool ValidatePage() override
    {
        FLog << "validate " + FCaption;
        return Valid;
    }
    void StorePage() override { FLog << "store " + FCaption; }
    void AfterStore() override { FLog << "after " + FCaption; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    QLineEdit* Number = nullptr;
    bool Valid = true;

protected:
    void SetHelpContexts() override { SetHelpContext(this, FHelpContext); }

private:
    QString FCaption;
    QStringList& FLog;
    int FHelpContext;
};

class PropertiesForm : public PropertiesFixture {
protected:
    // A dialog of three pages A, B and C.
    std::unique_ptr<TPropertiesForm> Dialog(QWidget* owner = nullptr)
    {
        // AddPage takes over each page, so Pages holds plain pointers that are valid only while
        // the returned dialog lives. A test that builds several dialogs has to clear Pages before
        // each one, or index 0 would still name a page of the destroyed dialog.
        auto form = CreateForm<TPropertiesForm>(owner);
        for (const char* caption : {"A", "B", "C"}) {
            // The help context comes from the caption's letter: "A" is 65, so page A gets 9065, B
            // 9066 and C 9067.
            auto page = CreateForm<TRecordingPage>(QString::fromLatin1(caption), Log, 9000 + caption[0]);
            Pages.push_back(page.get());
            form->AddPage(std::move(page));
        }
        form->ShowPage(0);
        return form;
    }
    QStringList Log;
    std::vector<TRecordingPage*> Pages;
};

TEST_F(PropertiesForm, PagesLoadOnceThenValidateStoreAndAfterStoreFromTheLastToTheFirst)
{
    auto form = Dialog();
    EXPECT_EQ(Log, (QStringList{"load A", "load B", "load C"}));
    EXPECT_EQ(form->PropertiesTabControl->count(), 3);
    EXPECT_EQ(form->PropertiesTabControl->tabText(1), "B");
    // Loading is no change.
    EXPECT_FALSE(form->ApplyButton->isEnabled());
    Log.clear();

    // A page that refuses stops the validation; nothing is stored and the change stays pending.
    Pages[1]->Number->setText(QStringLiteral("6"));
    EXPECT_TRUE(form->ApplyButton->isEnabled());
    // Page A is the last to be validated, so B and C have already agreed when it refuses. That no
    // store line follows shows that no page is stored before all of them have been validated.
    Pages[0]->Valid = false;
    QTest::mouseClick(form->ApplyButton, Qt::LeftButton);
    EXPECT_EQ(Log, (QStringList{"validate C", "validate B", "validate A"}));
    EXPECT_TRUE(form->ChangesPending());
    EXPECT_FALSE(form->Stored());
    Log.clear();

    Pages[0]->Valid = true;
    // The callback belongs to the whole Apply: three pages are stored, yet it runs once.
    int stored = 0;
    form->OnPropertiesStored = [&] { ++stored; };
    QTest::mouseClick(form->ApplyButton, Qt::LeftButton);
    EXPECT_EQ(Log, (QStringList{"validate C", "validate B", "validate A", "store C", "store B", "store A", "after C",
                                "after B", "after A"}));
    EXPECT_EQ(stored, 1);
    EXPECT_FALSE(form->ApplyButton->isEnabled());
    EXPECT_TRUE(form->Stored());
}

TEST_F(PropertiesForm, TheResultIsOkWhenAnythingWasStored)
{
    // One way through the dialog: whether a change is made, whether Apply is pressed, how the
    // dialog is closed, and the result and log this must give. The rows with Apply expect a single
    // round of store calls, since closing afterwards finds nothing left to store.
    struct TCase {
        const char* Name;
        bool Change;
        bool Apply;
        const char* Close;
        int Result;
        QStringList Log;
    } cases[] = {
        {"OK without a change validates nothing", false, false, "ok", mrCancel, {}},
        {"OK with a change stores", true, false, "ok", mrOk,
         {"validate C", "validate B", "validate A", "store C", "store B", "store A", "after C", "after B", "after A"}},
        {"Apply then Cancel", true, true, "cancel", mrOk,
         {"validate C", "validate B", "validate A", "store C", "store B", "store A", "after C", "after B", "after A"}},
        {"Cancel after a change", true, false, "cancel", mrCancel, {}},
        {"the log-off message", true, false, "logoff", mrCancel, {}},
        {"the log-off message after Apply", true, true, "logoff", mrOk,
         {"validate C", "validate B", "validate A", "store C", "store B", "store A", "after C", "after B", "after A"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this, Pages[2] would still be page C of the previous round's dialog, which is
        // destroyed by now.
        Pages.clear();
        auto form = Dialog();
        Log.clear();
        int result = -1;
        // exec returns only when the dialog closes, so the changes and clicks have to run from
        // inside its modal loop.
        WithModal([&] { result = form->exec(); },
                  [&](QWidget*) {
                      // The change is made on page C while page A is showing; a change counts on a
                      // page that is not in front too.
                      if (c.Change)
                          Pages[2]->Number->setText(QStringLiteral("7"));
                      if (c.Apply)
                          QTest::mouseClick(form->ApplyButton, Qt::LeftButton);
                      if (QLatin1String(c.Close) == QLatin1String("ok"))
                          QTest::mouseClick(form->okButton, Qt::LeftButton);
                      else if (QLatin1String(c.Close) == QLatin1String("cancel"))
                          QTest::mouseClick(form->cancelButton, Qt::LeftButton);
                      else
                          SendMessage(form.get(), WM_CLOSE_MODAL_DIALOGS);
                  });
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(Log, c.Log);
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(PropertiesForm, TheNameFollowsAcrossTabsAndTheCaptionSaysReadOnly)
{
    auto form = Dialog();
    Pages[1]->SetReadOnly(true);
    EXPECT_EQ(form->windowTitle(), "Properties");
    EXPECT_EQ(HelpContextOf(form.get()), 9000 + 'A');
    Pages[0]->NameEdit->setText(QStringLiteral("North"));
    form->PropertiesTabControl->setCurrentIndex(1);
    EXPECT_EQ(form->CurrentPage(), Pages[1]);
    EXPECT_EQ(Pages[1]->NameEdit->text(), "North");
    EXPECT_EQ(form->windowTitle(), "Properties  (Read only)");
    EXPECT_EQ(HelpContextOf(form.get()), 9000 + 'B');
    // The name typed on the current page reaches the first page, which stores it.
    Pages[1]->NameEdit->setText(QStringLiteral("South"));
    Pages[1]->Number->setText(QStringLiteral("8"));
    // Page B is still in front here, so no tab switch has carried the name over. Applying has to
    // bring "South" to page A itself.
    ASSERT_TRUE(form->ApplyChanges());
    EXPECT_EQ(Pages[0]->NameEdit->text(), "South");
    form->PropertiesTabControl->setCurrentIndex(2);
    EXPECT_EQ(form->windowTitle(), "Properties");
}

TEST_F(PropertiesForm, EnterAndEscInAPageActOnTheDialog)
{
    // Both rounds change the number first. Without a change Enter would give mrCancel as well, and
    // the two keys could not be told apart by the result.
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        Pages.clear();
        auto form = Dialog();
        int result = -1;
        WithModal([&] { result = form->exec(); },
                  [&](QWidget*) {
                      Pages[0]->Number->setText(QStringLiteral("9"));
                      QTest::keyClick(Pages[0]->Number, key);
                  });
        // The dialog is closed by now and isVisible would be false for its pages. isVisibleTo
        // ignores the hidden dialog and tells whether page A is still the one in front.
        EXPECT_TRUE(Pages[0]->isVisibleTo(form.get()));
        EXPECT_EQ(result, key == Qt::Key_Return ? mrOk : mrCancel);
    }
}

// Opened from a browser window (a widget inside the main window's window area), Ctrl+Tab still
// turns the dialog's pages instead of switching browser windows behind it.
TEST_F(PropertiesForm, CtrlTabTurnsThePageWhenOpenedFromABrowserWindow)
{
    // Declared before the dialog so that it is destroyed after it; the dialog's owner is a widget
    // inside this window.
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* browser = new QWidget;
    area->addSubWindow(browser)->show();
    // A second window gives Ctrl+Tab something to switch to in the area, so the key could go
    // astray if the dialog did not take it.
    area->addSubWindow(new QWidget)->show();
    main.show();
    auto form = Dialog(browser);
    form->show();
    QApplication::setActiveWindow(form.get());
    Pages[0]->Number->setFocus();
    QTest::keyClick(Pages[0]->Number, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->PropertiesTabControl->currentIndex(), 1);
}

TEST_F(PropertiesForm, LeavingAnIntegerEditWithANonNumberPutsTheLastNumberBackUnlessCancelIsPressed)
{
    TUserMessageRecorder messages;
    auto form = Dialog();
    form->show();
    // A widget gets the keyboard focus only in the active window, and the check under test runs
    // when the focus leaves the edit.
    QApplication::setActiveWindow(form.get());
    QLineEdit* edit = Pages[0]->Number;
    edit->setFocus();
    edit->setText(QStringLiteral("x1"));
    // Moving the focus is enough, the button is not clicked. The edit is left with "x1", so the
    // message shows, the loaded "5" comes back and the focus returns to the edit.
    form->okButton->setFocus();
    ASSERT_EQ(messages.Entries.size(), 1u);
    EXPECT_EQ(messages.Entries[0].Text, "'x1' is not a valid integer value.");
    EXPECT_EQ(edit->text(), "5");
    EXPECT_TRUE(edit->hasFocus());

    edit->setText(QStringLiteral("y"));
    // Moving to Cancel skips the check: the count stays at the one message from before and "y" is
    // left as typed, so a bad entry cannot keep the user from cancelling.
    form->cancelButton->setFocus();
    EXPECT_EQ(messages.Entries.size(), 1u);
    EXPECT_EQ(edit->text(), "y");
}

}  // namespace
}  // namespace ovd::test
