/*
 * Shows one alarm table of a Belko as a grid and lets its thresholds be edited in place. The grid
 * asks the page for its contents through two callbacks: Cell gives the text, LED and colour of a
 * cell, and EditableThreshold the object it edits, if any. Both count the header as row 0, so
 * alarm n of the table stands in row n + 1 when n counts from zero. UpdateDisplay sizes the grid
 * to the table, and losing the window's focus stores an open edit. SetBelkoSummaryPages at the end
 * attaches these and two other pages to the device's tree nodes.
 */
#include "devices/belko/pages/BelkoAlarmConfigurationFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/DialogFocus.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/Translations.h"
#include "devices/belko/BelkoAlarmElement.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoControlSummaryFrm.h"
#include "devices/belko/pages/BelkoIdentityFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QLineEdit>
#include <QTableWidget>

namespace ovd {
namespace {

constexpr int kHelp = 2466;
constexpr int kGridMargin = 8;

QString NotAvailable()
{
    return TranslateText(QStringLiteral("N/A"));
}

bool IsTrue(const TMibObject* obj)
{
    // A missing or unread object counts as false, so an alarm is not lit before its value is
    // known.
    return obj && obj->GetValueIsSet() && obj->GetBooleanValue();
}

}  // namespace

// One width per column, in the order of the headers set in the constructor; the two lists must
// stay the same length.
const std::vector<int> TBelkoAlarmConfigurationForm::kDesignWidths = {150, 90, 100, 100, 100};

TBelkoAlarmConfigurationForm::TBelkoAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl,
                                                           TBelkoAlarmTable table)
    : TAlarmThresholdPageOf(owner, node, parentControl), Table(table)
{
    AlarmPanel = NewContentPanel(*this, "AlarmPanel");
    QStringList headers;
    for (const char* header : {"Alarm Name", "Threshold", "LED State", "Relay Mapping", "Relay Mapping 2"})
        headers << TranslateText(QString::fromLatin1(header));
    NewGrid(AlarmPanel, kDesignWidths, headers);
    AlarmTable = Grid->Table;
    EditBox = Grid->EditBox;
    AlarmTable->move(kGridMargin, kGridMargin);
    // The callbacks are set once the grid exists, and they capture this page, so they must not be
    // called after it is gone.
    Grid->CellOf = [this](int col, int row) { return Cell(col, row); };
    Grid->EditableOf = [this](int col, int row) { return EditableThreshold(col, row); };
}

int TBelkoAlarmConfigurationForm::GetAlarmCount() const
{
    return Device->AlarmElement ? Device->AlarmElement->GetTableCount(Table) : 0;
}

TBelkoAlarmState& TBelkoAlarmConfigurationForm::GetAlarmState(int index) const
{
    // Needs an alarm element, which is not tested here. Callers first hold the index against
    // GetAlarmCount, which is 0 without one.
    return Device->AlarmElement->GetTableState(Table, index);
}

TAlarmGridCell TBelkoAlarmConfigurationForm::Cell(int col, int row) const
{
    if (row == 0) {
        const QTableWidgetItem* header = AlarmTable->horizontalHeaderItem(col);
        return {.Text = header ? header->text() : QString()};
    }
    // Before registration the first column has an unlit LED (0) and the others have none (-1).
    if (!Device->Registered)
        return {.Text = TUnknownValueTexts::Unknown(), .Led = col == 0 ? 0 : -1};
    // Also covers a device without an alarm element: the count is then 0, every row below the
    // header stops here, and the dereferences that follow are not reached.
    if (row > GetAlarmCount())
        return {};
    const TBelkoAlarmState& alarm = GetAlarmState(row - 1);
    const TBelkoAlarmCollection& tables = *Device->AlarmElement->Collection;
    const bool present = tables.IsPresent(Table);
    switch (col) {
    case 0:
        return {.Text = alarm.Name(), .Led = IsTrue(alarm.Active) ? 1 : 0};
    case 1: {
        const TMibObject* threshold = tables.GetThreshold(Table, row - 1);
        // An alarm without a threshold leaves the cell empty, even for an absent slave; "N/A" is
        // for a threshold that exists on a slave that does not.
        if (!threshold)
            return {};
        if (!present)
            return {.Text = NotAvailable()};
        TAlarmGridCell cell{.Text = ValueTextOf(threshold)};
        const QString units = threshold->GetSpec() ? threshold->GetSpec()->GetUnitsText() : QString();
        if (!units.isEmpty())
            cell.Text += QLatin1Char(' ') + TranslateText(units);
        // The colour follows the edit state, so it applies to editable objects only.
        if (const auto* editable = dynamic_cast<const TEditableMibObject*>(threshold))
            cell.Color = StateColorOf(*editable);
        return cell;
    }
    default: {
        if (!present)
            return {.Text = NotAvailable()};
        // Columns 2, 3 and 4 are the LED state and the two relay mappings, matching the header
        // order.
        const TMibObject* mapping = col == 2 ? alarm.LedMapping : col == 3 ? alarm.RelayMapping : alarm.RelayMapping2;
        return {.Text = ValueTextOf(mapping)};
    }
    }
}

