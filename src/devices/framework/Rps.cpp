/*
 * Carries a device from creation through polling to release. A device is built from a stream or an
 * identity, gets its first status text from Initialise, and is then driven by the comms methods,
 * which set the state flags, pass starts and stops to the polling manager and tell the observers.
 * A stop has two halves: StopPolling sets Stopping, and PollingStopped clears it and decides
 * whether the device is freed, restarted or just shows its new status. CreateReplacement moves a
 * listed device's settings and polling into a fresh object.
 */
#include "devices/framework/Rps.h"

#include "core/AppConfig.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/VexUtils.h"
#include "core/Writer.h"
#include "comms/CommManager.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/RpsClasses.h"
#include "devices/framework/RpsElement.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"

#include <QDateTime>
#include <QObject>
#include <algorithm>
#include <utility>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace ovd {
namespace {

// The list version from which device entries carry their polling rates.
constexpr int kFirstListWithPollingRates = 27;
// The list version from which the RPS id is stored as an integer.
constexpr int kFirstListWithIntegerIds = 16;
// The source of a monitor reset that the device itself noticed.
constexpr std::uint8_t kMonitorResetSource = 1;

// Holds a device whose release waited for polling to stop, until control is back in the event loop:
// the device must not go while its own polling machine is still on the stack.
class TDeferredRpsFree : public QObject {
public:
    explicit TDeferredRpsFree(TRps* rps) : FRps(rps) {}

private:
    // Owns the device, so the event loop's deletion of this object deletes the device too.
    std::unique_ptr<TRps> FRps;
};

// Devices released while their polling was stopping, in the order released: each is freed by its
// stop or, once no stop can come, as the comm manager goes.
std::vector<TRps*>& AwaitingStop()
{
    static std::vector<TRps*> devices;
    return devices;
}

void FreeRpssAwaitingStop()
{
    // A device that goes may release another.
    while (!AwaitingStop().empty()) {
        // The list is swapped out first because ~TRps erases the device from AwaitingStop(), which
        // would upset a loop running over that same vector.
        std::vector<TRps*> devices;
        devices.swap(AwaitingStop());
        for (TRps* rps : devices)
            delete rps;
    }
}

[[noreturn]] void RaiseUnknownModel(const TRpsIdentity& identity)
{
    throw EUnknownRpsModel(TranslateFormat(QStringLiteral("There is no device class for the model %s."),
                                           {MonitorTypeName(identity.MonitorType)}));
}

}  // namespace

QString IRpsObserver::ObserverClassName() const
{
    // typeid on the object gives its derived class, which NotifyObservers names in its error text.
    return ShortClassName(typeid(*this));
}

TRps::TRps() = default;

TRps::~TRps()
{
    // The order matters: the device leaves the waiting list so that it cannot be freed from there
    // again, then the observers hear of its end while its MIB objects still exist, and those go
    // last.
    std::erase(AwaitingStop(), this);
    DispatchDestroyed();
    MibObjects.ClearAndFreeObjects();
}

// Does not use NotifyObservers, which sends nothing once ShuttingDown is set. The list is copied
// and emptied first, so an observer that removes itself from its handler does not disturb the
// loop. Each exception is caught here, since one that left a noexcept function would end the
// program. As this runs from the base destructor, the derived part of the device is already gone.
void TRps::DispatchDestroyed() noexcept
{
    TMessage message;
    message.Msg = WM_RPS_DESTROYED;
    const QList<IRpsObserver*> observers = FObservers;
    FObservers.clear();
    for (IRpsObserver* observer : observers) {
        try {
            observer->RpsMessage(message);
        } catch (...) {
            ReportCurrentException();
        }
    }
}

std::unique_ptr<TRps> TRps::CreateForIdentity(const TRpsIdentity& identity)
{
    return CreateRpsForIdentity(identity);
}

// The id and the identity come first in the stream because the identity decides which class to
// create; the new object then reads the rest itself. Initialise comes last, as the status text
// depends on the CommsEnabled just read.
std::unique_ptr<TRps> TRps::CreateFromStream(TReader& reader, int listVersion)
{
    int rpsId = 0;
    // In older lists the id is text: " 12 " is trimmed and gives 12, while "12a" or an empty text
    // raises EReadError.
    if (listVersion < kFirstListWithIntegerIds) {
        const QString text = reader.ReadString();
        bool ok = false;
        rpsId = text.trimmed().toInt(&ok);
        if (!ok)
            throw EReadError(TranslateFormat(QStringLiteral("'%s' is not a valid integer value"), {text}));
    } else {
        rpsId = reader.ReadInteger();
    }
    const QString identityIdent = reader.ReadIdent();
    std::unique_ptr<TRpsIdentity> identity = ReadRpsIdentity(reader, identityIdent);
    std::unique_ptr<TRps> rps = CreateForIdentity(*identity);
    if (!rps)
        RaiseUnknownModel(*identity);
    rps->RpsId = rpsId;
    rps->Identity = std::move(identity);
    rps->ReadFromStream(reader, listVersion);
    rps->Initialise();
    return rps;
}

