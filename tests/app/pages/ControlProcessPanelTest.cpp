// The shared pieces of a control-process page: captioned rows, edit cells bound to their objects,
// value texts that read "?" until registration, command checks and the way back to the control
// summary, on a page of the Mini test model built from them.

#include "PageFixture.h"

#include "app/pages/CommandCheck.h"
#include "app/pages/ControlProcessPanel.h"
#include "app/pages/PageNavigation.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The status code for which the panel shows "Locked", as the first test expects.
constexpr int kLocked = 9;

// A control-process page that says only its rows and its own behaviour.
class TProcessTestPage : public TRPSForm {
public:
    // The node's device must be a TPageMini, because the cast is unchecked. Rps and Process are
    // declared first and so are ready before the body adds rows.
    TProcessTestPage(QWidget* owner, TRpsNode& node, QWidget* panel)
        : TRPSForm(owner, node, panel), Rps(static_cast<TPageMini&>(*node.Rps)), Process(*this, "ProcessPanel")
    {
        Process.AddStatus();
        // Cells get a function instead of a pointer, so switching WithoutObjects after
        // construction takes effect at the next repaint.
        Access = Process.AddCombo("Access", "AccessCombo", [this] { return Object(Rps.Page->Access); });
        Process.Rows.BeginGroup("Voltages");
        Float = Process.AddEdit("Float (V)", "FloatEdit", [this] { return Object(Rps.Page->Float); });
        Boost = Process.AddEdit("Boost (V)", "BoostEdit", [this] { return Object(Rps.Page->Boost); });
        Process.Rows.EndGroup();
        // DateCover starts as null and is set by this call, so it may be used only afterwards.
        Date = Process.AddPicker("Date", "DatePicker", [this] { return Object(Rps.Page->Date); }, true, DateCover,
                                 "DateCover");
        // This row has no object function; UpdateDisplay fills in its text itself.
        Output = Process.AddValue("Output (V)", "OutputValue");
        Start = Process.AddButton("&Start", "StartButton", [this] { ++Starts; });
    }
    TRps& GetRps() const override { return Rps; }
    void SetScrollPanel() override { Process.Finish(); }
    void UpdateDisplay() override
    {
        const bool known = Rps.Registered;
        if (known) {
            Process.ShowStatus(kLocked);
            Process.ShowSettings();
            SetStaticText(Output, Rps.Page->Output->GetValueAsString() + OutputSuffix);
        } else {
            Process.ShowUnknown();
        }
        // The cover is visible exactly while the device is unregistered, in place of a date that
        // is not known yet.
        TControlProcessPanel::ShowCovers({DateCover}, !known);
        ShowCommandCheck(Start, Check);
        Process.Edits.EnableByRight();
        // Fitting comes last, since the width needed depends on the texts set above.
        Process.FitContent();
    }
    // Edits answers false for a control that is not one of its cells; this page has no others, so
    // the answer is not used.
    void BeginEdit() override { Process.Edits.BeginEdit(EditControl()); }
    void StoreEdit() override { Process.Edits.StoreEdit(EditControl()); }

    // Stands for a device that lacks the settings: every bound cell then gets null, while Output
    // still reads its object directly.
    TMibObject* Object(TMibObject* obj) const { return WithoutObjects ? nullptr : obj; }

    TPageMini& Rps;
    TControlProcessPanel Process;
    TOurComboBox* Access;
    QLineEdit* Float;
    QLineEdit* Boost;
    TOurDateTimePicker* Date;
    QLabel* DateCover = nullptr;
    QLabel* Output;
    QPushButton* Start;
    TCommandCheck Check;
    bool WithoutObjects = false;
    int Starts = 0;
    // Lengthens the output's text, as a language of longer words would.
    QString OutputSuffix;
};

class ControlProcessPanel : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // code below would run on a fixture that is half built.
        if (HasFatalFailure())
            return;
        ProcessPanel = std::make_unique<QWidget>();
        // The width test relies on this size: the page as laid out must be narrower than 500, and
        // the lengthened text wider.
        ProcessPanel->resize(500, 400);
        Node->PageFormClass = PageFormClassOf<TProcessTestPage>();
        Node->CreateForm(nullptr, ProcessPanel.get(), false);
        // CreateForm returns no page here, so it is looked up in the panel it was placed in. A
        // null result passes through the cast and is caught by the ASSERT.
        P = static_cast<TProcessTestPage*>(TSystemForm::PageIn(ProcessPanel.get()));
        ASSERT_NE(P, nullptr);
        P->SetBrowser(&Browser);
        ProcessPanel->show();
        ProcessPanel->activateWindow();
        // Widgets receive keyboard focus only in an active window, and the editing test depends on
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(ProcessPanel.get()));
    }
    void TearDown() override
    {
        // The page inside the panel refers to the device and the browser of the base fixture, so
        // it has to go before they do.
        ProcessPanel.reset();
        PageFixture::TearDown();
    }
    // Reaches the page by the device's own notification, so a test changes state first, calls this
    // and then checks the controls.
    void Repaint()
    {
        Rps->NotifyValuesChanged();
    }

    std::unique_ptr<QWidget> ProcessPanel;
    TProcessTestPage* P = nullptr;
};

