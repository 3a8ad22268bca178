/*
 * Shows inputs, relays and alarm slots as tables whose content the grid pulls through the CellOf
 * callback. Cell answers for the header row and the title column itself and passes the rest to the
 * derived page's DataCell, while UpdateDisplay fills in the row titles once and then repaints.
 * Data rows count from 1, and the same number addresses the input, relay or alarm slot in the
 * device's element. The alarm page adds editing: the grid asks which threshold a cell edits, and
 * the edit is stored or cancelled through the form's BeginEdit, StoreEdit and EndEdit.
 */
#include "devices/abrin/pages/AbrinGridFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/DialogFocus.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/Translations.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QLineEdit>
#include <QTableWidget>

namespace ovd {
namespace {

constexpr int kInputs = 7;
constexpr int kRelays = 7;
constexpr int kAlarmSlots = 27;

// A missing object and one without a reported value both read as false, which leaves the LED off.
bool GridFlag(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() && obj->GetBooleanValue();
}

// An Led of -1 is what cells without an LED carry; the title column uses 0 for off and 1 for on.
TAlarmGridCell UnknownCell()
{
    return {.Text = TUnknownValueTexts::Unknown(), .Led = -1, .Color = std::nullopt};
}

TAlarmGridCell GridTextCell(const QString& text)
{
    return {.Text = text, .Led = -1, .Color = std::nullopt};
}

}  // namespace

TAbrinGridForm::TAbrinGridForm(QWidget* owner, TNode& node, QWidget* parentControl, const TDesign& design)
    : TAbrinForm(owner, node, parentControl), FHelp(design.Help)
{
    ContentPanel = NewContentPanel(*this, design.PanelName);
    QStringList headers;
    for (const char* header : design.Headers)
        headers << TranslateText(QString::fromLatin1(header));
    Grid = new TAlarmThresholdGrid(*this, ContentPanel, design.DesignWidths, headers, logicalDpiX());
    Table = Grid->Table;
    Table->setObjectName(QString::fromLatin1(design.TableName));
    // The callback captures this page, so the virtual calls inside Cell reach the derived page
    // once it is constructed.
    Grid->CellOf = [this](int col, int row) { return Cell(col, row); };
    Grid->SetRowCount(design.Rows);
    // RowTitle is pure virtual here and cannot be called during construction, so blank titles hold
    // the places. The header row needs none: 8 rows give 7 titles.
    for (int row = 1; row < design.Rows; ++row)
        FTitles << QString();
}

bool TAbrinGridForm::TitlesReady() const
{
    return Device->IsOnline();
}

TAlarmGridCell TAbrinGridForm::Cell(int col, int row) const
{
    // The header text is read back from the table, so its translation is kept in one place.
    if (row == 0) {
        const QTableWidgetItem* header = Table->horizontalHeaderItem(col);
        return GridTextCell(header ? header->text() : QString());
    }
    // Titles are stored from index 0, so row 1 reads entry 0. QStringList::value gives an empty
    // string for an index out of range.
    if (col == 0)
        return {.Text = FTitles.value(row - 1), .Led = LedOn(row) ? 1 : 0, .Color = std::nullopt};
    return DataCell(col, row);
}

void TAbrinGridForm::SetHelpContexts()
{
    SetHelpContext(this, FHelp);
    SetHelpContext(ContentPanel, FHelp);
    SetHelpContext(Table, FHelp);
}

void TAbrinGridForm::SetScrollPanel()
{
    // QRect's bottom() is the last row of pixels inside the table, so the height needs one more: a
    // table at y 0 that is 200 high has bottom 199.
    ContentPanel->setFixedSize(Table->x() + Grid->GridWidth(), Table->geometry().bottom() + 1);
    ScrollPanel->adjustSize();
}

void TAbrinGridForm::UpdateDisplay()
{
    // Runs until the first update at which the titles are ready, then no more. Column widths and
    // panel size follow the title texts, so the columns are fitted after the titles are set and
    // the panel is sized last.
    if (!FTitlesSet && TitlesReady()) {
        for (int row = 1; row <= FTitles.size(); ++row)
            FTitles[row - 1] = RowTitle(row);
        FTitlesSet = true;
        Grid->FitColumns();
        SetScrollPanel();
    }
    // Repainted at each update, with or without titles, since LEDs and values change independently
    // of them.
    Grid->Repaint();
}

// ---------------------------------------------------------------------------------------------------------------

TAbrinDigitalInputsForm::TAbrinDigitalInputsForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinGridForm(owner, node, parentControl,
                     {"DigitalInputPanel", "DigitalInputTable", {140, 154, 96, 103},
                      {"Digital Input", "Label", "LED Mapping", "Relay Mapping"}, kInputs + 1, 2460})
{
}

QString TAbrinDigitalInputsForm::RowTitle(int row) const
{
    return TranslateFormat(QStringLiteral("Digital Input %d"), {row});
}

bool TAbrinDigitalInputsForm::LedOn(int row) const
{
    // The LED needs a device that is online, while the text cells below need one that is
    // registered. When the device drops offline the LEDs go out and the last texts can stay.
    return Device->IsOnline() && Device->DigitalInputs && GridFlag(Device->DigitalInputs->GetInput(row).State);
}

TAlarmGridCell TAbrinDigitalInputsForm::DataCell(int col, int row) const
{
    if (!Device->Registered || !Device->DigitalInputs)
        return UnknownCell();
    const TAbrinDigitalInput& input = Device->DigitalInputs->GetInput(row);
    // Column 1 is the label and 2 the LED mapping; whatever remains, column 3, is the relay
    // mapping.
    return GridTextCell(ValueTextOf(col == 1 ? input.Label : col == 2 ? input.LedMapping : input.RelayMapping));
}

// ---------------------------------------------------------------------------------------------------------------

TAbrinRelaysForm::TAbrinRelaysForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinGridForm(owner, node, parentControl,
                     {"RelayPanel", "RelayTable", {111, 123}, {"Relay", "Active State"}, kRelays + 1, 2463})
{
}

QString TAbrinRelaysForm::RowTitle(int row) const
{
    return TranslateFormat(QStringLiteral("Relay %d"), {row});
}

bool TAbrinRelaysForm::LedOn(int row) const
{
    return Device->IsOnline() && Device->Relays && GridFlag(Device->Relays->GetRelay(row).RelayState);
}

TAlarmGridCell TAbrinRelaysForm::DataCell(int col, int row) const
{
    if (!Device->Registered || !Device->Relays)
        return UnknownCell();
    // The grid has one data column, so the column number is not looked at.
    return GridTextCell(ValueTextOf(Device->Relays->GetRelay(row).ActiveState));
}

// ---------------------------------------------------------------------------------------------------------------

TAbrinAlarmConfigurationForm::TAbrinAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinGridForm(owner, node, parentControl,
                     {"AlarmPanel", "AlarmTable", {200, 80, 80, 90},
                      {"Alarm Name", "Threshold", "LED State", "Relay Mapping"}, kAlarmSlots + 1, 2466})
{
    EditBox = Grid->EditBox;
    // The grid calls this to learn whether a cell can be edited; a null answer refuses the edit.
    Grid->EditableOf = [this](int col, int row) { return EditableThreshold(col, row); };
    Grid->Cancel = [this] {
        // CancelEdit drops an edit in progress; EndEdit follows in either case, so the grid's
        // editor is closed even when nothing was being edited.
        if (Editing())
            CancelEdit();
        EndEdit();
    };
}

bool TAbrinAlarmConfigurationForm::TitlesReady() const
{
    // RowTitle dereferences AlarmElement without a check of its own, so this condition has to
    // include it. Being online is not required, as it is on the other grid pages.
    return Device->Registered && Device->AlarmElement;
}

QString TAbrinAlarmConfigurationForm::RowTitle(int row) const
{
    return Device->AlarmElement->GetAlarmName(row);
}

bool TAbrinAlarmConfigurationForm::LedOn(int row) const
{
    // Registration is enough here, so an active alarm keeps its LED lit while the device is
    // offline.
    return Device->Registered && Device->AlarmElement && Device->AlarmElement->IsSlotActive(row);
}

TAlarmGridCell TAbrinAlarmConfigurationForm::DataCell(int col, int row) const
{
    const TAbrinAlarmState* alarm = Device->AlarmElement ? &Device->AlarmElement->GetAlarmState(row) : nullptr;
    if (col == 1) {
        // Tested before the online check, so a slot that has no threshold stays blank and does not
        // turn to the unknown text when the device goes offline.
        if (alarm && !alarm->Threshold)
            return {};
        if (!Device->IsOnline() || !alarm)
            return UnknownCell();
        TAlarmGridCell cell = GridTextCell(ValueTextOf(alarm->Threshold));
        const QString units = alarm->Threshold->GetSpec() ? alarm->Threshold->GetSpec()->GetUnitsText() : QString();
        // The translated units follow the value after a space, so a value of 54 with units V reads
        // "54 V".
        if (!units.isEmpty())
            cell.Text += QLatin1Char(' ') + TranslateText(units);
        // A threshold that cannot be edited has no edit state to show and keeps the default
        // colour.
        if (const auto* editable = dynamic_cast<const TEditableMibObject*>(alarm->Threshold))
            cell.Color = StateColorOf(*editable);
        return cell;
    }
    if (!Device->Registered || !alarm)
        return UnknownCell();
    return GridTextCell(ValueTextOf(col == 2 ? alarm->LedMapping : alarm->RelayMapping));
}

TEditableMibObject* TAbrinAlarmConfigurationForm::EditableThreshold(int col, int row) const
{
    // The range is checked before the slot is looked up: row 0 is the header and the slots run
    // from 1 to 27.
    if (col != 1 || row < 1 || row > kAlarmSlots || !Device->IsOnline() || !Device->AlarmElement)
        return nullptr;
    // The cast gives null both for a slot without a threshold and for a threshold that is
    // read-only, so the test below covers the two together.
    auto* threshold = dynamic_cast<TEditableMibObject*>(Device->AlarmElement->GetAlarmState(row).Threshold);
    // An enumerated threshold has no in-place editor.
    if (!threshold || !threshold->GetSpec() || threshold->GetSpec()->GetEnumeratedType())
        return nullptr;
    return threshold;
}

void TAbrinAlarmConfigurationForm::BeginEdit()
{
    if (TEditableMibObject* obj = Grid->NumericEditObject())
        EditMibObject(*obj);
}

void TAbrinAlarmConfigurationForm::StoreEdit()
{
    if (TEditableMibObject* obj = Grid->NumericEditObject()) {
        // The threshold's type picks the store routine: real values take one path, all other types
        // the other.
        if (obj->GetSpec()->GetSysType() == TSysType::stReal)
            StoreEditText3();
        else
            StoreEditText1();
    }
    // Called even when the grid has no object under edit, so the base's part of storing is not
    // skipped.
    TAbrinForm::StoreEdit();
}

void TAbrinAlarmConfigurationForm::EndEdit()
{
    // The grid's editor is closed before the base ends the edit.
    Grid->Closed();
    TAbrinForm::EndEdit();
}

bool TAbrinAlarmConfigurationForm::event(QEvent* e)
{
    // A page on its own hears of losing the focus as an activation change.
    const bool deactivated = e->type() == QEvent::WindowDeactivate
                             || (e->type() == QEvent::ActivationChange && !isActiveWindow());
    // Not for the warning about a refused value: the store that raised it is still running.
    if (deactivated && Grid->IsOpen() && !DialogTookFocus()) {
        // Losing the focus keeps the entry, unlike Cancel, which drops it. The store must come
        // before EndEdit, which closes the editor.
        RunGuarded("TAbrinAlarmConfigurationForm.FormDeactivate", [this] {
            if (Editing())
                StoreEdit();
            EndEdit();
        });
    }
    // The base handles the event in every case; storing the edit does not consume it.
    return TAbrinForm::event(e);
}

}  // namespace ovd
