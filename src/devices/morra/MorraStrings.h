#pragma once
// The battery strings of a Morra and their blocs: the objects that hold each string's and bloc's
// live values. The strings element follows the unit's polled counts at every configuration read,
// adding and freeing strings and blocs at the end.

#include "devices/morra/MorraElement.h"

#include <QList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovd {

class TAlarm;
class TMorraBlocAlarmCollection;
class TMorraStringAlarmCollection;

class TMorraBloc : public TMiniElement {
public:
    // Stands for a bloc that is not measured.
    static constexpr int kNotMeasured = 65535;

    // String and Index are 0-based.
    TMorraBloc(TMorraParts& morra, int string, int index);
    ~TMorraBloc() override;

    void MibSpecAvailable() override;
    // The first call makes the bloc's real-time objects.
    void Config1Available() override;
    void DestroyMibObjects() override;

    // A voltage was read and is not kNotMeasured.
    bool IsMeasured() const;
    // The voltage read, kNotMeasured when none.
    int GetVoltageValue() const;
    // "N/A" for a bloc that is not measured.
    QString GetVoltageText() const;
    void GetActiveAlarms(QList<TAlarm*>& list) const;

    std::unique_ptr<TMorraBlocAlarmCollection> BlocAlarms;
    const int String;
    const int Index;
    TMibObject* Voltage = nullptr;
    TMibObject* EstimatedCapacity = nullptr;
    TMibObject* StateOfHealth = nullptr;
    TMibObject* PreciseCapacity = nullptr;
    bool ObjectsMade = false;
};

class TMorraString : public TMiniElement {
public:
    // Made with the device's blocs per string, unbound; Index is 0-based.
    TMorraString(TMorraParts& morra, int index);
    ~TMorraString() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    // The first call makes the string's real-time objects; then every bloc's.
    void Config1Available() override;

    // Blocs added or freed at the end; new ones bind to a loaded interface. True when any were.
    bool ResizeBlocs(int count);
    // The sum of the measured blocs' voltages.
    int GetTotalVoltage() const;
    bool HasMeasuredBloc() const;
    // TMorraBloc::kNotMeasured when no bloc is measured.
    int GetLowestBlocVoltage() const;
    void GetActiveAlarms(QList<TAlarm*>& list) const;
    TMorraBloc& GetBloc(int index) const { return *Blocs.at(static_cast<size_t>(index)); }
    int GetBlocCount() const { return static_cast<int>(Blocs.size()); }

    TMorraParts& Morra;
    const int Index;
    std::unique_ptr<TMorraStringAlarmCollection> StringAlarms;
    std::vector<std::unique_ptr<TMorraBloc>> Blocs;
    TMibObject* Current = nullptr;
    TMibObject* Temperature = nullptr;
    TMibObject* AmpHoursDischarged = nullptr;
    TMibObject* AverageReserveCharge = nullptr;
    TMibObject* WorstReserveCharge = nullptr;
    TMibObject* AverageReserveTime = nullptr;
    TMibObject* WorstReserveTime = nullptr;
    TMibObject* EstimatedCapacity = nullptr;
    TMibObject* PreciseCapacity = nullptr;
    TMibObject* StateOfHealth = nullptr;
    TMibObject* EstimatedCapacityTime = nullptr;
    TMibObject* PreciseCapacityTime = nullptr;
    TMibObject* StateOfHealthTime = nullptr;
    bool ObjectsMade = false;
};

class TMorraStrings : public TMorraElement {
public:
    // Makes the strings of the device's counts and tells the observers.
    explicit TMorraStrings(TMorraParts& morra);
    ~TMorraStrings() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config1Available() override { FollowPolledCounts(); }
    void Config2Changed() override { FollowPolledCounts(); }
    // For the strings up to the polled count.
    void Config2Available() override;
    // The alarms of each string up to the polled count, then of its blocs.
    void ReconcileAlarms() override;
    // The worst alarm state of string s at [100 + s], of bloc b of string s at [b * 4 + s]; the
    // entries of absent strings and blocs keep what they held.
    void GetAlarmStates(std::array<std::uint8_t, 104>& states) const;

    TMorraString& GetString(int index) const { return *Strings.at(static_cast<size_t>(index)); }
    int GetCount() const { return static_cast<int>(Strings.size()); }

    TMibObject* NumberOfStringsObject = nullptr;
    TMibObject* BlocsPerStringObject = nullptr;
    std::vector<std::unique_ptr<TMorraString>> Strings;

private:
    // Strings and their blocs resized to the device's counts, new ones bound; the device tells of a
    // change.
    void FollowPolledCounts();
};

}  // namespace ovd