TEditableMibObject* TBelkoAlarmConfigurationForm::EditableThreshold(int col, int row) const
{
    // The same row limits as in Cell. They have to come first, because the next line dereferences
    // the alarm element.
    if (col != 1 || row < 1 || !Device->Registered || row > GetAlarmCount())
        return nullptr;
    const TBelkoAlarmCollection& tables = *Device->AlarmElement->Collection;
    // An absent slave's threshold reads "N/A": there is nothing to edit.
    auto* threshold = dynamic_cast<TEditableMibObject*>(tables.GetThreshold(Table, row - 1));
    // An enumerated value is refused too: the grid's edit box takes typed text, not a choice. A
    // threshold without a spec cannot be classified and is left alone.
    if (!threshold || !tables.IsPresent(Table) || !threshold->GetSpec() || threshold->GetSpec()->GetEnumeratedType())
        return nullptr;
    return threshold;
}

void TBelkoAlarmConfigurationForm::SetHelpContexts()
{
    SetHelpContext(this, kHelp);
    SetHelpContext(AlarmPanel, kHelp);
    SetHelpContext(AlarmTable, kHelp);
}

void TBelkoAlarmConfigurationForm::SetScrollPanel()
{
    const QRect grid = AlarmTable->geometry();
    AlarmPanel->setFixedSize(2 * Grid->GridWidth(), grid.bottom() + 1);
    ScrollPanel->adjustSize();
}

void TBelkoAlarmConfigurationForm::UpdateDisplay()
{
    // The extra 1 is the header row: 12 alarms make 13 rows. Columns and panel are fitted again
    // only when the count changes, while the repaint below runs on every update.
    if (Device->Registered && Grid->RowCount() != GetAlarmCount() + 1) {
        Grid->SetRowCount(GetAlarmCount() + 1);
        Grid->FitColumns();
        SetScrollPanel();
    }
    Grid->Repaint();
}

bool TBelkoAlarmConfigurationForm::event(QEvent* e)
{
    // The window that lost the focus tells its child widgets by WindowDeactivate; a page on its own
    // hears of it as an activation change.
    const bool deactivated = e->type() == QEvent::WindowDeactivate
                             || (e->type() == QEvent::ActivationChange && !isActiveWindow());
    // Not for the warning about a refused value: the store that raised it is still running.
    if (deactivated && Grid->IsOpen() && !DialogTookFocus()) {
        RunGuarded("TBelkoAlarmConfigurationForm.FormDeactivate", [this] {
            // The value is stored before the editor closes, as closing first would leave nothing
            // to store. An editor that is open without an edit under way is just closed.
            if (Editing())
                StoreEdit();
            EndEdit();
        });
    }
    return TBelkoForm::event(e);
}

void SetBelkoSummaryPages(TNode& root)
{
    const auto give = [](TNode* node, TPageFormClass page) {
        // The cast gives null for a missing node as well as for one of another type, so the
        // results of FindChild can be passed in untested.
        if (auto* pageNode = dynamic_cast<TRpsNode*>(node); pageNode && !pageNode->PageFormClass)
            pageNode->PageFormClass = std::move(page);
    };
    give(root.FindChild(QStringLiteral("System Identification")), PageFormClassOf<TBelkoIdentityForm>());
    give(root.FindChild(QStringLiteral("Control Processes")), PageFormClassOf<TBelkoControlSummaryForm>());
    TNode* alarms = root.FindChild(QStringLiteral("System Alarm Configuration"));
    // The master and slave pages are looked up below this node, so without it there is nothing
    // more to give.
    if (!alarms)
        return;
    give(alarms, PageFormClassOf<TBelkoSystemAlarmConfigurationForm>());
    give(alarms->FindChild(QStringLiteral("Master Alarm Configuration")),
         PageFormClassOf<TBelkoMasterAlarmConfigurationForm>());
    give(alarms->FindChild(QStringLiteral("Slave 1 Alarm Configuration")),
         PageFormClassOf<TBelkoSlave1AlarmConfigurationForm>());
    give(alarms->FindChild(QStringLiteral("Slave 2 Alarm Configuration")),
         PageFormClassOf<TBelkoSlave2AlarmConfigurationForm>());
    give(alarms->FindChild(QStringLiteral("Slave 3 Alarm Configuration")),
         PageFormClassOf<TBelkoSlave3AlarmConfigurationForm>());
}

}  // namespace ovd