TEST_F(ControlProcessPanel, RowsCarryTheirCaptionsAndShowUnknownUntilRegisteredThenTheirObjects)
{
    TCaptionedRows& rows = P->Process.Rows;
    for (auto [control, caption] : {std::pair<QWidget*, const char*>{P->Process.StatusText, "Status"},
                                    {P->Access, "Access"}, {P->Float, "Float (V)"}, {P->Output, "Output (V)"}}) {
        ASSERT_NE(rows.FindCaption(control), nullptr) << caption;
        EXPECT_EQ(rows.FindCaption(control)->text(), caption);
    }
    // Float lies between BeginGroup and EndGroup and so sits in the group box; Output was added
    // after EndGroup and is back on the content panel.
    EXPECT_EQ(qobject_cast<QGroupBox*>(P->Float->parentWidget())->title(), "Voltages");
    EXPECT_EQ(P->Output->parentWidget(), P->Process.ContentPanel);

    Rps->Registered = false;
    Repaint();
    EXPECT_EQ(P->Float->text(), "?");
    EXPECT_EQ(P->Access->currentText(), "?");
    EXPECT_EQ(P->Output->text(), "?");
    EXPECT_TRUE(P->DateCover->isVisible());
    EXPECT_NE(P->Process.StatusText->text(), "Locked");

    Rps->Registered = true;
    Repaint();
    EXPECT_EQ(P->Float->text(), "53.10");
    EXPECT_EQ(P->Boost->text(), "55.20");
    EXPECT_GT(P->Access->count(), 1);
    EXPECT_EQ(P->Output->text(), "53.20");
    EXPECT_FALSE(P->DateCover->isVisible());
    // The stored value 3 counts days from 1 January 1970, which gives 4 January.
    EXPECT_EQ(P->Date->date(), QDate(1970, 1, 4));
    EXPECT_EQ(P->Process.StatusText->text(), "Locked");

    // A device without the setting shows it as not applicable.
    P->WithoutObjects = true;
    // The device is still registered, so an edit cell reads "N/A" instead of "?", while the combo
    // box shows "?" in both cases.
    Repaint();
    EXPECT_EQ(P->Float->text(), "N/A");
    EXPECT_EQ(P->Access->currentText(), "?");
}

