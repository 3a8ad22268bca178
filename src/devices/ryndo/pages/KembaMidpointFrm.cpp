/*
 * Lays out a read-only page once in the constructor and refreshes it through UpdateDisplay, which
 * sets the four value texts, refills the string grid and updates the command button. Available
 * decides for all three whether the device offers the data, so they agree with each other. Grid
 * texts come from CellText, and FillTable copies them into the model and then refits the header
 * row. The command asks the user, checks again, resets the string state and refreshes the page at
 * once.
 */
#include "devices/ryndo/pages/KembaMidpointFrm.h"

#include "core/Translations.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace ovd {
namespace {

constexpr int kKembaMidpointHelp = 10008010;

// Object picks the entry's object for a column. It is null for the number column, which CellText
// answers before it would use the pointer.
struct TMidpointColumn {
    const char* Title;
    int Width;
    TMibObject* TKembaMPMStringTableEntry::*Object;
};

// The position here is the grid column. The loops run to kColumns and index this table, so a
// column added here needs kColumns raised with it.
const TMidpointColumn kMidpointColumns[] = {
    {"Num", 50, nullptr},
    {"String Name", 140, &TKembaMPMStringTableEntry::StringName},
    {"MidPoint Voltage, V", 80, &TKembaMPMStringTableEntry::MidpointVoltage},
    {"Imbalance Percent, %", 80, &TKembaMPMStringTableEntry::ImbalancePercent},
    {"String State", 140, &TKembaMPMStringTableEntry::StringState},
};

}  // namespace

TKembaBatteryMidpointForm::TKembaBatteryMidpointForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoProcessFormOf(owner, node, parentControl, "MidpointPanel")
{
    // UpdateDisplay writes no status here; the monitor's state has a value row of its own.
    StatusText()->hide();
    MPMStateValue = AddValue("MPM State", "MPMStateValue");
    TimeInStateValue = AddValue("Time in this State (min)", "TimeInStateValue");
    CurrentMPMThresholdValue = AddValue("Current MPM Threshold (%)", "CurrentMPMThresholdValue");
    ReferenceVoltageValue = AddValue("Reference Voltage (V)", "ReferenceVoltageValue");

    StringTable = new QTableView(ContentPanel());
    StringTable->setObjectName(QStringLiteral("StringTable"));
    // Row 0 of the model holds the column titles, hence one row more than there are strings. The
    // view's own headers are hidden because this row replaces them.
    FModel = new QStandardItemModel(kStringRows + 1, kColumns, StringTable);
    StringTable->setModel(FModel);
    StringTable->horizontalHeader()->hide();
    StringTable->verticalHeader()->hide();
    StringTable->setWordWrap(true);
    StringTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringTable->setSelectionMode(QAbstractItemView::NoSelection);
    StringTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringTable->setFrameShape(QFrame::NoFrame);
    // Widths scaled to the screen; the grid takes the columns and their lines.
    const double scale = logicalDpiX() / 96.0;
    // Each width is cut to whole pixels: at 96 dpi the columns add up to 490, at 120 dpi 62 + 175
    // + 100 + 100 + 175 = 612.
    int width = 0;
    for (int c = 0; c < kColumns; ++c) {
        const int w = static_cast<int>(kMidpointColumns[c].Width * scale);
        StringTable->setColumnWidth(c, w);
        width += w;
    }
    // Kept as the least height of the header row, which FitHeaderRow later compares with what the
    // titles need.
    FRowHeight = StringTable->verticalHeader()->defaultSectionSize();
    for (int r = 0; r <= kStringRows; ++r)
        StringTable->setRowHeight(r, FRowHeight);
    // Scroll bars are off, so the fixed size must hold the whole grid. With rows of 30 the height
    // is 9 * 30 + 8 + 1 + 1 = 280, where the added 10 leaves room for the lines.
    StringTable->setFixedSize(width + kColumns + 1, (kStringRows + 1) * FRowHeight + kStringRows + 1 + 1);
    FPanel.ContentLayout()->addSpacing(17);
    FPanel.ContentLayout()->addWidget(StringTable, 0, Qt::AlignLeft);
    // Creates the items and fits the header before the first refresh. It must follow the column
    // widths, since the titles wrap within them.
    FillTable();

    ClearStringFailButton = FPanel.AddButton("Clear String Fail", "ClearStringFailButton", [this] { ClearStringFail(); });
    // The page hangs below the batteries page.
    FPanel.ControlFunctionsButton->setText(QStringLiteral("Batteries"));
    FPanel.ControlFunctionsButton->setObjectName(QStringLiteral("GoToBatteries"));
}

