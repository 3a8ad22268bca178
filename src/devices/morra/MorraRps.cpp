/*
 * Runs a battery monitor as a Mini device: it builds the polling and upload elements, lets them
 * reach each other, and keeps the layout counts, standalone flag and log settings stored in the
 * RPS list. The counts have to be restored before Initialise, since the strings element sizes
 * itself from them. Once the unit's configuration is polled, the count getters copy the new values
 * over the stored ones, so the next save of the list carries them. Until Initialise the element
 * pointers are null, which the forwarding methods check.
 */
#include "devices/morra/MorraRps.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/MorraLogEntry.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/morra/MorraAlarmElement.h"
#include "devices/morra/MorraAlarms.h"
#include "devices/morra/MorraClock.h"
#include "devices/morra/MorraLifeTime.h"
#include "devices/morra/MorraLogElements.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/MorraSystemElements.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <algorithm>

namespace ovd {
namespace {

// The interface versions the Morra's interface files come in.
constexpr int kMorraVersions[] = {4, 5};
constexpr TMiniModelItems kMorraItems{.SupportedVersions = kMorraVersions, .SerialNumberItem = "cid-Morra-Serial-Number"};
// The list versions that added the counts, the standalone flag and the log settings, and those
// that kept one more flag after them.
constexpr int kLastListWithoutCounts = 16;
constexpr int kLastListWithoutStandalone = 17;
constexpr int kLastListWithoutLogSettings = 18;
constexpr int kFirstListWithExtraFlag = 20;
constexpr int kLastListWithExtraFlag = 22;

// The polled count within 0..most; none before the configuration was read.
std::optional<int> PolledCount(const TMibObject* obj, int most)
{
    if (!obj || !obj->GetValueIsSet())
        return std::nullopt;
    // A reported 7 with a limit of 4 becomes 4 and a negative count becomes 0, so callers can size
    // lists by the result.
    return std::clamp(obj->GetIntegerValue(), 0, most);
}

// The uploads of complete and partial discharges are on for a new device, the others off.
bool UploadOnByDefault(TMorraUploadLog log)
{
    return log == TMorraUploadLog::FullDischarge || log == TMorraUploadLog::PartialADischarge
           || log == TMorraUploadLog::PartialBDischarge;
}

}  // namespace

TMorraLogType MorraUploadLogType(TMorraUploadLog log)
{
    switch (log) {
    case TMorraUploadLog::EventLog:
        return ltOVD2Logged;
    case TMorraUploadLog::PartialADischarge:
        return ltPartialDischargeA;
    case TMorraUploadLog::PartialBDischarge:
        return ltPartialDischargeB;
    case TMorraUploadLog::FullDischarge:
        return ltFullDischarge;
    case TMorraUploadLog::YearlyFloat:
        return ltYearlyFloat;
    case TMorraUploadLog::WeeklyFloat:
        // Falls out to the return below the switch, which also answers a value outside the
        // enumeration.
        break;
    }
    return ltWeeklyFloat;
}

TMorra::TMorra() : TMorraParts(kMorraItems, NextServices())
{
    // The settings exist from construction on, since ReadFromStream, WriteToStream and
    // UploadLogSettings dereference them without a check, even if no element was made.
    for (int i = 0; i < kMorraUploadLogCount; ++i)
        UploadSettings[static_cast<size_t>(i)] =
            std::make_unique<TMorraLogSettings>(UploadOnByDefault(static_cast<TMorraUploadLog>(i)));
    LogSettings = std::make_unique<TMorraLogSettings>(false);
}

TMorra::~TMorra()
{
    PrepareToFreeElements();
    FreePendingChangeElement();
    // The elements go first, while the device is still complete: they were given references to it,
    // and the log elements also entries of UploadSettings, which is destroyed only after this
    // body.
    FreeElements(SystemParameters, Strings, AlarmElement, Clock, BatteryAlarms, SystemAlarms, Summary, LifeTimeLogs,
                 EventlogElement, WeeklyFloatLog, YearlyFloatLog, FullDischargeLog, PartialADischargeLog,
                 PartialBDischargeLog);
    LogSettings.reset();
}

void TMorra::InitDefaults()
{
    TMiniRps::InitDefaults();
    Standalone = false;
}

// Reads the fields in the order WriteToStream wrote them, each group only from lists new enough to
// hold it. A version 17 list gives the counts alone; a version 18 list adds the standalone flag
// but has no log settings.
void TMorra::ReadFromStream(TReader& reader, int listVersion)
{
    TMiniRps::ReadFromStream(reader, listVersion);
    BlocsPerString = 0;
    NumberOfStrings = 0;
    Standalone = false;
    if (listVersion > kLastListWithoutCounts) {
        BlocsPerString = std::clamp(reader.ReadInteger(), 0, kMorraMaxBlocs);
        NumberOfStrings = std::clamp(reader.ReadInteger(), 0, kMorraMaxStrings);
    }
    if (listVersion > kLastListWithoutStandalone)
        Standalone = reader.ReadBoolean();
    if (listVersion > kLastListWithoutLogSettings) {
        for (const auto& settings : UploadSettings)
            settings->ReadFromStream(reader, listVersion);
        LogSettings->ReadFromStream(reader, listVersion);
    }
    // Versions 20 to 22 carry one more flag here; it is read and dropped so that the reader stands
    // at the next item.
    if (listVersion >= kFirstListWithExtraFlag && listVersion <= kLastListWithExtraFlag)
        reader.ReadBoolean();
}

void TMorra::WriteToStream(TWriter& writer) const
{
    TMiniRps::WriteToStream(writer);
    // The getters are used instead of the fields, so a freshly polled layout is saved; blocs come
    // before strings, as ReadFromStream expects.
    writer.WriteInteger(GetBlocsPerString());
    writer.WriteInteger(GetNumberOfStrings());
    writer.WriteBoolean(Standalone);
    for (const auto& settings : UploadSettings)
        settings->WriteToStream(writer);
    LogSettings->WriteToStream(writer);
}

void TMorra::Initialise()
{
    TMiniRps::Initialise();
    SystemParameters = std::make_unique<TMorraSystemParameters>(*this);
    AddElement(SystemParameters.get());
    // Its constructor asks this device for both counts while Strings is still null, so the getters
    // answer with the stored ones.
    Strings = std::make_unique<TMorraStrings>(*this);
    AddElement(Strings.get());
    AlarmElement = std::make_unique<TMorraAlarmElement>(*this);
    AddElement(AlarmElement.get());
    Clock = std::make_unique<TMorraClock>(*this);
    AddElement(Clock.get());
    BatteryAlarms = std::make_unique<TMorraBatteryAlarmCollection>(*this);
    AddElement(BatteryAlarms.get());
    SystemAlarms = std::make_unique<TMorraSystemAlarmCollection>(*this);
    AddElement(SystemAlarms.get());
    Summary = std::make_unique<TMorraSummary>(*this);
    AddElement(Summary.get());
    LifeTimeLogs = std::make_unique<TMorraLifeTimeLogsContainer>(*this);
    AddElement(LifeTimeLogs.get());
    EventlogElement = std::make_unique<TMorraEventlogElement>(*this, UploadLogSettings(TMorraUploadLog::EventLog));
    AddElement(EventlogElement.get());
    // Each member is paired with its upload, so one loop gives the element its log type and the
    // settings entry that belongs to it.
    const std::pair<std::unique_ptr<TMorraDataLogElement>*, TMorraUploadLog> logs[] = {
        {&WeeklyFloatLog, TMorraUploadLog::WeeklyFloat},
        {&YearlyFloatLog, TMorraUploadLog::YearlyFloat},
        {&FullDischargeLog, TMorraUploadLog::FullDischarge},
        {&PartialADischargeLog, TMorraUploadLog::PartialADischarge},
        {&PartialBDischargeLog, TMorraUploadLog::PartialBDischarge},
    };
    for (const auto& [element, log] : logs) {
        *element = std::make_unique<TMorraDataLogElement>(*this, MorraUploadLogType(log), UploadLogSettings(log));
        AddElement(element->get());
    }
}

// Switching on just stores the flag. Switching off also cancels what is queued; before Initialise
// there is no element to cancel, and the stored setting is all that changes.
void TMorra::SetUploadEnabled(TMorraUploadLog log, bool enabled)
{
    UploadLogSettings(log).Enabled = enabled;
    if (enabled)
        return;
    if (log == TMorraUploadLog::EventLog) {
        if (EventlogElement)
            EventlogElement->CancelUpload();
        return;
    }
    // The element is found by log type: YearlyFloat maps to ltYearlyFloat, so the other four logs
    // keep their uploads.
    for (TMorraDataLogElement* element : {WeeklyFloatLog.get(), YearlyFloatLog.get(), FullDischargeLog.get(),
                                          PartialADischargeLog.get(), PartialBDischargeLog.get()})
        if (element && element->LogType == MorraUploadLogType(log))
            element->CancelUploads();
}

std::unique_ptr<TMibObject> TMorra::CreateAlarmReportFlagObject()
{
    std::unique_ptr<TMibObject> flag = MibSpec->CreateMibObject(QStringLiteral("ra-alarms-read"));
    flag->SetBooleanValue(true);
    return flag;
}

void TMorra::Config1Changed()
{
    // Against the counts known before this read: the getters take the new ones over.
    const int known = NumberOfStrings;
    const int knownBlocs = BlocsPerString;
    const std::optional<int> strings = Strings ? PolledCount(Strings->NumberOfStringsObject, kMorraMaxStrings) : std::nullopt;
    const std::optional<int> blocs = Strings ? PolledCount(Strings->BlocsPerStringObject, kMorraMaxBlocs) : std::nullopt;
    // With 2 strings known and 3 polled the flag goes up, and IsDataValid answers false because
    // the added string has no live values yet. A drop from 4 to 3 leaves it down, and so does a
    // count that is not set.
    LayoutGrew = (strings && *strings > known) || (blocs && *blocs > knownBlocs);
    TMiniRps::Config1Changed();
}

void TMorra::RealTime2Changed()
{
    // Lowered before the base class handles the event, so that whatever it sets off no longer
    // finds the layout marked as grown.
    LayoutGrew = false;
    TMiniRps::RealTime2Changed();
}

// Although const, this stores a polled count in the mutable field, so the last one stays available
// when the strings element or its object is gone or unset.
int TMorra::GetNumberOfStrings() const
{
    if (const std::optional<int> polled = Strings ? PolledCount(Strings->NumberOfStringsObject, kMorraMaxStrings) : std::nullopt)
        NumberOfStrings = *polled;
    return std::clamp(NumberOfStrings, 0, kMorraMaxStrings);
}

int TMorra::GetBlocsPerString() const
{
    if (const std::optional<int> polled = Strings ? PolledCount(Strings->BlocsPerStringObject, kMorraMaxBlocs) : std::nullopt)
        BlocsPerString = *polled;
    return std::clamp(BlocsPerString, 0, kMorraMaxBlocs);
}

void TMorra::SetStandalone(bool value)
{
    if (value == Standalone)
        return;
    Standalone = value;
    // The flag is kept even when nothing is saved, as for a device that belongs to no list.
    if (!IsApplicationClosing() && OwnerList())
        OwnerList()->SaveToFile();
}

void TMorra::LogRealTimeValues()
{
    if (!LogSettings->Enabled || !Strings)
        return;
    TDBQueuer& db = GetDBQueuer();
    const TMibObject* ambient = Summary ? Summary->AmbientTemperature : nullptr;
    // An unset or absent value is logged as 0, unlike a bloc voltage, which gets a marker of its
    // own below.
    auto real = [](const TMibObject* obj) { return obj && obj->GetValueIsSet() ? obj->GetRealValue() : 0.0f; };
    for (int i = 0; i < Strings->GetCount(); ++i) {
        const TMorraString& string = Strings->GetString(i);
        TAnalogLogEntry entry;
        entry.RecordNumber = kMorraOwnRecordNumber;
        entry.StringNumber = i + 1;
        entry.TimeStamp = NowDateTime();
        entry.Current = real(string.Current);
        entry.StringTemperature = real(string.Temperature);
        entry.AmbientTemperature = real(ambient);
        const int blocs = std::min(string.GetBlocCount(), kMorraBlocsPerString);
        for (int b = 0; b < blocs; ++b) {
            const TMibObject* voltage = string.GetBloc(b).Voltage;
            entry.BlocVoltages[static_cast<size_t>(b)] =
                voltage && voltage->GetValueIsSet() ? voltage->GetIntegerValue() : kMorraInvalidBlocVoltage;
        }
        db.AddLocalAnalogLogEntry(RpsId, entry);
        db.RefreshDataLogForms(RpsId);
    }
}

void TMorra::ClearLatchedAlarms()
{
    if (AlarmElement)
        AlarmElement->QueueClearLatchedAlarms();
}

bool TMorra::IsDataValid() const
{
    return Registered && !LayoutGrew;
}

void TMorra::NotifyStructureChanged()
{
    TMessage message{.Msg = WM_MORRA_STRUCTURE_CHANGED};
    NotifyObservers(message);
}

void TMorra::NotifyEventsUploaded()
{
    TMessage message{.Msg = WM_MORRA_EVENTS_UPLOADED};
    NotifyObservers(message);
}

// The object belongs to the strings element, which releases it in DestroyMibObjects, so callers
// ask again rather than keep the pointer.
const TMibObject* TMorra::NumberOfStringsObject() const
{
    return Strings ? Strings->NumberOfStringsObject : nullptr;
}

const TMibObject* TMorra::BlocsPerStringObject() const
{
    return Strings ? Strings->BlocsPerStringObject : nullptr;
}

void TMorra::ReconcileAlarmCollections()
{
    if (BatteryAlarms)
        BatteryAlarms->Reconcile();
    if (SystemAlarms)
        SystemAlarms->Reconcile();
    if (Strings)
        Strings->ReconcileAlarms();
}

void TMorra::StructureChanged()
{
    // The device's node brings its string and bloc nodes in step and saves the list, which keeps
    // the counts.
    NotifyStructureChanged();
}

}  // namespace ovd
