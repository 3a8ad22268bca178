/*
 * Keeps the modem callback settings and presents the controller's alarm table as one tick box per
 * alarm. The table is polled only until its first reading: ConfigAvailable turns the codes in the
 * cells into ticks, then releases the cells, and from there on the boxes hold the selection.
 * CheckTickLimit keeps the ticks within the table's size as the user edits, and
 * CreateSetAlarmTableCommand turns them back into cells for writing. GetTableSize therefore
 * governs reading, editing and writing alike.
 */
#include "devices/lisko/LiskoCallBack.h"

#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/lisko/LiskoAlarmState.h"
#include "devices/lisko/LiskoCommands.h"
#include "mib/DisplayName.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

const QString kTableCellName = QStringLiteral("cae-Alarm");
const QString kDefaultParametersName = QStringLiteral("cd-Default-Modem-Callback-Parameters");
// The alarms that can make the controller call, in the order of their tick boxes.
constexpr std::array<int, TLiskoCallBack::kAlarmCheckCount> kCallbackAlarmCodes{3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                                                 12, 14, 15, 17, 21, 22, 23, 24};

// Two different values count as enabled, so a plain test for 1 or for non-zero would give another
// answer.
bool CallbackEnabledValue(std::int32_t value)
{
    return value == 1 || value == 2;
}

}  // namespace

TLiskoCallBack::~TLiskoCallBack()
{
    Destroying = true;
    TLiskoCallBack::DestroyMibObjects();
}

bool TLiskoCallBack::IsEnabled() const
{
    // Goes by the polled value, so an edit that has not been written does not change the answer.
    return EnableObject && EnableObject->GetValueIsSet() && CallbackEnabledValue(EnableObject->GetPolledIntegerValue());
}

QString TLiskoCallBack::GetProcessName() const
{
    return TranslateText(QStringLiteral("Active Alarm Callback"));
}

// One list for both registering and unregistering, so the two cannot drift apart. Enable is not in
// it, because the base class handles the enable object.
std::array<TEditableMibObject*, 6> TLiskoCallBack::Settings() const
{
    return {RetryInterval.get(), PhoneNumber.get(), RetryCount.get(), NumberOfAttempts.get(), AttemptInterval.get(),
            WaitForCarrierTimeout.get()};
}

void TLiskoCallBack::RegisterEnableObject()
{
    if (EnableRegistered)
        return;
    // These registrations belong to this override, so the guard above is what keeps a repeated
    // call from adding them twice.
    for (TEditableMibObject* setting : Settings())
        RegisterPolledObject(kPollConfig1, setting);
    TLiskoControlElement::RegisterEnableObject();
}

void TLiskoCallBack::UnregisterEnableObject()
{
    if (!EnableRegistered)
        return;
    for (TEditableMibObject* setting : Settings())
        UnregisterPolledObject(kPollConfig1, setting);
    TLiskoControlElement::UnregisterEnableObject();
}

int TLiskoCallBack::GetTableSize() const
{
    // A missing or unread count gives 0, which means no cells are created and no tick is accepted.
    return NumOfAlarmEntries && NumOfAlarmEntries->GetValueIsSet() ? NumOfAlarmEntries->GetIntegerValue() : 0;
}

void TLiskoCallBack::MibSpecAvailable()
{
    Enable = NewEditableObject(QStringLiteral("ccb-Modem-CallBack"));
    EnableObject = Enable.get();
    DefaultParameters = NewConfigObject(kDefaultParametersName);
    NumOfAlarmEntries = NewConfigObject(QStringLiteral("ccb-Num-Of-Alarm-Entries"));
    RetryInterval = NewEditableObject(QStringLiteral("ccb-Retry-Interval"));
    PhoneNumber = NewEditableObject(QStringLiteral("ccb-Phone-Number"));
    RetryCount = NewEditableObject(QStringLiteral("ccb-Retry-Count"));
    NumberOfAttempts = NewEditableObject(QStringLiteral("ccb-Number-Of-Attempts"));
    AttemptInterval = NewEditableObject(QStringLiteral("ccb-Attempt-Interval"));
    WaitForCarrierTimeout = NewEditableObject(QStringLiteral("ccb-Wait-For-Carrier-Timeout"));
    if (Device.GetInterfaceSpec()) {
        // The loop length comes from NumOfAlarmEntries, so that object has to be created before
        // this point. Table rows count from 1.
        for (int i = 1; i <= GetTableSize(); ++i) {
            TableCells.emplace_back(CreateConfigTableObject(kTableCellName, {i}, 1));
            RegisterPolledObject(kPollConfig1, TableCells.back().get());
        }
        TableRegistered = true;
        for (size_t i = 0; i < AlarmChecks.size(); ++i) {
            // Box order follows the code list, which has gaps: the tenth box stands for code 12
            // and the eleventh for code 14.
            const int code = kCallbackAlarmCodes.at(i);
            auto box = std::make_unique<TLiskoPoxyCallbackTableItemMibObject>(
                MakeDisplayName(QLatin1String(LiskoAlarmKind(code).Name), false), code);
            box->SetRps(&Rps);
            box->SetRpsId(Rps.RpsId);
            box->SetBooleanValue(false);
            box->SetEntryCheck([this](TLiskoPoxyCallbackTableItemMibObject& b) { CheckTickLimit(b); });
            AlarmChecks.at(i) = std::move(box);
        }
    }
    ObjectsCreated = true;
    TLiskoControlElement::MibSpecAvailable();
}