// The identity must not be null. It and the id are stored before InitDefaults, which builds the
// comms settings from both.
std::unique_ptr<TRps> TRps::CreateNew(int rpsId, std::unique_ptr<TRpsIdentity> identity)
{
    std::unique_ptr<TRps> rps = CreateForIdentity(*identity);
    if (!rps)
        RaiseUnknownModel(*identity);
    rps->RpsId = rpsId;
    rps->Identity = std::move(identity);
    rps->InitDefaults();
    rps->Initialise();
    return rps;
}

// A device that is not stopping is simply freed as the parameter goes. One that is stopping lives
// on, and FreePending tells PollingStopped to free it.
void TRps::Release(std::unique_ptr<TRps> rps)
{
    if (rps && rps->Stopping) {
        rps->FreePending = true;
        // Without an owner, later calls such as SetExpectedSerialNumber no longer touch the list.
        rps->FOwnerList = nullptr;
        // PollingStopped frees it; without a comm manager no stop comes, nor at the process's end
        // (a handler registered now runs before the single instances made earlier go).
        AwaitingStop().push_back(rps.release());
        SetCommManagerEndHandler(FreeRpssAwaitingStop);
        // Being a static, this registers the exit handler once, at the first release that has to
        // wait.
        static const bool freedAtExit = std::atexit(FreeRpssAwaitingStop) == 0;
        (void)freedAtExit;
    }
}

void TRps::FreeLater(std::unique_ptr<TRps> rps)
{
    if (!rps)
        return;
    // Keeps a PollingStopped that arrives before the event loop gets to the deletion from
    // scheduling a second one for the same device.
    rps->FFreeScheduled = true;
    (new TDeferredRpsFree(rps.release()))->deleteLater();
}

// A new device starts with communications off. It takes over the program-wide suspension, so that
// enabling it during one only changes its status text.
void TRps::InitDefaults()
{
    CommsSettings = std::make_unique<TCommsSettings>(Identity->MonitorType, RpsId);
    CommsEnabled = false;
    Suspended = GetAppConfig().GetCommsSuspended();
}

void TRps::ReadFromStream(TReader& reader, int listVersion)
{
    Name = reader.ReadString();
    Location = reader.ReadString();
    CommsEnabled = reader.ReadBoolean();
    // Read only to move past it; the value is not used.
    reader.ReadIdent();
    CommsSettings = TCommsSettings::CreateFromStream(reader, listVersion, RpsId);
    // Devices from lists before version 27 keep the rates that PollingRates was constructed with.
    if (listVersion >= kFirstListWithPollingRates)
        PollingRates.ReadFromStream(reader);
}

// The fields must stay in the order in which CreateFromStream and ReadFromStream read them.
// Neither of those reads the leading identifier, so it has to be consumed before CreateFromStream
// is called. The id goes out as an integer and the polling rates are included, so the result can
// be read back only as list version 27 or later.
void TRps::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TRps"));
    writer.WriteInteger(RpsId);
    Identity->WriteToStream(writer);
    writer.WriteString(Name);
    writer.WriteString(Location);
    writer.WriteBoolean(CommsEnabled);
    CommsSettings->WriteToStream(writer);
    PollingRates.WriteToStream(writer);
}

// Sets the first status text only; it starts no polling, even when CommsEnabled is set.
void TRps::Initialise()
{
    if (CommsEnabled && Suspended)
        SetSuspendedStatus();
    else if (CommsEnabled)
        SetNotEstablishedStatus();
    else
        SetDisabledStatus();
}

void TRps::SetSuspendedStatus()
{
    SetStatusText(TranslateText(QStringLiteral("Communications have been suspended.")));
}

void TRps::SetDisabledStatus()
{
    // A specific reason takes the place of the default text until EnableComms clears it.
    SetStatusText(FDisabledReason.isEmpty() ? TranslateText(QStringLiteral("Communications disabled by user."))
                                            : FDisabledReason);
}

