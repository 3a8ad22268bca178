/*
 * Shows the alarms in a grid that asks this page for each cell's content, so the page keeps no
 * copy of the alarm data. Cell supplies text, lamp and colour, EditableThreshold says which cells
 * can be edited, and UpdateDisplay repaints the grid and refreshes the reset button.
 * SetScrollPanel lays the page out again after a resize and after the first display, when the
 * alarm names settle the column widths.
 */
#include "devices/lisko/pages/LiskoAlarmConfigurationFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/Translations.h"
#include "devices/lisko/LiskoAlarmResetElement.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

namespace ovd {
namespace {

constexpr int kAlarmGridHelp = 3466;
constexpr int kAlarmGridMargin = 8;
// Below this height (at 96 pixels per inch) the page keeps its designed height and scrolls.
constexpr int kLeastPanelHeight = 114;

QString YesNo(bool yes)
{
    return TranslateText(QString::fromLatin1(yes ? "Yes" : "No"));
}

}  // namespace

// In the order of the headers in the constructor and of the column numbers in Cell; a change to
// one needs the same change in the others.
const std::vector<int> TLiskoAlarmConfigurationForm::kDesignWidths = {200, 82, 53, 70, 65};

TLiskoAlarmConfigurationForm::TLiskoAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAlarmThresholdPageOf(owner, node, parentControl)
{
    ContentPanel = NewContentPanel(*this, "AlarmPanel");
    QStringList headers;
    for (const char* header : {"Alarm Name", "Threshold", "Fitted", "Urgency", "Latched"})
        headers << TranslateText(QString::fromLatin1(header));
    NewGrid(ContentPanel, kDesignWidths, headers);
    // AlarmTable and EditBox are shortcuts to the grid's own widgets.
    AlarmTable = Grid->Table;
    EditBox = Grid->EditBox;
    Grid->SetRowCount(kRows);
    // The grid calls back for content and editability, so both follow the device's state at the
    // time of the call.
    Grid->CellOf = [this](int col, int row) { return Cell(col, row); };
    Grid->EditableOf = [this](int col, int row) { return EditableThreshold(col, row); };
    AlarmTable->move(kAlarmGridMargin, kAlarmGridMargin);
    // Taken after the rows are set and before SetScrollPanel first shrinks the table: it stands
    // for the full grid in all later layout.
    FDesignedGrid = AlarmTable->size();

    ResetButton = new QPushButton(TranslateText(QStringLiteral("&Reset Alarms")), ContentPanel);
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    ResetButton->setEnabled(false);
    ResetButton->adjustSize();
    connect(ResetButton, &QPushButton::clicked, this,
            [this] { RunGuarded("TLiskoAlarmConfigurationForm.ResetButtonClick", [this] { ResetButtonClick(); }); });
    // The button with a margin above and below it: a button 24 high takes 24 + 2 * 8 = 40.
    FButtonsHeight = ResetButton->height() + 2 * kAlarmGridMargin;
}

TAlarmGridCell TLiskoAlarmConfigurationForm::Cell(int col, int row) const
{
    if (row == 0) {
        const QTableWidgetItem* header = AlarmTable->horizontalHeaderItem(col);
        return {.Text = header ? header->text() : QString()};
    }
    // Row 0 is the header, so the row number is also the alarm's number. Rows past the last alarm,
    // or a device without alarms, give blank cells.
    const TLiskoAlarmState* alarm = Device->Alarms && row <= kLiskoAlarmCount ? &Device->Alarms->GetAlarmState(row) : nullptr;
    if (!alarm)
        return {};
    const bool registered = Device->Registered;
    switch (col) {
    case 0:
        // Names stay blank until the first UpdateDisplay. The lamp needs a registered device and
        // an alarm that is both fitted and active.
        return {.Text = FNamesSet ? alarm->GetDisplayName() : QString(),
                .Led = registered && alarm->IsFitted() && alarm->IsActive() ? 1 : 0};
    case 1: {
        const TEditableMibObject* threshold = alarm->ThresholdObject.get();
        // An alarm without a threshold stays blank even when the device is not registered; the
        // unknown text is for thresholds that exist but cannot be told.
        if (!threshold)
            return {};
        if (!registered)
            return {.Text = TUnknownValueTexts::Unknown()};
        TAlarmGridCell cell{.Text = threshold->GetValueAsString(), .Color = StateColorOf(*threshold)};
        const QString units = threshold->GetSpec() ? threshold->GetSpec()->GetUnitsText() : QString();
        // A threshold not read yet reads "?" alone.
        const bool known = threshold->GetValueIsSet() || threshold->GetState() != TEditableItemState::pcsNormal;
        // A state other than normal also earns the units, even if no value has been read from the
        // device.
        if (known && !units.isEmpty())
            cell.Text += QLatin1Char(' ') + units;
        return cell;
    }
    case 2:
        return {.Text = registered ? YesNo(alarm->IsFitted()) : TUnknownValueTexts::Unknown()};
    default:
        if (!registered)
            return {.Text = TUnknownValueTexts::Unknown()};
        // Urgency and latching are left blank for an alarm that is not fitted, where the Fitted
        // column already says "No".
        if (!alarm->IsFitted())
            return {};
        if (col == 3)
            return {.Text = TranslateText(QString::fromLatin1(alarm->IsUrgent() ? "Urgent" : "Non-Urgent"))};
        return {.Text = YesNo(alarm->IsLatched())};
    }
}

TEditableMibObject* TLiskoAlarmConfigurationForm::EditableThreshold(int col, int row) const
{
    if (col != 1 || row < 1 || row > kLiskoAlarmCount || !Device->Alarms)
        return nullptr;
    TEditableMibObject* threshold = Device->Alarms->GetAlarmState(row).ThresholdObject.get();
    // A threshold without a specification, or with an enumerated type, is shown but not edited in
    // place.
    if (!threshold || !threshold->GetSpec() || threshold->GetSpec()->GetEnumeratedType())
        return nullptr;
    return threshold;
}

TCommandCheck TLiskoAlarmConfigurationForm::ResetCheck() const
{
    const auto hint = [](const char* text) { return TranslateText(QString::fromLatin1(text)); };
    // The first test that applies decides the hint, so being offline hides the other reasons. A
    // missing reset element falls through to the last refusal.
    if (!Device->IsOnline())
        return {false, hint("Cannot reset latched alarms until comms are established.")};
    const TLiskoAlarmResetElement* reset = Device->AlarmReset.get();
    if (reset && reset->IsResetting())
        return {false, hint("Cannot reset alarms because the latched alarms are being reset.")};
    if (reset && reset->HasActiveLatchedAlarms())
        return {true, hint("Reset latched alarms.")};
    return {false, hint("There are no latched alarms currently active.")};
}

void TLiskoAlarmConfigurationForm::ResetButtonClick()
{
    LeaveEditControl();
    if (!ConfirmControlAction(TranslateText(QStringLiteral("Reset all latched alarms"))))
        return;
    // Checked again because the device may have gone offline, or the alarms cleared, while the
    // confirmation was open.
    if (ResetCheck().Allowed && Device->AlarmReset)
        Device->AlarmReset->ResetLatchedAlarms();
}

void TLiskoAlarmConfigurationForm::UpdateDisplay()
{
    if (!FNamesSet) {
        // Set before the columns are fitted, since Cell returns no names until then and the widths
        // would be measured without them.
        FNamesSet = true;
        Grid->FitColumns();
        // Translated names may widen the grid: the designed sizes follow.
        FDesignedGrid = AlarmTable->size();
        SetScrollPanel();
    }
    Grid->Repaint();
    ShowCommandCheck(ResetButton, ResetCheck());
}

void TLiskoAlarmConfigurationForm::SetScrollPanel()
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int dpi = logicalDpiX();
    const QSize parent = parentWidget() ? parentWidget()->size() : size();
    const int designedHeight = kAlarmGridMargin + FDesignedGrid.height() + FButtonsHeight;
    const int gridRight = kAlarmGridMargin + FDesignedGrid.width();
    int height = parent.height();
    // The designed height is kept when the parent is too low, taller than the whole page, or too
    // narrow for the grid and a scroll bar. The least height grows with the resolution: 114 at 96
    // dpi, 142 at 120 dpi.
    if (height < kLeastPanelHeight * dpi / 96 || height > designedHeight || parent.width() < gridRight + scrollBar)
        height = designedHeight;
    // With a full grid of 600 and 40 for the button, the designed height is 648. A parent 400 high
    // leaves the grid 352 and a scroll bar; one 700 high falls back to 648 and shows every row.
    const int gridHeight = std::max(0, height - kAlarmGridMargin - FButtonsHeight);
    const bool allRows = gridHeight >= FDesignedGrid.height();
    // The scroll bar takes its width beside the columns, never over them.
    const int gridWidth = FDesignedGrid.width() + (allRows ? 0 : scrollBar);
    AlarmTable->setVerticalScrollBarPolicy(allRows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    AlarmTable->setFixedSize(gridWidth, gridHeight);
    ResetButton->move(kAlarmGridMargin, height - ResetButton->height() - kAlarmGridMargin);
    // The scroll bar's width is reserved whether or not the bar shows, so the panel's width does
    // not jump when it appears.
    ContentPanel->setFixedSize(gridRight + scrollBar + kAlarmGridMargin, height);
    ScrollPanel->adjustSize();
}

void TLiskoAlarmConfigurationForm::resizeEvent(QResizeEvent* e)
{
    TLiskoForm::resizeEvent(e);
    SetScrollPanel();
}

void TLiskoAlarmConfigurationForm::SetHelpContexts()
{
    SetHelpContext(this, kAlarmGridHelp);
    SetHelpContext(ContentPanel, kAlarmGridHelp);
    SetHelpContext(AlarmTable, kAlarmGridHelp);
}

}  // namespace ovd
