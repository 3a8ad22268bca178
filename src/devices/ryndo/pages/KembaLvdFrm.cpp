/*
 * Shows one LVD of a Kemba at a time, chosen by tab, below the values the LVDs share, and lets
 * some settings be edited. The tabs share one set of labels and edits: SelectedLvd turns the
 * current tab into a device object, through which UpdateDisplay and the edit bindings read.
 * UpdateDisplay settles the tabs first, then the rows, then the texts, as the rows depend on the
 * interface and the selected LVD. StackRows places the rows by hand. FRebuildingTabs keeps tab
 * changes made by the code from being handled as the user's.
 */
#include "devices/ryndo/pages/KembaLvdFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/UnknownValueTexts.h"
#include "app/pages/ValueText.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/pages/RyndoSettingsFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace ovd {
namespace {

constexpr int kHelpContext = 10008080;
constexpr int kValueWidth = 110;
// The first row lies this far below the status, each further one this far below the previous.
constexpr int kFirstRowGap = 7;
constexpr int kRowGap = 6;
constexpr int kMargin = 8;

}  // namespace

TKembaLVDForm::TKembaLVDForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TEditCellsPageOf(owner, node, parentControl), FEdits(*this)
{
    LVDPanel = NewContentPanel(*this, "LVDPanel");
    auto* content = new QVBoxLayout(LVDPanel);
    auto* common = new QFormLayout;
    content->addLayout(common);
    const auto commonValue = [&](const char* caption, const char* name) {
        QLabel* value = NewValueText(LVDPanel, name, TUnknownValueTexts::Unknown(), kValueWidth);
        auto* label = new QLabel(QString::fromLatin1(caption), LVDPanel);
        label->setBuddy(value);
        common->addRow(label, value);
        return value;
    };
    InhibitPeriodValue = commonValue("Inhibit Period (sec)", "InhibitPeriodValue");
    FrontPanelControlValue = commonValue("Allow Front Panel Control", "FrontPanelControlValue");
    BusVoltageValue = commonValue("Bus Voltage (V)", "BusVoltageValue");

    TabControl1 = new QTabBar(LVDPanel);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setDrawBase(false);
    TabControl1->setExpanding(false);
    TabControl1->addTab(QStringLiteral("LVD 1"));
    TabControl1->addTab(QStringLiteral("LVD 2"));
    content->addWidget(TabControl1);
    TabPanel = new QFrame(LVDPanel);
    TabPanel->setObjectName(QStringLiteral("TabPanel"));
    static_cast<QFrame*>(TabPanel)->setFrameShape(QFrame::StyledPanel);
    content->addWidget(TabPanel);

    // This row has to enter FRows first: StackRows puts FRows.front() at the top and measures the
    // rows below from StatusText.
    StatusText = NewValueText(TabPanel, "StatusText", TUnknownValueTexts::Unknown(), kValueWidth, Qt::AlignCenter);
    auto* statusCaption = new QLabel(QStringLiteral("State"), TabPanel);
    statusCaption->setBuddy(StatusText);
    FRows.push_back({statusCaption, StatusText});
    VoltageDisconnectValue = AddTabValue("Voltage Disconnect", "VoltageDisconnectValue");
    DisconnectVoltageValue = AddTabEdit("Disconnect Voltage (V)", "DisconnectVoltageValue", &TKembaLVD::DisconnectVoltage);
    ReconnectVoltageValue = AddTabEdit("Reconnect Voltage (V)", "ReconnectVoltageValue", &TKembaLVD::ReconnectVoltage);
    RecognitionTimeValue = AddTabEdit("Recognition Time (secs)", "RecognitionTimeValue", &TKembaLVD::RecognitionPeriod);
    ACTimerDisconnectValue = AddTabValue("AC Timer Disconnect", "ACTimerDisconnectValue");
    ACTimerDelayValue = AddTabEdit("AC Timer Delay (min)", "ACTimerDelayValue", &TKembaLVD::ACTimerDelay);
    AnalogInputTriggerValue = AddTabValue("Analog Input Trigger", "AnalogInputTriggerValue");
    AnalogInputNumberValue = AddTabValue("Analog Input Number", "AnalogInputNumberValue");
    SlaveToLVD1Value = AddTabValue("Slave To LVD1", "SlaveToLVD1Value");
    // Hidden with its caption until UpdateDisplay finds an interface with the LVD table or an LVD
    // with a slave mode object.
    SlaveToLVD1Value->hide();
    CaptionOf(SlaveToLVD1Value)->hide();

    content->addStretch();
    content->addWidget(NewGoToParentButton(*this, LVDPanel, "Control Functions", "GoToControlFunctions",
                                           "TKembaLVDForm.GoToControlSummaryClick"),
                       0, Qt::AlignLeft);
    // Connected after the tabs and rows are made, so adding the first tabs above does not call
    // TabControl1Change on a half-built page.
    QObject::connect(TabControl1, &QTabBar::currentChanged, this, [this] {
        if (!FRebuildingTabs)
            TabControl1Change();
    });
}