void TRps::SetNotEstablishedStatus()
{
    SetStatusText(TranslateText(QStringLiteral("Communications not yet established.")));
}

void TRps::NotifyReplaced(TRps& newRps)
{
    TMessage message;
    message.Msg = WM_RPS_REPLACED;
    message.LParam_ = reinterpret_cast<LParam>(&newRps);
    NotifyObservers(message);
}

// Builds a new object for the same identity and hands it the settings and the polling manager. The
// class lookup comes before the moves, so an unknown model raises with this device still whole.
// Afterwards this object has no Identity, CommsSettings or PollingManager, and methods that
// dereference them must not be called on it.
TRps* TRps::CreateReplacement(std::unique_ptr<TRps>& replaced)
{
    if (!FOwnerList)
        throw Exception(QStringLiteral("Only a listed device can be replaced"));
    std::unique_ptr<TRps> created = CreateForIdentity(*Identity);
    if (!created)
        RaiseUnknownModel(*Identity);
    TRps& next = *created;
    next.RpsId = RpsId;
    next.Identity = std::move(Identity);
    next.CommsSettings = std::move(CommsSettings);
    next.PollingManager = std::move(PollingManager);
    next.Name = Name;
    next.Location = Location;
    next.CommsEnabled = CommsEnabled;
    next.LastSerialNumber = LastSerialNumber;
    next.Enabling = Enabling;
    next.Enabled = Enabled;
    next.Stopping = Stopping;
    next.PollingRates.SetProperties(PollingRates.GetProperties());
    // With both flags cleared, the old object no longer counts as online.
    Registered = false;
    CommsEnabled = false;
    if (next.PollingManager)
        next.PollingManager->SetRps(next);
    // The observers are told once the list has made the exchange. This still runs on the old
    // device, so replaced must keep it alive until the function returns.
    replaced = FOwnerList->ReplaceRps(std::move(created));
    NotifyReplaced(next);
    return &next;
}

// This is the expected number from the settings, not LastSerialNumber; it is empty when the
// settings have been moved to a replacement.
void TRps::GetSerialNumber(QString& s) const
{
    s = CommsSettings ? CommsSettings->ExpectedSerialNumber : QString();
}

void TRps::FillProperties(TRpsProperties& props) const
{
    props.CommsEnabled = CommsEnabled;
    props.Identity = Identity->Clone();
    props.CommsSettings = CommsSettings->GetProperties();
    props.PollingRates = PollingRates.GetProperties();
}

bool TRps::IsOnline() const
{
    return CommsEnabled && Enabled && Registered && !Suspended;
}

void TRps::RpsRegistered()
{
    // Walks of the list go through a const view: one that detached it would make the models find
    // their elements among it again (TRpsElementsOf).
    for (TRpsElement* element : std::as_const(Elements))
        element->RpsRegistered();
}

// While suspended, only the flag and the status text change; ResumeComms calls this again later to
// start the polling.
void TRps::EnableComms()
{
    CommsEnabled = true;
    FDisabledReason.clear();
    if (Suspended) {
        SetSuspendedStatus();
        return;
    }
    SetNotEstablishedStatus();
    StartPolling();
}

void TRps::StartPolling()
{
    Stopping = false;
    Enabling = true;
    if (PollingManager)
        PollingManager->StartPolling();
    NotifyCommsStateChanged();
}

void TRps::EnablingComplete()
{
    Enabling = false;
    Enabled = true;
    // If the device is not registered yet, MarkRegistered sends this message instead, so observers
    // hear of it whichever of the two comes last.
    if (Registered)
        NotifyValuesChanged();
}

void TRps::MarkRegistered()
{
    Registered = true;
    RpsRegistered();
    NotifyValuesChanged();
}

// The flags change before the elements, the observers and the manager are called, so that each of
// them already sees the device as stopping. Registered is left as it was.
void TRps::StopPolling()
{
    Enabling = false;
    Enabled = false;
    Stopping = true;
    for (TRpsElement* element : std::as_const(Elements))
        element->PollingDisabled();
    if (Registered)
        NotifyValuesChanged();
    if (PollingManager)
        PollingManager->StopPolling();
    NotifyCommsStateChanged();
}

// A pending release wins over a pending restart, and a restart over the plain status texts, so a
// device that is to be freed does not start polling again.
void TRps::PollingStopped()
{
    Stopping = false;
    if (FreePending) {
        std::erase(AwaitingStop(), this);
        if (!FFreeScheduled) {
            FFreeScheduled = true;
            (new TDeferredRpsFree(this))->deleteLater();
        }
    } else if (RestartPending) {
        RestartPending = false;
        StartPolling();
    } else if (Suspended) {
        SetSuspendedStatus();
    } else {
        SetDisabledStatus();
    }
}