TLiskoPoxyCallbackTableItemMibObject* TLiskoCallBack::GetAlarmCheckObject(int index) const
{
    // The index counts from 1, and one outside the range gives null instead of an exception.
    return index >= 1 && index <= kAlarmCheckCount ? AlarmChecks.at(static_cast<size_t>(index - 1)).get() : nullptr;
}

void TLiskoCallBack::ConfigAvailable()
{
    TLiskoControlElement::ConfigAvailable();
    // Runs once per binding. Applying the table again at a later configuration poll would
    // overwrite ticks the user has changed but not yet written.
    if (AlarmTableRead || !TableRegistered)
        return;
    for (const std::unique_ptr<TMibObject>& cell : TableCells) {
        if (!cell || !cell->GetValueIsSet())
            continue;
        for (const std::unique_ptr<TLiskoPoxyCallbackTableItemMibObject>& box : AlarmChecks) {
            // A code that has no box is passed over, and a code listed twice just ticks the same
            // box again.
            if (box && box->AlarmCode == cell->GetIntegerValue()) {
                box->SetBooleanValue(true);
                box->PolledValueChanged();
            }
        }
    }
    ReleaseTableCells();
    AlarmTableRead = true;
}

void TLiskoCallBack::ReleaseTableCells()
{
    if (TableRegistered) {
        // Unregistered before the cells are cleared, because polling was given plain pointers to
        // them.
        for (const std::unique_ptr<TMibObject>& cell : TableCells)
            UnregisterPolledObject(kPollConfig1, cell.get());
        TableRegistered = false;
    }
    TableCells.clear();
}

void TLiskoCallBack::CheckTickLimit(TLiskoPoxyCallbackTableItemMibObject& box)
{
    // Removing a tick cannot exceed the limit, so it passes at once; the reset further down
    // depends on this.
    if (!box.GetBooleanValue())
        return;
    int ticks = 0;
    for (const std::unique_ptr<TLiskoPoxyCallbackTableItemMibObject>& check : AlarmChecks) {
        if (check && check->GetBooleanValue())
            ++ticks;
    }
    // The box being checked already counts among the ticks. With a table of 8, the eighth tick
    // passes, while the ninth gives 9, is taken back and raises the error.
    const int limit = GetTableSize();
    if (ticks <= limit)
        return;
    // Back to unticked (pending where the device has it ticked), which this check lets through.
    box.SetNewIntegerValue(0);
    throw EMibObjectValueError(
        TranslateFormat(QStringLiteral("The controller calls back on at most %d alarms."), {limit}));
}

// Builds the whole table and not just the changes, with the ticked codes packed from row 1 in box
// order. With 4 rows and ticks for 3, 7 and 21, rows 1 to 3 take those codes and row 4 keeps its
// default. Returns null when a cell cannot be created.
std::unique_ptr<TOvdCommand> TLiskoCallBack::CreateSetAlarmTableCommand()
{
    const int size = GetTableSize();
    std::vector<std::unique_ptr<TMibObject>> cells;
    TMibObjectList list;
    for (int i = 1; i <= size; ++i) {
        cells.push_back(NewDefaultTableObject(kTableCellName, {i}));
        if (!cells.back())
            return nullptr;
        list.Add(cells.back().get());
    }
    size_t filled = 0;
    for (const std::unique_ptr<TLiskoPoxyCallbackTableItemMibObject>& box : AlarmChecks) {
        // The bound on filled leaves out ticks beyond the table's size, which can occur if no
        // count is available.
        if (filled < cells.size() && box && box->GetBooleanValue())
            cells.at(filled++)->SetIntegerValue(box->AlarmCode);
    }
    return std::make_unique<TCLiskoSetObjects>(list);
}

void TLiskoCallBack::SetDefaultCallbackParameters()
{
    if (!DefaultParameters)
        return;
    SettingDefaults = true;
    DefaultsHandle = QueueLiskoDefaultWrite(Rps, *NewDefaultObject(kDefaultParametersName), FDefaultsLife.Watch(),
                                            [this] { DefaultsEnded(); });
}

void TLiskoCallBack::DefaultsEnded()
{
    // Cleared before the notification, so that observers reading the flag in response find the
    // write ended.
    SettingDefaults = false;
    Rps.NotifyValuesChanged();
}

void TLiskoCallBack::PollingDisabled()
{
    // Polling can stop while the write is still queued, and the flag must not stay set until the
    // next binding.
    SettingDefaults = false;
    TLiskoControlElement::PollingDisabled();
}

void TLiskoCallBack::DestroyMibObjects()
{
    TLiskoControlElement::DestroyMibObjects();
    for (std::unique_ptr<TLiskoPoxyCallbackTableItemMibObject>& box : AlarmChecks)
        box.reset();
    for (std::unique_ptr<TEditableMibObject>* setting :
         {&RetryInterval, &PhoneNumber, &RetryCount, &NumberOfAttempts, &AttemptInterval, &WaitForCarrierTimeout, &Enable})
        setting->reset();
    EnableObject = nullptr;
    DefaultParameters.reset();
    NumOfAlarmEntries.reset();
    // While the element itself is being destroyed the cells are only freed; on a rebinding they
    // are taken out of polling first.
    if (!Destroying)
        ReleaseTableCells();
    else
        TableCells.clear();
    AlarmTableRead = false;
    ObjectsCreated = false;
}

}  // namespace ovd