// Adds the pair to FRows and to no layout. StackRows later gives it its position, and CaptionOf
// finds the caption by the value.
QLabel* TKembaLVDForm::AddTabValue(const char* caption, const char* name)
{
    QLabel* value = NewValueText(TabPanel, name, TUnknownValueTexts::Unknown(), kValueWidth);
    auto* label = new QLabel(QString::fromLatin1(caption), TabPanel);
    label->setBuddy(value);
    FRows.push_back({label, value});
    return value;
}

// Binds the edit to a member of TKembaLVD instead of to one object. The binding looks up the
// selected LVD whenever it is asked, so the same edit serves each tab without being bound again,
// and it yields null when there is no LVD.
QLineEdit* TKembaLVDForm::AddTabEdit(const char* caption, const char* name, TMibObject* TKembaLVD::*item)
{
    auto* edit = new QLineEdit(TUnknownValueTexts::Unknown(), TabPanel);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(kValueWidth);
    auto* label = new QLabel(QString::fromLatin1(caption), TabPanel);
    label->setBuddy(edit);
    FRows.push_back({label, edit});
    FEdits.Bind(edit, TEditCells::TKind::Text, [this, item]() -> TMibObject* {
        TKembaLVD* lvd = SelectedLvd();
        return lvd ? lvd->*item : nullptr;
    });
    return edit;
}

// Null for a control that is not in FRows. The callers here use the result without a test, so they
// must pass controls made by AddTabValue or AddTabEdit.
QLabel* TKembaLVDForm::CaptionOf(const QWidget* control) const
{
    for (const TRow& row : FRows)
        if (row.Control == control)
            return row.Caption;
    return nullptr;
}

void TKembaLVDForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
    SetHelpContext(LVDPanel, kHelpContext);
}

void TKembaLVDForm::SetScrollPanel()
{
    // The design layout: the fixed LVDs' rows.
    StackRows({VoltageDisconnectValue, DisconnectVoltageValue, ReconnectVoltageValue, RecognitionTimeValue,
               ACTimerDisconnectValue, ACTimerDelayValue, AnalogInputTriggerValue, AnalogInputNumberValue});
}

// Places the state's row and then the given controls from top to bottom, each with its caption.
// Controls left out are neither moved nor hidden, so the caller must hide them. Each one given
// must be in FRows, because the search result is used without a test.
void TKembaLVDForm::StackRows(const std::vector<QWidget*>& controls)
{
    int captionWidth = 0;
    for (const TRow& row : FRows)
        captionWidth = std::max(captionWidth, row.Caption->sizeHint().width());
    // The widest caption of FRows sets the column, hidden rows included, so the controls do not
    // shift when a row appears. With a widest caption of 120 they start at 8 + 120 + 8 = 136.
    const int controlLeft = kMargin + captionWidth + kMargin;
    const auto place = [&](const TRow& row, int top) {
        row.Control->move(controlLeft, top);
        row.Control->resize(row.Control->width() < kValueWidth ? kValueWidth : row.Control->width(),
                            row.Control->sizeHint().height());
        row.Caption->adjustSize();
        // Centres the caption on its control: beside a control 24 high, a caption 16 high lies 4
        // lower than the control's top.
        row.Caption->move(kMargin, top + (row.Control->height() - row.Caption->height()) / 2);
    };
    place(FRows.front(), kMargin);
    // With rows 24 high the state ends at 8 + 24 = 32, the first control lies at 32 + 7 = 39 and
    // ends at 63, and the next lies at 63 + 6 = 69.
    int bottom = kMargin + StatusText->height();
    int gap = kFirstRowGap;
    int right = controlLeft + StatusText->width();
    for (QWidget* control : controls) {
        const auto row = std::find_if(FRows.begin(), FRows.end(), [control](const TRow& r) { return r.Control == control; });
        place(*row, bottom + gap);
        // QRect's bottom() and right() name the last pixel inside the rectangle, hence the 1 added
        // to reach the edge.
        bottom = control->geometry().bottom() + 1;
        right = std::max(right, control->geometry().right() + 1);
        gap = kRowGap;
    }
    // The rows are in no layout that could report their extent, so the panel's minimum size has to
    // carry it to the layout around it.
    TabPanel->setMinimumSize(right + kMargin, bottom + kMargin);
    // The page grows with its rows.
    LVDPanel->layout()->activate();
    ScrollPanel->adjustSize();
    UpdateScrollBars();
}