void TRps::DisableComms()
{
    // Cleared even when communications are already off. After RestartPolling and then
    // DisableComms, PollingStopped finds no restart pending and shows the disabled status.
    RestartPending = false;
    if (!CommsEnabled)
        return;
    CommsEnabled = false;
    // SuspendComms has already stopped the polling of a suspended device, so only the text is left
    // to change.
    if (Suspended)
        SetDisabledStatus();
    else
        StopPolling();
}

void TRps::RestartPolling()
{
    // Set before the stop, so that PollingStopped finds it however soon it is called.
    RestartPending = true;
    StopPolling();
}

// CommsEnabled is kept, as it tells ResumeComms whether to start polling again. The status text
// follows in PollingStopped.
void TRps::SuspendComms()
{
    Suspended = true;
    if (CommsEnabled)
        StopPolling();
}

void TRps::ResumeComms()
{
    Suspended = false;
    if (CommsEnabled) {
        // EnableComms sets the flag again and, with Suspended already false, goes on to
        // StartPolling.
        CommsEnabled = false;
        EnableComms();
    }
}

// Unlike SuspendComms, this sets the flag and the text without stopping any polling.
void TRps::MarkSuspended()
{
    Suspended = true;
    if (CommsEnabled)
        SetSuspendedStatus();
}

// Unlike RestartPolling, this starts polling without asking for a stop first.
void TRps::RestartComms()
{
    if (CommsEnabled && !Suspended) {
        CommsEnabled = false;
        EnableComms();
    }
}

void TRps::Shutdown()
{
    // Set first, because it silences NotifyObservers and SetStatusText while the device is being
    // disabled below.
    ShuttingDown = true;
    if (CommsEnabled && (Enabling || Enabled))
        DisableComms();
    else
        CommsEnabled = false;
}

int TRps::LogMonitorReset(TDateTime time)
{
    return GetDeviceEventLog().LogMonitorReset(RpsId, nullptr, kMonitorResetSource, -1, time);
}

bool TRps::GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password)
{
    loginObject = nullptr;
    levelObject = nullptr;
    password.clear();
    return false;
}

// For the three models listed, version 14 gives false and 15 gives true; other models give true,
// as does a device without an identity.
bool TRps::SupportsPasswordSecurity() const
{
    constexpr int kLastVersionWithoutPassword = 14;
    if (!Identity)
        return true;
    switch (Identity->MonitorType) {
    case TMonitorType::Gelvo:
    case TMonitorType::Dumar:
    case TMonitorType::Eskel_00c:
        return Identity->Version > kLastVersionWithoutPassword;
    default:
        return true;
    }
}

void TRps::NotifyChanged(std::uint8_t kind)
{
    TMessage message;
    message.Msg = WM_RPS_CHANGED;
    message.WParam_ = kind;
    NotifyObservers(message);
}

void TRps::NotifyValuesChanged()
{
    NotifyChanged(kChangedValues);
}

void TRps::NotifyChangedKind2()
{
    NotifyChanged(kChangedKind2);
}

void TRps::NotifyChangedKind1()
{
    NotifyChanged(kChangedKind1);
}

void TRps::NotifyControlStateChanged()
{
    NotifyChanged(kChangedControlState);
}

namespace {

void Notify(TRps& rps, unsigned msg)
{
    TMessage message;
    message.Msg = msg;
    rps.NotifyObservers(message);
}

}  // namespace

void TRps::NotifyAlarmsChanged()
{
    Notify(*this, WM_RPS_ALARMS_CHANGED);
}

void TRps::NotifyLogChanged()
{
    Notify(*this, WM_RPS_LOG_CHANGED);
}

void TRps::NotifyLogsReloaded()
{
    Notify(*this, WM_RPS_LOGS_RELOADED);
}

void TRps::NotifyPropertiesChanged()
{
    Notify(*this, WM_RPS_PROPERTIES_CHANGED);
}

void TRps::NotifyCommsStateChanged()
{
    Notify(*this, WM_RPS_COMMS_STATE_CHANGED);
}

std::unique_ptr<TRpsProperties> TRps::GetProperties() const
{
    auto props = std::make_unique<TRpsProperties>();
    FillProperties(*props);
    return props;
}

