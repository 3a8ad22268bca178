#pragma once
// The Morra battery monitor: up to four battery strings of up to 25 blocs, their live values, the
// unit's clock, identity and battery summary, and its summary alarms, on the Mini framework. It
// keeps the last known string and bloc counts and whether it stands alone in the RPS list.

#include "db/MorraLogType.h"
#include "devices/morra/MorraLogSettings.h"
#include "devices/morra/MorraParts.h"

#include <array>
#include <memory>
#include <optional>

namespace ovd {

class TMorraAlarmElement;
class TMorraBatteryAlarmCollection;
class TMorraClock;
class TMorraLifeTimeLogsContainer;
class TMorraDataLogElement;
class TMorraEventlogElement;
class TMorraSystemAlarmCollection;
class TMorraStrings;
class TMorraSummary;
class TMorraSystemParameters;

// Sent after a batch of the unit's events was handed to the database.
constexpr unsigned WM_MORRA_EVENTS_UPLOADED = 1473;

// The Morra's log uploads in the order the RPS list keeps their settings.
enum class TMorraUploadLog { EventLog, PartialADischarge, PartialBDischarge, FullDischarge, YearlyFloat, WeeklyFloat };
constexpr int kMorraUploadLogCount = 6;
// The log type each upload stores its rows under (the event log: ltOVD2Logged).
TMorraLogType MorraUploadLogType(TMorraUploadLog log);

class TMorra : public TMorraParts, public TMiniNextServices<TMorra> {
public:
    TMorra();
    ~TMorra() override;

    void InitDefaults() override;
    void ReadFromStream(TReader& reader, int listVersion) override;
    void WriteToStream(TWriter& writer) const override;
    // The framework's elements, then the Morra's in the order they hear every event.
    void Initialise() override;

    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override;
    // Notes whether the unit reports more strings or blocs than known.
    void Config1Changed() override;
    void RealTime2Changed() override;
    // With local datalogging on, one row of each string's polled values, then the data-log views
    // refresh.
    void LogRealTimeValues() override;
    // The unit is asked to clear its latched alarms.
    void ClearLatchedAlarms() override;

    // The polled counts once the configuration was read (kept from then on), else the last known;
    // within 0..4 strings and 0..25 blocs.
    int GetNumberOfStrings() const override;
    int GetBlocsPerString() const override;
    int GetStringCount() const override { return GetNumberOfStrings(); }
    bool GetStandalone() const override { return Standalone; }
    // A change saves the RPS list unless the program is closing.
    void SetStandalone(bool value) override;
    // Registered, and the values polled for the layout now known.
    bool IsDataValid() const;

    void NotifyStructureChanged() override;
    void NotifyEventsUploaded() override;
    void StructureChanged() override;
    const TMibObject* NumberOfStringsObject() const override;
    const TMibObject* BlocsPerStringObject() const override;
    TMorraClock* ClockPart() const override { return Clock.get(); }
    TMorraAlarmElement* AlarmPart() const override { return AlarmElement.get(); }
    void ReconcileAlarmCollections() override;

    // The settings of each upload (the log elements use them; the list keeps them here, also for a
    // device whose interface is not loaded) and the device's own logging.
    TMorraLogSettings& UploadLogSettings(TMorraUploadLog log) const { return *UploadSettings.at(static_cast<size_t>(log)); }
    // An upload switched off stops at once: what it queued is cancelled.
    void SetUploadEnabled(TMorraUploadLog log, bool enabled);

    mutable int BlocsPerString = 0;
    mutable int NumberOfStrings = 0;
    bool Standalone = false;
    bool LayoutGrew = false;
    std::unique_ptr<TMorraSystemParameters> SystemParameters;
    std::unique_ptr<TMorraStrings> Strings;
    std::unique_ptr<TMorraAlarmElement> AlarmElement;
    std::unique_ptr<TMorraClock> Clock;
    std::unique_ptr<TMorraBatteryAlarmCollection> BatteryAlarms;
    std::unique_ptr<TMorraSystemAlarmCollection> SystemAlarms;
    std::unique_ptr<TMorraSummary> Summary;
    std::unique_ptr<TMorraLifeTimeLogsContainer> LifeTimeLogs;
    std::unique_ptr<TMorraEventlogElement> EventlogElement;
    std::unique_ptr<TMorraDataLogElement> WeeklyFloatLog;
    std::unique_ptr<TMorraDataLogElement> YearlyFloatLog;
    std::unique_ptr<TMorraDataLogElement> FullDischargeLog;
    std::unique_ptr<TMorraDataLogElement> PartialADischargeLog;
    std::unique_ptr<TMorraDataLogElement> PartialBDischargeLog;
    std::array<std::unique_ptr<TMorraLogSettings>, kMorraUploadLogCount> UploadSettings;
    std::unique_ptr<TMorraLogSettings> LogSettings;
};

}  // namespace ovd