// Tabs count from 0 and LVDs from 1, so the first tab gives LVD 1. Null without the device's LVDs.
TKembaLVD* TKembaLVDForm::SelectedLvd() const
{
    const TKembaLVDs* lvds = Device().LVDs;
    return lvds ? lvds->GetLvd(TabControl1->currentIndex() + 1) : nullptr;
}

// An index out of range selects the first tab. The flag holds back TabControl1Change, which would
// move the focus and call UpdateDisplay again from within itself, since UpdateDisplay also selects
// tabs.
void TKembaLVDForm::SelectTab(int index)
{
    FRebuildingTabs = true;
    TabControl1->setCurrentIndex(index >= 0 && index < TabControl1->count() ? index : 0);
    FRebuildingTabs = false;
}

// Rebuilds the tabs only when their number changes, then selects the earlier index again. Going
// from 4 tabs to 2 with the last one selected, index 3 no longer fits and the first tab is taken.
void TKembaLVDForm::SetTabCount(int count)
{
    if (TabControl1->count() == count)
        return;
    const int selected = TabControl1->currentIndex();
    FRebuildingTabs = true;
    while (TabControl1->count() > 0)
        TabControl1->removeTab(TabControl1->count() - 1);
    for (int i = 1; i <= count; ++i)
        TabControl1->addTab(TranslateFormat(QStringLiteral("LVD %d"), {i}));
    FRebuildingTabs = false;
    SelectTab(selected);
}

std::unique_ptr<TRpsFormState> TKembaLVDForm::CreateFormState() const
{
    return std::make_unique<TKembaLvdFormState>(TabControl1->currentIndex());
}

void TKembaLVDForm::ApplyFormState(const TRpsFormState& state)
{
    // A state of another form's type is ignored and the selection stays as it is.
    const auto* lvdState = dynamic_cast<const TKembaLvdFormState*>(&state);
    if (!lvdState)
        return;
    // A later tab of a table waits until the table's tabs exist.
    FPendingTab = lvdState->TabIndex < TabControl1->count() ? -1 : lvdState->TabIndex;
    // With two tabs and a stored index of 4, the first tab is selected for now and 4 stays in
    // FPendingTab. The next UpdateDisplay with a table selects it if there are at least five tabs.
    SelectTab(lvdState->TabIndex);
}

// Runs for the user's tab changes. The focus goes to the tabs and the edit is left before
// UpdateDisplay fills the shared cells from the newly selected LVD.
void TKembaLVDForm::TabControl1Change()
{
    TabControl1->setFocus();
    LeaveEditControl();
    UpdateDisplay();
}

// Resets the selected LVD's part of the page and leaves the common values alone, so the bus
// voltage can still be shown when the tab has no LVD.
void TKembaLVDForm::ShowLvdUnknown()
{
    DisplayState(StatusText, 0);
    for (QLabel* text : {VoltageDisconnectValue, ACTimerDisconnectValue, AnalogInputTriggerValue,
                         AnalogInputNumberValue, SlaveToLVD1Value})
        SetStaticText(text, TUnknownValueTexts::Unknown());
    FEdits.ShowUnknown();
}