// The polling rates are checked only once the comms settings have passed.
bool TRps::ValidateProperties(TRpsProperties& props)
{
    QString errorText;
    if (!TCommsSettings::ValidateProperties(props.CommsSettings, &errorText)) {
        ShowErrorBox(errorText);
        return false;
    }
    return TRpsPollingRates::ValidateProperties(props.PollingRates);
}

// The new settings are stored before the list is told, so that it sees the new serial number, and
// before EnableComms, so that polling starts with them.
void TRps::SetProperties(const TRpsProperties& props)
{
    PollingRates.SetProperties(props.PollingRates);
    CommsSettings->SetProperties(props.CommsSettings);
    if (FOwnerList)
        FOwnerList->SerialNumberChanged(*this);
    // During start-up the choice is only recorded: nothing is logged and no polling starts or
    // stops here.
    if (IsStartingUp()) {
        CommsEnabled = props.CommsEnabled;
    } else if (props.CommsEnabled != CommsEnabled) {
        if (props.CommsEnabled) {
            GetDeviceEventLog().LogCommsEnabled(RpsId);
            EnableComms();
        } else {
            GetDeviceEventLog().LogCommsDisabled(RpsId);
            DisableComms();
        }
    }
    PropertiesChangedTime = QDateTimeToDateTime(QDateTime::currentDateTime());
    NotifyPropertiesChanged();
}

bool TRps::CanSendPendingChanges() const
{
    return IsOnline() && !IsSendingPendingChanges();
}

void TRps::PollAlarmsNow()
{
    if (PollingManager)
        PollingManager->PollAlarmsNow();
}

void TRps::PollDataNow()
{
    if (PollingManager)
        PollingManager->PollDataNow();
}

void TRps::RequestDataPoll()
{
    if (PollingManager)
        PollingManager->RequestDataPoll();
}

// There is no check for duplicates: an observer added twice is told twice and has to be removed
// twice.
void TRps::AddObserver(IRpsObserver* observer)
{
    FObservers.append(observer);
}

void TRps::RemoveObserver(IRpsObserver* observer)
{
    FObservers.removeOne(observer);
}

// Walks the live list by index and checks its size on each turn, so handlers may add or remove
// observers; one appended during the walk is still reached. The handlers share one copy of the
// message, so their changes do not get back to the caller.
void TRps::NotifyObservers(TMessage& message)
{
    TMessage copy = message;
    if (ShuttingDown)
        return;
    int i = 0;
    while (i < FObservers.size()) {
        IRpsObserver* observer = FObservers[i];
        try {
            observer->RpsMessage(copy);
        } catch (const std::exception& e) {
            ReportCurrentException();
            ShowNonModalUserMessage(TranslateFormat(QStringLiteral("Unhandled exception - Notifying Observer %s. %s"),
                                                    {observer->ObserverClassName(), ExceptionText(e)}));
        }
        // An observer that removed itself is not skipped past: the next one now stands at i.
        if (i < FObservers.size() && FObservers[i] == observer)
            ++i;
    }
}

void TRps::SetStatusText(const QString& text)
{
    // An unchanged text sends no message, so callers may set the same status repeatedly.
    if (ShuttingDown || text == StatusText)
        return;
    StatusText = text;
    Notify(*this, WM_RPS_STATUS_CHANGED);
}

void TRps::AddElement(TRpsElement* element)
{
    Elements.append(element);
}

void TRps::RemoveElement(TRpsElement* element)
{
    Elements.removeOne(element);
}

void TRps::ConfigCrcReset()
{
    for (TRpsElement* element : std::as_const(Elements))
        element->ConfigCrcReset();
}

void TRps::RegisterPolledObject(std::uint8_t pollKind, TMibObject* obj)
{
    if (PollingManager)
        PollingManager->RegisterPolledObject(pollKind, obj, Name);
}

void TRps::UnregisterPolledObject(std::uint8_t pollKind, TMibObject* obj)
{
    if (PollingManager)
        PollingManager->UnregisterPolledObject(pollKind, obj);
}

TCommandHandle TRps::AddCommand(std::unique_ptr<TOvdCommand> command)
{
    return PollingManager->AddCommand(std::move(command));
}

void TRps::CancelCommand(TCommandHandle handle)
{
    if (PollingManager)
        PollingManager->CancelCommand(handle);
}