void TKembaBatteryMidpointForm::SetHelpContexts()
{
    SetHelpContext(this, kKembaMidpointHelp);
    SetHelpContext(ContentPanel(), kKembaMidpointHelp);
}

bool TKembaBatteryMidpointForm::Available() const
{
    // Testing the pointer here lets callers use Batteries without another check once this returned
    // true.
    return Device().HasThreePhaseObjects() && Device().Batteries;
}

TCommandCheck TKembaBatteryMidpointForm::Check() const
{
    TKembaCommandInput in;
    in.Available = Available();
    // CanRunAction also fills in BaseRefusal, the reason that goes with a refusal.
    in.BaseAllowed = CanRunAction(TranslateText(QString::fromLatin1(KembaCommandAction(TKembaCommand::ClearStringFail))),
                                  in.BaseRefusal);
    in.Registered = Device().Registered;
    return KembaCommandCheck(TKembaCommand::ClearStringFail, in);
}

QString TKembaBatteryMidpointForm::CellText(int row, int column) const
{
    // The order of the tests matters: titles and the numbers 1 to 8 appear even when the device
    // offers no strings, and only the remaining cells turn to "?".
    if (row == 0)
        return TranslateText(QString::fromLatin1(kMidpointColumns[column].Title));
    if (column == 0)
        return QString::number(row);
    const TKemba& kemba = Device();
    // The grid row serves directly as the string number, starting at 1, because row 0 is the
    // header.
    const TKembaMPMStringTableEntry* entry =
        Available() && kemba.Registered ? kemba.Batteries->GetString(row) : nullptr;
    if (!entry)
        return QStringLiteral("?");
    return RyndoValueText(entry->*kMidpointColumns[column].Object);
}

void TKembaBatteryMidpointForm::FillTable()
{
    for (int r = 0; r <= kStringRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Items are made on the first pass and reused later. Text is set only when it differs,
            // so an unchanged cell causes no model change and no repaint.
            QStandardItem* item = FModel->item(r, c);
            if (!item) {
                item = new QStandardItem;
                FModel->setItem(r, c, item);
            }
            const QString text = CellText(r, c);
            if (item->text() != text)
                item->setText(text);
        }
    FitHeaderRow();
}

void TKembaBatteryMidpointForm::FitHeaderRow()
{
    // Measures each title wrapped to its column width less 4 and keeps the greatest height. The
    // rectangle's height of 10000 only leaves room for wrapping.
    int tallest = 0;
    for (int c = 0; c < kColumns; ++c)
        tallest = std::max(tallest, StringTable->fontMetrics()
                                        .boundingRect(QRect(0, 0, StringTable->columnWidth(c) - 4, 10000),
                                                      Qt::TextWordWrap, FModel->item(0, c)->text())
                                        .height());
    // With a normal height of 30 and a tallest title of 34, the row becomes 39 and the table grows
    // by 9; the next call finds no difference and returns. A negative difference shrinks both
    // again when the titles get shorter.
    const int wanted = std::max(FRowHeight, tallest + 5);
    const int grow = wanted - StringTable->rowHeight(0);
    if (grow == 0)
        return;
    StringTable->setRowHeight(0, wanted);
    StringTable->setFixedHeight(StringTable->height() + grow);
    if (ScrollPanel)
        ScrollPanel->adjustSize();
}

void TKembaBatteryMidpointForm::ClearStringFail()
{
    if (!ConfirmControlAction(TranslateText(QString::fromLatin1(KembaCommandQuestion(TKembaCommand::ClearStringFail)))))
        return;
    // The device may have changed while the user was asked.
    if (!Check().Allowed)
        return;
    Device().Batteries->ResetStringState();
    UpdateDisplay();
}

void TKembaBatteryMidpointForm::UpdateDisplay()
{
    TKemba& kemba = Device();
    const bool available = Available();
    // The hint is cleared as well as set, so it disappears once the device turns out to support
    // the monitor.
    ContentPanel()->setToolTip(
        available ? QString()
                  : TranslateFormat(QStringLiteral("This version of %s does not support midpoint monitoring."),
                                    {QStringLiteral("Kemba")}));
    if (available && kemba.Registered) {
        const TKembaBatteries& batteries = *kemba.Batteries;
        ShowValue(MPMStateValue, batteries.MPMState);
        ShowValue(TimeInStateValue, batteries.TimeInThisState);
        ShowValue(CurrentMPMThresholdValue, batteries.CurrentMPMThreshold);
        ShowValue(ReferenceVoltageValue, batteries.ReferenceVoltage);
    } else {
        FPanel.Values.ShowUnknown(*this);
    }
    // Runs for an unavailable or unregistered device too, so that old readings in the grid give
    // way to "?".
    FillTable();
    ShowCommandCheck(ClearStringFailButton, Check());
}

}  // namespace ovd