TEST_F(ControlProcessPanel, EachCellStoresByItsKindAndAnyPendingCellHoldsTheCommands)
{
    // A cell stored as the wrong kind is refused with a warning box.
    TModalSafety safety;
    EXPECT_FALSE(P->Process.Edits.AnyEdited());
    // The typed text has one decimal; after Return the cell shows the pending value with two, in
    // green, and the neighbouring Float stays normal.
    Type(P->Boost, "55.4");
    QTest::keyClick(P->Boost, Qt::Key_Return);
    EXPECT_EQ(E().Boost->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(P->Boost->text(), "55.40");
    EXPECT_EQ(FontColor(P->Boost), kGreen);
    EXPECT_EQ(E().Float->GetState(), TEditableItemState::pcsNormal);
    EXPECT_TRUE(P->Process.Edits.AnyEdited());

    P->Date->setFocus(Qt::MouseFocusReason);
    // With the day section selected, one Up moves the date from 4 to 5 January, so the pending
    // value goes from 3 to 4.
    P->Date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(P->Date, Qt::Key_Up);
    QTest::keyClick(P->Date, Qt::Key_Return);
    EXPECT_EQ(E().Date->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(E().Date->GetNewIntegerValue(), 4);

    // A control that is no cell of the panel is left to the page.
    QLineEdit other;
    EXPECT_FALSE(P->Process.Edits.BeginEdit(&other));
    EXPECT_FALSE(P->Process.Edits.StoreEdit(&other));
}

TEST_F(ControlProcessPanel, CellsFollowTheEditRightAndButtonsTheirCheck)
{
    EXPECT_TRUE(P->Float->isEnabled());
    Main->User.SetRight(ar_ConfigChanges, false);
    Repaint();
    for (QWidget* cell : std::initializer_list<QWidget*>{P->Access, P->Float, P->Boost, P->Date})
        EXPECT_FALSE(cell->isEnabled()) << cell->objectName().toStdString();
    Main->User.SetRight(ar_ConfigChanges, true);
    Repaint();
    EXPECT_TRUE(P->Date->isEnabled());

    // Check still has its default value here, which does not allow the command.
    EXPECT_FALSE(P->Start->isEnabled()) << "a command waits for its first check";
    P->Check = {.Allowed = false, .Hint = QStringLiteral("Cannot start because it is disabled.")};
    Repaint();
    EXPECT_FALSE(P->Start->isEnabled());
    EXPECT_EQ(P->Start->toolTip(), "Cannot start because it is disabled.");
    P->Check = {.Allowed = true, .Hint = QStringLiteral("Start.")};
    Repaint();
    // A click on a disabled button does nothing, so the count of 1 also proves that the check
    // enabled it.
    P->Start->click();
    EXPECT_EQ(P->Starts, 1);
    EXPECT_EQ(P->Start->toolTip(), "Start.");

    P->Process.ControlFunctionsButton->click();
    EXPECT_EQ(Browser.Log.back(), "goto Site");
}

TEST_F(ControlProcessPanel, ALongerTextWidensThePageWhichNeverBecomesSmallerThanLaidOut)
{
    QWidget& page = *P->ScrollPanel;
    const QSize designed = page.size();
    // The page must fit at first, or the scroll bar and the growth checked below would prove
    // nothing.
    ASSERT_LT(designed.width(), ProcessPanel->width());

    // Once the longer text is gone the page narrows back to its laid-out size, or keeps its widest.
    using TFit = TControlProcessPanel::TFit;
    // The order matters: BackToLaidOut leaves the page at its designed size for the second round,
    // whereas KeepWidest would leave it wide.
    for (const TFit fit : {TFit::BackToLaidOut, TFit::KeepWidest}) {
        SCOPED_TRACE(fit == TFit::KeepWidest ? "KeepWidest" : "BackToLaidOut");
        P->Process.Fit = fit;
        P->OutputSuffix = QString(90, QLatin1Char('W'));
        Repaint();
        EXPECT_GT(page.width(), ProcessPanel->width());
        EXPECT_GE(P->Output->width(), P->Output->sizeHint().width());
        EXPECT_TRUE(P->HScrollBar->isVisible());
        const QSize widest = page.size();

        P->OutputSuffix.clear();
        Repaint();
        const bool keeps = fit == TFit::KeepWidest;
        EXPECT_EQ(page.size(), keeps ? widest : designed);
        EXPECT_EQ(P->HScrollBar->isVisible(), keeps);
    }
}

TEST_F(ControlProcessPanel, NavigationFollowsCaptionsAsStoredAndGoesNowhereWhenOneIsMissing)
{
    // Drops earlier entries, because the whole log is compared below.
    Browser.Log.clear();
    GoToNodeBelow(*P, *Map, {QStringLiteral("Mini 1")});
    // The first caption exists and the second does not, so nothing is logged, not even a move to
    // "Mini 1". The next call fails because its case differs.
    GoToNodeBelow(*P, *Map, {QStringLiteral("Mini 1"), QStringLiteral("No Such Page")});
    GoToNodeBelow(*P, *Map, {QStringLiteral("mini 1")});
    EXPECT_EQ(Browser.Log, QStringList{"goto Mini 1"});

    QPushButton* back = NewGoToParentButton(*P, ProcessPanel.get(), "Back", "BackButton", "test");
    EXPECT_EQ(back->objectName(), "BackButton");
    // The parent of the page's node is the map "Site", the same target as that of the panel's own
    // button.
    back->click();
    EXPECT_EQ(Browser.Log.back(), "goto Site");
}

TEST(CaptionedRows, RowsGoIntoTheGridBegunLastAndCaptionsTakeTheirAlignment)
{
    QWidget panel;
    auto* grid = new QGridLayout(&panel);
    TCaptionedRows rows(&panel, grid, Qt::AlignRight | Qt::AlignVCenter);
    auto* first = new QLabel(&panel);
    QLabel* caption = rows.AddRow("First", first);
    EXPECT_EQ(caption->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(caption->buddy(), first);

    // This grid is never set on a widget; it only shows where rows go, while the labels remain
    // children of the panel.
    QGridLayout other;
    rows.BeginRows(&other);
    auto* second = new QLabel(&panel);
    rows.AddRow("Second", second);
    // Returns to the grid given to the constructor, so the third row joins the first.
    rows.EndGroup();
    auto* third = new QLabel(&panel);
    rows.AddRow("Third", third);
    // Each row adds its caption before its control, so the second label has index 1 here. In the
    // first grid, two entries of the first row and the third caption come before the third label,
    // giving index 3.
    EXPECT_EQ(other.indexOf(second), 1);
    EXPECT_EQ(grid->indexOf(third), 3);
    EXPECT_EQ(rows.FindCaption(third)->text(), "Third");
    // A widget that was never added as a row has no caption, and the search gives null.
    EXPECT_EQ(rows.FindCaption(&panel), nullptr);
}

}  // namespace
}  // namespace ovd::test