// Gives -1 both for a model marked so in the table and for a value outside the enumeration, which
// must not be used as an index. A new model needs its entry at the matching position.
int SlaveDeviceTypeOf(TMonitorType monitorType)
{
    // Indexed by model, in the order of TMonitorType.
    static constexpr std::array<int, kMonitorTypeCount> codes = {
        2,   // Fyrna
        1,   // Abrin
        -1,  // Lisko
        3,   // Belko
        11,  // Gelvo
        6,   // Morra
        -1,  // Pontal
        8,   // Caspe
        9,   // Nolva
        5,   // Varel
        12,  // Dumar
        16,  // Eskel
        17,  // Hesta
        14,  // Ivorn
        15,  // Eskelio
        13,  // Hestaio
        -1,  // Zorvel
        18,  // Kemba
        19,  // Jarol
        21,  // Eskel_00c
        22,  // Hesta_00c
        25,  // Eskel_100c
    };
    return IsValidMonitorType(Ord(monitorType)) ? codes[static_cast<std::size_t>(Ord(monitorType))] : -1;
}

int TRps::GetSlaveDeviceType() const
{
    return SlaveDeviceTypeOf(Identity->MonitorType);
}

// Gives true without looking when duplicates are allowed, when the device has no list or settings,
// or when the number is empty.
bool TRps::IsSerialNumberUnique(const QString& serialNumber) const
{
    if (GetAppConfig().GetAllowDuplicateSerialNumbers() || !FOwnerList || !CommsSettings || serialNumber.isEmpty())
        return true;
    // Only the devices filed under this serial number: a check per registration over the whole
    // list made registering thousands of new devices quadratic.
    for (const TRps* other : FOwnerList->DevicesExpecting(serialNumber)) {
        // Only an enabled device of the same model can clash; the same number on a disabled device
        // or another model is accepted.
        if (other == this || !other->CommsEnabled || !other->CommsSettings
            || other->CommsSettings->MonitorType != CommsSettings->MonitorType)
            continue;
        QString theirs;
        other->GetSerialNumber(theirs);
        if (theirs == serialNumber)
            return false;
    }
    return true;
}

// An empty, unexpected or duplicate number clears Registered and raises, leaving LastSerialNumber
// and the settings alone. Otherwise changed tells whether the number is new or the device was not
// registered.
void TRps::CheckSerialNumber(const QString& serialNumber, bool& changed)
{
    changed = false;
    if (serialNumber.isEmpty()) {
        Registered = false;
        throw EDontLikeThoseMibObjects(TranslateText(QStringLiteral("The serial number of this RPS is empty.")));
    }
    const QString expected = CommsSettings->ExpectedSerialNumber;
    if (!expected.isEmpty() && expected != serialNumber) {
        Registered = false;
        throw EDontLikeThoseMibObjects(
            TranslateText(QStringLiteral("The serial number of this RPS is not the same as the expected serial number.")));
    }
    if (!IsSerialNumberUnique(serialNumber)) {
        Registered = false;
        throw EDontLikeThoseMibObjects(
            TranslateFormat(QStringLiteral("Duplicate Serial Number Detected (%s)"), {serialNumber}));
    }
    // With LastSerialNumber "A1" and the device registered, reading "A1" leaves changed false; the
    // same number on an unregistered device, or "B2" on a registered one, makes it true.
    if (LastSerialNumber.isEmpty()) {
        LastSerialNumber = serialNumber;
        changed = true;
    } else if (!Registered) {
        changed = true;
    }
    if (LastSerialNumber != serialNumber) {
        LastSerialNumber = serialNumber;
        changed = true;
    }
    // The first number accepted becomes the expected one, so a different number later fails the
    // comparison above.
    if (expected.isEmpty())
        SetExpectedSerialNumber(serialNumber);
}

// Works on a copy of the properties, so a number that fails validation leaves the settings as they
// were.
void TRps::SetExpectedSerialNumber(const QString& serialNumber)
{
    TCommsSettingsProperties props = CommsSettings->GetProperties();
    props.SerialNumber = serialNumber;
    QString errorText;
    if (!TCommsSettings::ValidateProperties(props, &errorText)) {
        ShowErrorBox(errorText);
        return;
    }
    CommsSettings->SetProperties(props);
    if (!FOwnerList)
        return;
    // Must follow the change of settings, since IsSerialNumberUnique looks devices up in the list
    // by their expected number.
    FOwnerList->SerialNumberChanged(*this);
    if (!IsMapLayoutEditMode())
        FOwnerList->SaveSoon();
}

void TRps::SetNote(const QString& note)
{
    Note = note;
    // Derived from the note, so the two have to change together.
    NoteSummary = TruncateToFirstLine(note);
}

}  // namespace ovd