void TKembaLVDForm::UpdateDisplay()
{
    TKemba& kemba = Device();
    const TKembaLVDs* lvds = kemba.LVDs;
    if (!kemba.Registered || !lvds) {
        for (QLabel* text : {BusVoltageValue, InhibitPeriodValue, FrontPanelControlValue})
            SetStaticText(text, TUnknownValueTexts::Unknown());
        ShowLvdUnknown();
        EnableControls();
        return;
    }
    const bool table = kemba.HasLvdTable();
    if (table) {
        // Drops absent LVDs from the end of the table, but not below two. Of six LVDs with 3, 5
        // and 6 absent, four tabs remain: the search stops at 4, and 3 keeps its tab so that tab
        // positions still match LVD numbers.
        int n = lvds->GetLvdCount();
        while (n > 2 && IntegerValueOr(lvds->GetLvd(n)->StateObject, -1) == kAbsentLvdState)
            --n;
        SetTabCount(n);
        if (FPendingTab >= 0 && FPendingTab < TabControl1->count())
            SelectTab(FPendingTab);
        // Cleared whether or not it fitted, so a stored tab is tried once against the table and
        // cannot override a later choice by the user.
        FPendingTab = -1;
        // The table's captions and rows do not depend on the selected LVD, so they are set up once
        // and not at each refresh.
        if (!FTableLayoutMade) {
            FTableLayoutMade = true;
            CaptionOf(VoltageDisconnectValue)->setText(TranslateText(QStringLiteral("Voltage Disconnect")));
            CaptionOf(SlaveToLVD1Value)->setText(TranslateText(QStringLiteral("Chained To Previous")));
            CaptionOf(AnalogInputTriggerValue)->setText(TranslateText(QStringLiteral("Smart Alarm Trigger")));
            CaptionOf(AnalogInputNumberValue)->setText(TranslateText(QStringLiteral("Smart Alarm Number")));
            StackRows({VoltageDisconnectValue, DisconnectVoltageValue, ReconnectVoltageValue, RecognitionTimeValue,
                       ACTimerDisconnectValue, ACTimerDelayValue, AnalogInputTriggerValue, AnalogInputNumberValue,
                       SlaveToLVD1Value});
            SlaveToLVD1Value->show();
            CaptionOf(SlaveToLVD1Value)->show();
        }
    } else {
        SetTabCount(2);
    }
    // Looked up only now, because SetTabCount and the pending tab above may have changed the
    // current index that SelectedLvd reads.
    TKembaLVD* lvd = SelectedLvd();
    if (!table) {
        CaptionOf(VoltageDisconnectValue)->setText(TranslateText(QStringLiteral("Enabled")));
        // Here the presence of the slave mode object, not its value, decides whether the row
        // shows. It can differ between the two LVDs, so the rows are stacked again at each update.
        const bool slave = lvd && lvd->SlaveModeEnable;
        SlaveToLVD1Value->setVisible(slave);
        CaptionOf(SlaveToLVD1Value)->setVisible(slave);
        std::vector<QWidget*> rows{VoltageDisconnectValue};
        // Puts the slave row directly below "Enabled", whereas the table's layout has it last.
        if (slave)
            rows.push_back(SlaveToLVD1Value);
        rows.insert(rows.end(), {DisconnectVoltageValue, ReconnectVoltageValue, RecognitionTimeValue,
                                 ACTimerDisconnectValue, ACTimerDelayValue, AnalogInputTriggerValue,
                                 AnalogInputNumberValue});
        StackRows(rows);
    }

    SetStaticText(BusVoltageValue, RyndoValueText(kemba.Voltages ? kemba.Voltages->BusVoltage : nullptr));
    SetStaticText(InhibitPeriodValue, RyndoValueText(lvds->InhibitPeriod));
    SetStaticText(FrontPanelControlValue, RyndoValueText(lvds->AllowFrontPanelControl));
    if (!lvd) {
        ShowLvdUnknown();
    } else {
        DisplayState(StatusText, lvd->GetProcessState());
        SetStaticText(VoltageDisconnectValue, RyndoValueText(lvd->VoltageDisconnectEnable));
        SetStaticText(ACTimerDisconnectValue, RyndoValueText(lvd->ACTimerEnable));
        // Fills the bound edits through their bindings, which look up the selected LVD again, so
        // they follow the same tab as the labels here.
        FEdits.ShowObjects();
        const auto showIfPresent = [this](QLabel* text, const TMibObject* obj) {
            if (obj)
                SetStaticText(text, RyndoValueText(obj));
        };
        // Three labels serve both kinds of interface: with the table they show chaining and the
        // smart alarm, otherwise slave mode and the analog input, in line with the captions set
        // above.
        if (table) {
            showIfPresent(SlaveToLVD1Value, lvd->ChainedToPrevious);
            showIfPresent(AnalogInputTriggerValue, lvd->SADisconnectEnable);
            showIfPresent(AnalogInputNumberValue, lvd->SADisconnectIndex);
        } else {
            showIfPresent(SlaveToLVD1Value, lvd->SlaveModeEnable);
            showIfPresent(AnalogInputTriggerValue, lvd->AIDisconnectTrigger);
            showIfPresent(AnalogInputNumberValue, lvd->AINumber);
        }
    }
    // Repeated after each refresh, as on the early return above, so the edits' enabling keeps up
    // with what is shown.
    EnableControls();
}

void TKembaLVDForm::EnableControls()
{
    FEdits.EnableByRight();
}

}  // namespace ovd
