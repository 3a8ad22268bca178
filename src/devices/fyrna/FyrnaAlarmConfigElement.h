#pragma once
// The Fyrna device's alarm configuration: which system alarms exist and are enabled, urgent, named
// and grouped, which rectifier alarm kinds are enabled as urgent or non-urgent, the four summary
// alarms, and the reporting setting of each alarm. One configuration object per alarm, built when
// the interfaces are loaded and polled with the configuration groups. The alarm-state machines read
// them, or snapshot copies of them while the device's configuration is newer than the last poll.

#include "devices/fyrna/FyrnaElement.h"
#include "devices/fyrna/FyrnaFunction.h"

#include <memory>
#include <vector>

namespace ovd {

class TMibSpec;

// A system or summary alarm whose reporting the device may be told of.
class TFyrnaReportedAlarmConfig : public TFyrnaElement {
public:
    using TFyrnaElement::TFyrnaElement;
    virtual QString GetName() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool IsUrgent() const = 0;
    // The editable reporting setting; null when the interface or the alarm's state has none.
    virtual TMibObject* GetReportObject() const = 0;
};

class TFyrnaSystemAlarmConfig : public TFyrnaReportedAlarmConfig {
public:
    TFyrnaSystemAlarmConfig(IFyrnaDevice& device, int alarmNumber);
    ~TFyrnaSystemAlarmConfig() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config1Available() override { UpdateConfig2Objects(); }
    void Config1Changed() override { UpdateConfig2Objects(); }
    void Config2Available() override { NameReportObject(); }
    void Config2Changed() override { NameReportObject(); }

    // The label as text; empty while it has no value.
    QString GetName() const override;
    bool IsEnabled() const override;
    bool IsUrgent() const override;
    TMibObject* GetReportObject() const override { return Report; }
    // 0 without a group object and on a release-4 device that no Pontal holds.
    int GetGroup() const;
    // A copy that owns fresh, unregistered cells of the configuration interface.
    std::unique_ptr<TFyrnaSystemAlarmConfig> CreateCopy() const;
    // Every owned object unset, so that it is read again.
    void ClearCopyValues();

    // Editable, poll list 2; only while enabled and the real-time interface is above 38.
    TMibObject* Report = nullptr;
    // Poll list 1: 20 enabled, 21 disabled.
    TMibObject* Status = nullptr;
    const int AlarmNumber;
    // Editable, poll list 2, while enabled.
    TMibObject* Label = nullptr;
    // Poll list 2 while enabled: 210 urgent, 211 non-urgent.
    TMibObject* Urgency = nullptr;
    // Editable, poll list 1; only when the configuration interface is above 190.
    TMibObject* Group = nullptr;
    bool Config2Created = false;
    bool IsCopy = false;

private:
    void UpdateConfig2Objects();
    void ReleaseConfig2Objects();
    void NameReportObject();

    std::vector<std::unique_ptr<TMibObject>> FOwned;
};

// The four summary alarms differ only in the row of their names.
struct TFyrnaSummaryAlarmRow {
    bool Urgent;
    const char* Status;
    const char* Report;
    const char* Name;
};

class TFyrnaSummaryAlarmConfig : public TFyrnaReportedAlarmConfig {
public:
    TFyrnaSummaryAlarmConfig(IFyrnaDevice& device, const TFyrnaSummaryAlarmRow& row, bool copyable);
    ~TFyrnaSummaryAlarmConfig() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    QString GetName() const override;
    bool IsEnabled() const override;
    bool IsUrgent() const override { return Row.Urgent; }
    TMibObject* GetReportObject() const override { return Report; }
    // Null for the system summaries; the rectifier summaries copy their status object.
    std::unique_ptr<TFyrnaSummaryAlarmConfig> CreateCopy() const;
    void ClearCopyValue();

    const TFyrnaSummaryAlarmRow& Row;
    // The rectifier summaries only.
    const bool Copyable;
    TMibObject* Report = nullptr;
    // Poll list 2; 20 enabled.
    TMibObject* Status = nullptr;
    bool IsCopy = false;

private:
    std::unique_ptr<TMibObject> FOwnedStatus;
};

class TFyrnaRectifierAlarmConfig : public TFyrnaElement {
public:
    TFyrnaRectifierAlarmConfig(IFyrnaDevice& device, int alarmNumber, QString name);
    ~TFyrnaRectifierAlarmConfig() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    QString GetName() const;
    // Both enables read and at least one at 20.
    bool IsEnabled() const;
    bool IsUrgent() const;
    std::unique_ptr<TFyrnaRectifierAlarmConfig> CreateCopy() const;
    void ClearCopyValues();

    const int AlarmNumber;
    const QString Name;
    // Poll list 2; 20 enabled.
    TMibObject* UrgentEnable = nullptr;
    TMibObject* NonUrgentEnable = nullptr;
    bool IsCopy = false;

private:
    std::vector<std::unique_ptr<TMibObject>> FOwned;
};

class TFyrnaAlarmConfigElement : public TFyrnaElement {
public:
    explicit TFyrnaAlarmConfigElement(IFyrnaDevice& device);
    ~TFyrnaAlarmConfigElement() override;

    virtual TFyrnaReportedAlarmConfig* GetReportedAlarmConfig(int index) const { return Reported.at(static_cast<size_t>(index)); }
    virtual int GetReportedCount() const { return static_cast<int>(Reported.size()); }
    // 1-based index is not used: index 0 is alarm 1.
    virtual TFyrnaSystemAlarmConfig* GetSystemAlarmConfig(int index) const;
    virtual int GetSystemAlarmCount() const { return static_cast<int>(SystemAlarms.size()); }
    virtual TFyrnaRectifierAlarmConfig* GetRectifierAlarmConfig(int index) const;
    virtual int GetRectifierAlarmCount() const { return static_cast<int>(RectifierAlarms.size()); }
    // 0 urgent, 1 non-urgent, 2 urgent rectifier, 3 non-urgent rectifier summary; null before the
    // interfaces are known.
    TFyrnaSummaryAlarmConfig* GetSummaryAlarmConfig(int index) const;

    void MibSpecAvailable() override;
    void ConfigCrcReset() override;
    void DestroyMibObjects() override;
    void Config1Available() override;
    void Config2Available() override;
    void Config1Changed() override;
    void Config2Changed() override;

    // The system alarms are bound: their count has been read, or the interface gives none to read.
    bool SystemAlarmsKnown() const;

    // The configuration CRC when the configuration groups were last reset to be read again.
    int ConfigCrcAtReset = 0;
    // Summaries, system alarms, rectifier alarms; owns them.
    std::vector<std::unique_ptr<TFyrnaElement>> AllConfigs;
    std::vector<TFyrnaReportedAlarmConfig*> Reported;
    std::vector<TFyrnaSummaryAlarmConfig*> Summaries;
    std::vector<TFyrnaSystemAlarmConfig*> SystemAlarms;
    std::vector<TFyrnaRectifierAlarmConfig*> RectifierAlarms;

private:
    void ForEachConfig(void (TFyrnaElement::*hook)());
    void RebuildReported();
    void BindSystemAlarms();

    // "ca-Num-Of-System-Alarms", read with configuration group 2; null without it.
    TMibObject* SystemAlarmCountObject = nullptr;
};

// The configuration CRC the device's polling manager holds now; 0 without one.
int FyrnaConfigCrc(const TRps& rps);
// The object (when there is one) is marked unset, so that it is read again.
void FyrnaMarkUnset(TMibObject* obj);

}  // namespace ovd
