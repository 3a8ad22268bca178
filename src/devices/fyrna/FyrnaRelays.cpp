/*
 * Works out which of the 14 relays an operator may switch, polls the values of those, and queues
 * the configuration write that switches one. MibSpecAvailable binds a user for each controller
 * function the interface offers, and then the relays. Each configuration group 2 event runs
 * UpdateRelays, which rebuilds the controllable list from the relays marked free, less those that
 * a user in use drives. A relay's state and action texts combine its polled value with its
 * configured active state. Toggle queues a command whose callbacks keep Busy and AwaitingStart in
 * step with its progress.
 */
#include "devices/fyrna/FyrnaRelays.h"

#include "core/Translations.h"
#include "devices/framework/Rps.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "polling/OvdCommands.h"

#include <array>

namespace ovd {
namespace {

// A relay user's status that puts its function in use; a relay type that drives a relay.
constexpr int kUserInUse = 20;
constexpr int kDrivesRelay = 306;
// A relay free for manual control.
constexpr int kRelayFree = 20;
// Relay values and the active state that stands for energised.
constexpr int kRelayActive = 150;
constexpr int kRelayIndeterminate = 152;
constexpr int kEnergised = 100;
constexpr int kDeEnergised = 101;

// The names of one function's objects. A null Status makes a user that always counts as in use, so
// its relay type and number alone decide whether it takes a relay.
struct TUserRow {
    const char* Status;
    const char* Type;
    const char* Number;
};

const std::array<TUserRow, 3> kLeadingUsers{{
    {.Status = nullptr, .Type = "crm-Fyrna-OK-Relay-Type", .Number = "crm-Fyrna-OK-Relay-Number"},
    {.Status = nullptr, .Type = "crm-LVD-Connect-Relay-Type", .Number = "crm-LVD-Connect-Relay-Number"},
    {.Status = nullptr, .Type = "crm-LVD-Disconnect-Relay-Type", .Number = "crm-LVD-Disconnect-Relay-Number"},
}};
const TUserRow kModemPowerUser{.Status = nullptr, .Type = "crm-Modem-Power-Relay-Type",
                               .Number = "crm-Modem-Power-Relay-Number"};
const TUserRow kSystemAlarmUser{.Status = "csa-Status", .Type = "csa-Output-Relay-Type",
                                .Number = "csa-Output-Relay-Number"};
const std::array<TUserRow, 4> kTrailingUsers{{
    {.Status = "cuarect-Urgent-Alarm", .Type = "cuarect-Output-Relay-Type", .Number = "cuarect-Output-Relay-Number"},
    {.Status = "cnarect-Non-Urgent-Alarm", .Type = "cnarect-Output-Relay-Type",
     .Number = "cnarect-Output-Relay-Number"},
    {.Status = "csua-Urgent-Alarm", .Type = "csua-Urgent-Summary-Alarm-Relay-Type",
     .Number = "csua-Urgent-Summary-Alarm-Relay-Number"},
    {.Status = "csna-Non-Urgent-Alarm", .Type = "csna-Non-Urgent-Summary-Alarm-Relay-Type",
     .Number = "csna-Non-Urgent-Summary-Alarm-Relay-Number"},
}};
// Compared for equality with the device's release, so the modem power user is bound for release 2
// alone.
constexpr int kReleaseWithModemPower = 2;

// Older interfaces lack some of the functions; those make no user.
bool Has(const IFyrnaDevice& device, const char* name)
{
    // The name may be a scalar or a table column, so both are tried; without a configuration
    // interface nothing is found.
    const TIMibSpec* spec = device.GetConfigMibSpec();
    const QString text = QString::fromLatin1(name);
    return spec && (spec->HasMibComponent(text) || spec->HasMibTableColumn(text));
}

bool HasUser(const IFyrnaDevice& device, const TUserRow& row)
{
    // Each name the row gives must exist, so no user is made with only part of its objects. A null
    // status is not looked up.
    return Has(device, row.Type) && Has(device, row.Number) && (!row.Status || Has(device, row.Status));
}

}  // namespace

// ---- TRelayUser ----

TRelayUser::TRelayUser(const char* statusName, IFyrnaDevice& device, const char* typeName, const char* numberName)
    : TFyrnaElement(device)
{
    // Without a name Status stays null, which IsInUse takes as in use.
    if (statusName)
        Status = CreateConfigObject(QString::fromLatin1(statusName));
    RelayType = CreateConfigObject(QString::fromLatin1(typeName));
    RelayNumber = CreateConfigObject(QString::fromLatin1(numberName));
}

// The number name comes before the type name here, the reverse of the scalar constructor. Both are
// plain strings, so the compiler does not notice a swap.
TRelayUser::TRelayUser(const char* statusName, IFyrnaDevice& device, int index, const char* numberName,
                       const char* typeName)
    : TFyrnaElement(device)
{
    const QList<int> cell{index};
    // The alarm's status is read with the alarm configuration (configuration group 1).
    Status = GetConfig1TableObject(QString::fromLatin1(statusName), cell);
    RelayType = CreateConfigTableObject(QString::fromLatin1(typeName), cell, 1);
    RelayNumber = CreateConfigTableObject(QString::fromLatin1(numberName), cell, 1);
}

bool TRelayUser::IsInUse() const
{
    return !Status || FyrnaHolds(Status, kUserInUse);
}

int TRelayUser::DrivenRelay() const
{
    if (!FyrnaHolds(RelayType, kDrivesRelay) || !RelayNumber->GetValueIsSet())
        return 0;
    const int number = RelayNumber->GetIntegerValue();
    // A number outside the range counts as no relay, which keeps UpdateRelays inside its array: 14
    // becomes index 13, while 15 gives 0 and is skipped.
    return number >= 1 && number <= TFyrnaRelays::kRelayCount ? number : 0;
}

// ---- TFyrnaRelay ----

TFyrnaRelay::TFyrnaRelay(int number, IFyrnaDevice& device) : TFyrnaElement(device), Number(number)
{
    const QList<int> cell{number};
    Status = CreateConfigTableObject(QStringLiteral("cir-Status"), cell, 1);
    AlphaLabel = CreateEditableTableObject(QStringLiteral("cir-Alpha-Label"), cell, 1);
    ActiveState = CreateConfigTableObject(QStringLiteral("cir-Active-State"), cell, 1);
}

TFyrnaRelay::~TFyrnaRelay()
{
    // Only a command that has not started is cancelled. One already under way is left to run, and
    // its callbacks return early once the life token has expired.
    if (Busy && AwaitingStart)
        Rps().CancelCommand(CommandHandle);
}

void TFyrnaRelay::RealTime1Available()
{
    // This does not ask whether the relay is free; the next UpdateRelays unbinds the value again
    // if it is not.
    BindValue();
}

void TFyrnaRelay::DestroyMibObjects()
{
    UnbindValue();
}

void TFyrnaRelay::BindValue()
{
    // A real-time interface without relay values leaves the relay's state unread.
    const TMibSpec* realTime = Device().GetRealTimeMibSpec();
    // A value already bound is kept, so UpdateRelays can call this on each configuration event
    // without registering the value twice.
    if (Value || !realTime || !realTime->HasMibTableColumn(QStringLiteral("rir-Value")))
        return;
    Value = CreateRealTimeTableObject(QStringLiteral("rir-Value"), {Number}, 1);
    RegisterRealTime2(Value);
}

void TFyrnaRelay::UnbindValue()
{
    if (!Value)
        return;
    // The value leaves its poll group before it is released, so that the group is not left with an
    // object that is gone.
    UnregisterRealTime2(Value);
    ReleaseObject(Value);
}

QString TFyrnaRelay::GetStateText() const
{
    if (FyrnaHolds(Value, kRelayIndeterminate))
        return TranslateText(QStringLiteral("indeterminate"));
    if (FyrnaHolds(Value, kRelayActive))
        return ActiveState->GetValueAsString();
    // Any value other than 150 and 152 counts as inactive, and the opposite of the active state is
    // shown: an active state of 100 gives "de-energised".
    return FyrnaHolds(ActiveState, kEnergised) ? TranslateText(QStringLiteral("de-energised"))
                                               : TranslateText(QStringLiteral("energised"));
}

QString TFyrnaRelay::GetActionText() const
{
    if (FyrnaHolds(Value, kRelayIndeterminate))
        return TranslateText(QStringLiteral("unknown"));
    // In the active state the action leaves it, otherwise it enters it.
    const bool energisedWhenActive = FyrnaHolds(ActiveState, kEnergised);
    // With active state 100 and value 150 the relay is energised now, so the action is
    // "de-energise". With active state 101 and value 150 it is de-energised, so the action is
    // "energise".
    const bool energiseNext = FyrnaHolds(Value, kRelayActive) ? !energisedWhenActive : energisedWhenActive;
    return energiseNext ? TranslateText(QStringLiteral("energise")) : TranslateText(QStringLiteral("de-energise"));
}

void TFyrnaRelay::Toggle()
{
    // The new value is set on a clone, so ActiveState itself keeps what was read while the command
    // waits.
    std::unique_ptr<TMibObject> inverted = TMibObject::CreateClone(*ActiveState);
    // 100 becomes 101, and anything else becomes 100. The relay's value is not consulted:
    // reversing the meaning of the active state is what makes the output change over.
    inverted->SetIntegerValue(FyrnaHolds(ActiveState, kEnergised) ? kDeEnergised : kEnergised);
    auto command = std::make_unique<TCSetConfigMibObject>(ActiveState, std::move(inverted));
    command->SessionKind = skConnectNow;
    // The callbacks can outlive this relay, as UpdateRelays' owner frees the relays with the
    // interface. Each one tests the token before it touches a member.
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnStarted([this, life](TCommandHandle) {
        if (life.expired())
            return;
        // From here the destructor no longer cancels the command. Busy stays set until success or
        // failure.
        AwaitingStart = false;
        Rps().NotifyControlStateChanged();
    });
    command->SetOnSuccess([this, life](TCommandHandle) {
        if (life.expired())
            return;
        Busy = AwaitingStart = false;
        Rps().NotifyControlStateChanged();
    });
    // A failed switch frees the relay for another try and says why.
    command->SetOnFailure([this, life](TCommandHandle, const QString& reason) {
        if (life.expired())
            return;
        Busy = AwaitingStart = false;
        if (!reason.isEmpty())
            Rps().SetStatusText(reason);
        Rps().NotifyControlStateChanged();
    });
    // Set before the command is queued; set afterwards, the flags would overwrite what a callback
    // running inside AddCommand had cleared.
    Busy = AwaitingStart = true;
    CommandHandle = Rps().AddCommand(std::move(command));
}

void TFyrnaRelay::CancelToggle()
{
    Rps().CancelCommand(CommandHandle);
    // The relay stops being busy at once, without waiting for a callback.
    Busy = AwaitingStart = false;
}

// ---- TFyrnaRelays ----

TFyrnaRelays::~TFyrnaRelays() = default;

void TFyrnaRelays::MibSpecAvailable()
{
    IFyrnaDevice& device = Device();
    auto addUser = [&](const TUserRow& row) {
        if (HasUser(device, row))
            Users.push_back(std::make_unique<TRelayUser>(row.Status, device, row.Type, row.Number));
    };
    for (const TUserRow& row : kLeadingUsers)
        addUser(row);
    if (device.GetRelease() == kReleaseWithModemPower)
        addUser(kModemPowerUser);
    // The system alarms' users follow once the alarms' count has been read, as the alarm
    // configuration binds them: they stand here, between the leading and the trailing users.
    SystemAlarmUsersAt = Users.size();
    if (HasUser(device, kSystemAlarmUser) && Has(device, "ca-Num-Of-System-Alarms"))
        SystemAlarmCountObject = CreateConfigObject(QStringLiteral("ca-Num-Of-System-Alarms"));
    for (const TUserRow& row : kTrailingUsers)
        addUser(row);
    // An interface without the relay table has no relays.
    if (Has(device, "cir-Status") && Has(device, "cir-Alpha-Label") && Has(device, "cir-Active-State")) {
        for (int n = 1; n <= kRelayCount; ++n)
            Relays.push_back(std::make_unique<TFyrnaRelay>(n, device));
    }
    // Marks that there is something to tear down, and lets UpdateRelays add system alarm users.
    Bound = true;
}

void TFyrnaRelays::DestroyMibObjects()
{
    if (!Bound)
        return;
    // The list holds plain pointers into Relays, so it is emptied before the relays are freed.
    Controllable.clear();
    // Each relay takes its value out of polling while it still exists.
    for (auto& relay : Relays)
        relay->DestroyMibObjects();
    Relays.clear();
    Users.clear();
    SystemAlarmCountObject = nullptr;
    SystemAlarmUsers = 0;
    Bound = false;
}

void TFyrnaRelays::BindSystemAlarmUsers()
{
    const int count = FyrnaCountedRows(SystemAlarmCountObject, Device().GetConfigMibSpec(),
                                       QString::fromLatin1(kSystemAlarmUser.Status));
    // Only rows beyond those already bound are added; a smaller count removes none. With
    // SystemAlarmUsersAt 4, two users bound and a count of 4, rows 3 and 4 go in at indexes 6 and
    // 7.
    for (int i = SystemAlarmUsers + 1; i <= count; ++i) {
        auto user = std::make_unique<TRelayUser>(kSystemAlarmUser.Status, Device(), i, kSystemAlarmUser.Number,
                                                 kSystemAlarmUser.Type);
        Users.insert(Users.begin() + static_cast<std::ptrdiff_t>(SystemAlarmUsersAt + SystemAlarmUsers), std::move(user));
        ++SystemAlarmUsers;
    }
}

void TFyrnaRelays::UpdateRelays()
{
    // Done first, so that alarm users bound now already claim their relays in this pass.
    if (Bound)
        BindSystemAlarmUsers();
    // The list is rebuilt on each call, so an index for GetControllableRelay holds only until the
    // next one.
    Controllable.clear();
    if (Relays.empty())
        return;
    // Entry n - 1 stands for relay n. If relay 3 reads 20 but a user in use has relay type 306 and
    // number 3, entry 2 is cleared and relay 3 is not controllable.
    std::array<bool, kRelayCount> candidate{};
    for (int n = 1; n <= kRelayCount; ++n)
        candidate[static_cast<size_t>(n - 1)] = FyrnaHolds(GetRelay(n)->Status, kRelayFree);
    for (const auto& user : Users) {
        const int driven = user->IsInUse() ? user->DrivenRelay() : 0;
        if (driven)
            candidate[static_cast<size_t>(driven - 1)] = false;
    }
    for (int n = 1; n <= kRelayCount; ++n) {
        TFyrnaRelay* relay = GetRelay(n);
        if (candidate[static_cast<size_t>(n - 1)]) {
            Controllable.push_back(relay);
            relay->BindValue();
        } else {
            // A relay that is no longer free stops being polled.
            relay->UnbindValue();
        }
    }
}

}  // namespace ovd
