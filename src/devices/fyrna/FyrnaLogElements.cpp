/*
 * Binds one log of the controller to the uploaders that copy its records into the database. Once
 * the interface is known, the element creates the two number objects and both uploaders, which
 * then share one believed pair of device numbers and one stored number. A poll of the group with
 * the log numbers takes them first and may read them again before the uploaders run; a poll of the
 * other group runs the uploaders directly. Either way the identity check comes before the
 * uploaders. Teardown runs in the opposite order, because the uploaders hold plain pointers to the
 * number objects.
 */
#include "devices/fyrna/FyrnaLogElements.h"

#include "core/DateTime.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaLoad.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/fyrna/FyrnaLogSpecificFunctions.h"
#include "devices/fyrna/FyrnaLogUploader.h"
#include "devices/fyrna/FyrnaLogUploaderStates.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaSystem.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <cmath>
#include <utility>

namespace ovd {
namespace {

// The list version from which a log element stores its switches.
constexpr int kFirstListWithLogSwitches = 21;

// The elements keep a reference to this object, so it must live as long as the program. The upload
// step takes a kind of 2 or more as automatic, so 3 and 1 must stay on their sides of that limit.
const TFyrnaLogElementKind kDataLogKind{
    .ClassName = "TFyrnaDataLogElement",
    .AutomaticKind = 3,
    .ManualKind = 1,
    .LatestName = "rdl-Latest-Datalog",
    .EarliestName = "rdl-Earliest-Datalog",
};

const TFyrnaLogElementKind kEventLogKind{
    .ClassName = "TFyrnaEventLogElement",
    .AutomaticKind = 2,
    .ManualKind = 0,
    .LatestName = "re-Latest-Event",
    .EarliestName = "re-Earliest-Event",
};

// A polled value for the local data-log row; the not-available value while unread.
float LoggedValue(const TMibObject* obj)
{
    // Null covers a device element that does not exist as well as one whose object is not created
    // yet.
    if (!obj || !obj->GetValueIsSet())
        return FyrnaNotAvailableValue();
    return obj->GetRealValue();
}

}  // namespace

TFyrnaLogElement::TFyrnaLogElement(IFyrnaDevice& device, const TFyrnaLogElementKind& kind)
    : TFyrnaElement(device),
      Kind(kind),
      FReread(
          [this](std::unique_ptr<TOvdCommand> command) {
              // Without a polling manager nothing can be queued, and a zero handle is returned in
              // place of a command's.
              return Rps().PollingManager ? Rps().AddCommand(std::move(command)) : TCommandHandle{0};
          },
          [this](TCommandHandle handle) { Rps().CancelCommand(handle); })
{
}

// Defined here because the header only forward-declares the uploaders, and deleting them needs
// their complete types.
TFyrnaLogElement::~TFyrnaLogElement() = default;

TFyrna& TFyrnaLogElement::Fyrna() const
{
    // The cast is unchecked: the element may only be created for a device that is a TFyrna.
    return static_cast<TFyrna&>(Rps());
}

bool TFyrnaLogElement::IsAutomatic() const
{
    return AutomaticUploader ? AutomaticUploader->AutoEnabled : AutomaticWhenUnbound;
}

void TFyrnaLogElement::EnableAutomatic()
{
    // The manual uploader's AutoEnabled keeps its value from binding; its poll rules ask through
    // AutomaticOn instead.
    if (AutomaticUploader)
        AutomaticUploader->AutoEnabled = true;
    else
        AutomaticWhenUnbound = true;
}

void TFyrnaLogElement::DisableAutomatic()
{
    if (AutomaticUploader)
        AutomaticUploader->AutoEnabled = false;
    else
        AutomaticWhenUnbound = false;
}

void TFyrnaLogElement::SetLocalLogging()
{
    // The uploaders received a copy when they were created, so this reaches LogLocalValues but not
    // them.
    LocalLogging = true;
}

void TFyrnaLogElement::ClearLocalLogging()
{
    LocalLogging = false;
}

void TFyrnaLogElement::RestartAutomatic()
{
    if (!AutomaticUploader)
        return;
    // Unlike Stop, this leaves RecordsToProcess as it is.
    AutomaticUploader->StopState();
    // With a stored number of 420 and a device at 500 the number becomes 500, and 421 to 500 are
    // passed over. While the latest number is unread this does nothing.
    AutomaticUploader->ResetLogNumber();
}

void TFyrnaLogElement::StopAutomatic()
{
    if (AutomaticUploader)
        AutomaticUploader->StopState();
}

void TFyrnaLogElement::StopManual()
{
    if (ManualUploader)
        ManualUploader->Stop();
}

void TFyrnaLogElement::RequestUpload(int from, int to)
{
    if (ManualUploader)
        ManualUploader->RequestUpload(from, to);
}

bool TFyrnaLogElement::IsManualBusy() const
{
    return ManualUploader && ManualUploader->IsBusy();
}

int TFyrnaLogElement::GetManualProgress() const
{
    return ManualUploader ? ManualUploader->GetProgress() : 0;
}

int TFyrnaLogElement::GetLastUploadedNumber() const
{
    return AutomaticUploader ? AutomaticUploader->LatestNumber : -1;
}

int TFyrnaLogElement::GetLatestNumber() const
{
    // Taken from the check and not from LatestObject, so callers see the same number the uploaders
    // work with.
    return Numbers.Known() ? static_cast<int>(Numbers.Believed().Latest) : -1;
}

int TFyrnaLogElement::GetEarliestNumber() const
{
    return Numbers.Known() ? static_cast<int>(Numbers.Believed().Earliest) : -1;
}

void TFyrnaLogElement::TakeNumbers(bool again)
{
    // The check judges the two numbers as a pair, so one alone is not passed on.
    if (!LatestObject || !EarliestObject || !LatestObject->GetValueIsSet() || !EarliestObject->GetValueIsSet())
        return;
    // The numbers are unsigned on the device: a number beyond the largest integer is one it does not hold.
    auto number = [](const TMibObject* obj) { return static_cast<std::int64_t>(obj->GetCardinalValue()); };
    // Widened to 64 bits, a device number of 3000000000 stays positive, where a cast to int would
    // make it negative. The earliest number comes first in the pair.
    const TLogNumberCheck::TNumbers read{number(EarliestObject), number(LatestObject)};
    if (again)
        Numbers.TakeAgain(read);
    else
        Numbers.Take(read);
    const QString fault = Numbers.TakeFault();
    if (fault.isEmpty())
        return;
    // Once for each fault, not at every poll while it lasts.
    qWarning("%s", qUtf8Printable(QStringLiteral("%1 %2: the device's log numbers are at fault: %3")
                                      .arg(Rps().Name, QLatin1String(Kind.ClassName), fault)));
}

void TFyrnaLogElement::CheckIdentity()
{
    // Nothing is lost by leaving here: the check runs again with every poll of the uploaders.
    if (!GetDBQueuer().IsDatabaseReady())
        return;
    // Read while the database was away, the identity its rows belong to is not known (an empty
    // text): it is read now. Unknown is never a replaced controller, which would skip every record
    // it holds.
    if (SerialNumber.isEmpty()) {
        IRegisteredSerialStore& store = GetRegisteredSerialStore();
        SerialNumber = store.GetLastRegisteredSerialNumber(Rps().RpsId);
        SoftwareVersion = store.GetLastRegisteredAppVersion(Rps().RpsId);
        if (SerialNumber.isEmpty())
            return;
    }
    QString serial;
    Rps().GetSerialNumber(serial);
    // Without a system element the device's own version text is used.
    const QString version = Fyrna().System ? Fyrna().System->GetSoftwareVersion() : Fyrna().GetSoftwareVersion();
    // A change of either text is enough, so the same controller with new software also starts
    // anew.
    if (serial == SerialNumber && version == SoftwareVersion)
        return;
    ClearStoredRecordNumbers();
    SerialNumber = serial;
    SoftwareVersion = version;
    if (AutomaticUploader)
        AutomaticUploader->ResetLogNumber();
    // Both uploaders share the stored number, so this usually finds it already set and only moves
    // the manual uploader's own LatestNumber.
    if (ManualUploader)
        ManualUploader->ResetLogNumber();
}

void TFyrnaLogElement::WriteToStream(TWriter& writer) const
{
    // ReadFromStream depends on this order: the caller consumes the identifier, then come the
    // automatic and the local switch.
    writer.WriteIdent(QString::fromLatin1(Kind.ClassName));
    writer.WriteBoolean(IsAutomatic());
    writer.WriteBoolean(LocalLogging);
}

void TFyrnaLogElement::ReadFromStream(TReader& reader, int listVersion)
{
    // Nothing may be read here, or the reader would consume what follows the element in an older
    // list.
    if (listVersion < kFirstListWithLogSwitches)
        return;
    // Reaches the uploader only through MibSpecAvailable. Read while bound, it would have no
    // effect and be overwritten by DestroyMibObjects.
    AutomaticWhenUnbound = reader.ReadBoolean();
    LocalLogging = reader.ReadBoolean();
}

void TFyrnaLogElement::MibSpecAvailable()
{
    // A repeated call finds Bound set and keeps the existing objects and uploaders.
    const TMibSpec* spec = Device().GetRealTimeMibSpec();
    const QString latestName = QString::fromLatin1(Kind.LatestName);
    const QString earliestName = QString::fromLatin1(Kind.EarliestName);
    // Interfaces without the log's numbers have nothing to upload.
    if (Bound || !HasLog() || !spec || !spec->HasMibComponent(latestName) || !spec->HasMibComponent(earliestName))
        return;
    LatestObject = CreateRealTimeObject(latestName);
    EarliestObject = CreateRealTimeObject(earliestName);
    RegisterRealTime1(LatestObject);
    RegisterRealTime1(EarliestObject);
    Registered = true;
    Bound = true;
    // Read before AutomaticUploader is set, since IsAutomatic asks the uploader from then on.
    const bool automatic = IsAutomatic();
    // Numbers believed during an earlier binding must not be held against the first ones read in
    // this one.
    Numbers.Reset();
    AutomaticUploader = CreateAutomaticUploader();
    AutomaticUploader->AutoEnabled = automatic;
    ManualUploader = CreateManualUploader();
    ManualUploader->AutoEnabled = automatic;
    for (TFyrnaLogUploader* uploader :
         {static_cast<TFyrnaLogUploader*>(AutomaticUploader.get()), static_cast<TFyrnaLogUploader*>(ManualUploader.get())})
    {
        uploader->OnClearStoredRecordNumbers = [this] { ClearStoredRecordNumbers(); };
        // With this set, the uploaders use the believed numbers and no longer the raw values of
        // the two objects.
        uploader->Numbers = &Numbers;
    }
    // One stored number for the log, kept by the automatic uploader while it is on; a poll that
    // waited for it runs again once it is read.
    ManualUploader->Stored = AutomaticUploader->Stored;
    ManualUploader->AutomaticOn = [this] { return IsAutomatic(); };
    // Set on the object both uploaders now share, so one answer from the database wakes both. Each
    // is tested because the callback belongs to the stored number and not to an uploader.
    AutomaticUploader->Stored->OnLoaded = [this] {
        if (AutomaticUploader)
            AutomaticUploader->Poll();
        if (ManualUploader)
            ManualUploader->Poll();
    };
}

void TFyrnaLogElement::StopUploaders()
{
    // Cancelled first, so that a repeated read cannot poll the uploaders after they are stopped.
    FReread.Cancel();
    if (AutomaticUploader)
        AutomaticUploader->Stop();
    if (ManualUploader)
        ManualUploader->Stop();
}

void TFyrnaLogElement::DestroyMibObjects()
{
    // Also on the way out of the device's destructor, when its observers must hear nothing more.
    if (AutomaticUploader)
        AutomaticUploader->Announce = false;
    if (ManualUploader)
        ManualUploader->Announce = false;
    // Comes after Announce is cleared, because a change of state notifies the device's observers.
    StopUploaders();
    // The switch outlives the uploader.
    AutomaticWhenUnbound = IsAutomatic();
    // The uploaders point to the number objects, so they go before those are unregistered and
    // dropped.
    AutomaticUploader.reset();
    ManualUploader.reset();
    // Skipped when the element never bound or was already torn down.
    if (Registered) {
        UnregisterRealTime1(LatestObject);
        UnregisterRealTime1(EarliestObject);
        Registered = false;
    }
    // The device frees its shared objects itself.
    LatestObject = nullptr;
    EarliestObject = nullptr;
    // Lets the next MibSpecAvailable bind again, with the automatic switch remembered above.
    Bound = false;
}

void TFyrnaLogElement::PollingDisabled()
{
    // Only the work stops: the objects and uploaders stay bound and go on with the next poll.
    StopUploaders();
}

void TFyrnaLogElement::Config2Available()
{
    // Sets what CheckIdentity compares the controller with; an empty serial number is filled in
    // there later.
    SerialNumber = Fyrna().LastRegisteredCpuSerial;
    SoftwareVersion = Fyrna().LastRegisteredSoftwareVersion;
}

void TFyrnaLogElement::PollUploaders()
{
    // Must come first, or the uploaders would measure a new controller's numbers against the old
    // one's stored number.
    CheckIdentity();
    if (AutomaticUploader)
        AutomaticUploader->Poll();
    if (ManualUploader)
        ManualUploader->Poll();
}

void TFyrnaLogElement::NumbersPolled()
{
    TakeNumbers(false);
    // The uploaders are polled from the last callback and not here, so that numbers that moved can
    // be read again before a record is requested on their account.
    FReread.BearOut(EarliestObject, LatestObject, Numbers, [this] { TakeNumbers(true); }, [this] { PollUploaders(); });
}

void TFyrnaLogElement::RealTime1Available()
{
    NumbersPolled();
}

void TFyrnaLogElement::RealTime1Changed()
{
    NumbersPolled();
}

void TFyrnaLogElement::RealTime2Available()
{
    // This group does not carry the log numbers, so the uploaders work with those believed so far.
    PollUploaders();
}

void TFyrnaLogElement::RealTime2Changed()
{
    PollUploaders();
}

TFyrnaDataLogElement::TFyrnaDataLogElement(IFyrnaDevice& device) : TFyrnaLogElement(device, kDataLogKind) {}

bool TFyrnaDataLogElement::HasLog() const
{
    // At version 38 the element never binds and has no uploaders, but LogLocalValues still writes
    // its rows, as it needs neither.
    return Fyrna().RtdbVersionAbove38();
}

void TFyrnaDataLogElement::ClearStoredRecordNumbers()
{
    GetDBQueuer().ClearRemoteDataLogRecordNumbers(Rps().RpsId);
}

void TFyrnaDataLogElement::RealTime2Available()
{
    TFyrnaLogElement::RealTime2Available();
    LogLocalValues();
}

void TFyrnaDataLogElement::RealTime2Changed()
{
    TFyrnaLogElement::RealTime2Changed();
    LogLocalValues();
}

void TFyrnaDataLogElement::LogLocalValues()
{
    if (!LocalLogging)
        return;
    const TFyrna& device = Fyrna();
    // A missing element gives a null object, which LoggedValue turns into the not-available value.
    auto voltage = [&](TFyrnaVoltages::TObject which) { return device.Voltages ? device.Voltages->Object(which) : nullptr; };
    auto battery = [&](TFyrnaBatteries::TObject which) { return device.Batteries ? device.Batteries->Object(which) : nullptr; };
    // Positions matter: they match the rows StoreRecord writes for uploaded records, with load
    // current third and the last two columns not available.
    const TDataLogValues values{
        LoggedValue(voltage(TFyrnaVoltages::voInternalValue5)),
        LoggedValue(voltage(TFyrnaVoltages::voSystemVoltage)),
        LoggedValue(device.Load ? device.Load->LoadCurrent : nullptr),
        LoggedValue(battery(TFyrnaBatteries::boBatteryCurrent)),
        LoggedValue(battery(TFyrnaBatteries::boBatteryTemperature)),
        LoggedValue(battery(TFyrnaBatteries::boInternalValue1)),
        FyrnaNotAvailableValue(),
        FyrnaNotAvailableValue(),
    };
    // The row carries this computer's time, while an uploaded record carries the controller's time
    // stamp.
    GetDBQueuer().AddLocalDataLogRecordIfEnabled(Rps().RpsId, values, NowDateTime());
}

std::unique_ptr<TFyrnaAutomaticLogUploader> TFyrnaDataLogElement::CreateAutomaticUploader()
{
    // The latest object comes before the earliest. Both have the same type, so the compiler would
    // not notice a swap.
    return std::make_unique<TFyrnaAutomaticDataLogUploader>(Fyrna(), Kind.AutomaticKind, LocalLogging, IsAutomatic(),
                                                            LatestObject, EarliestObject);
}

std::unique_ptr<TFyrnaManualLogUploader> TFyrnaDataLogElement::CreateManualUploader()
{
    return std::make_unique<TFyrnaManualDataLogUploader>(Fyrna(), Kind.ManualKind, LocalLogging, IsAutomatic(),
                                                         LatestObject, EarliestObject);
}

// HasLog is not overridden, so binding depends only on the interface having both number objects.
TFyrnaEventLogElement::TFyrnaEventLogElement(IFyrnaDevice& device) : TFyrnaLogElement(device, kEventLogKind) {}

void TFyrnaEventLogElement::ClearStoredRecordNumbers()
{
    GetDBQueuer().ClearRemoteEventLogRecordNumbers(Rps().RpsId);
}

std::unique_ptr<TFyrnaAutomaticLogUploader> TFyrnaEventLogElement::CreateAutomaticUploader()
{
    return std::make_unique<TFyrnaAutomaticEventLogUploader>(Fyrna(), Kind.AutomaticKind, LocalLogging, IsAutomatic(),
                                                             LatestObject, EarliestObject);
}

std::unique_ptr<TFyrnaManualLogUploader> TFyrnaEventLogElement::CreateManualUploader()
{
    return std::make_unique<TFyrnaManualEventLogUploader>(Fyrna(), Kind.ManualKind, LocalLogging, IsAutomatic(),
                                                          LatestObject, EarliestObject);
}

}  // namespace ovd
