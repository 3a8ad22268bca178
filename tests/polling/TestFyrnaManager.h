/*
 * Creates the objects of a fixed list of names from a TMibSpec, puts them into the poll lists and
 * passes polling and command calls on to a coordinator, while the enabling and stop reports go on
 * to the device. Two kept copies decide later answers: SerialNumberPolled stores the serial that
 * CheckIdentity compares with, and resetConfigCrcValue stores the CRC that hasConfigCrcChanged
 * compares with. So the serial has to be taken before an identity check, and the CRC counts as
 * changed until the first reset.
 */
#pragma once
// The polling manager of a small Fyrna test model: its poll lists from the test interface, its
// slots handing over to a polling coordinator, the CRC it last saw, registration after the first
// full poll. Shared by the end-to-end tests and the polling benchmark.

#include "devices/framework/StubPollingManager.h"
#include "polling/OvdPollingCoordinator.h"
#include "devices/framework/Rps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <QStringList>
#include <map>
#include <memory>
#include <optional>

namespace ovd::test {

// Data items of the test interface.
inline constexpr int kCrcId = 16387;
inline constexpr int kVersionId = 16393;
inline constexpr int kIdentityId = 16394;
inline constexpr int kSiteId = 16395;
inline constexpr int kFloatId = 16396;
inline constexpr int kDelayId = 16397;
inline constexpr int kAlarmId = 16404;
inline constexpr int kBusId = 16405;
inline constexpr int kLoadId = 16406;
inline constexpr int kTestId = 16407;
inline constexpr int kTestStateId = 16408;
// The hold's step.
inline constexpr int kHoldMs = 5000;

// Pads with NUL bytes up to size: Text("abc") is three letters and 13 NULs. A longer text keeps
// its full length, since leftJustified does not cut unless told to.
inline QByteArray Text(const char* text, int size = 16)
{
    return QByteArray(text).leftJustified(size, '\0');
}

// The model's polling manager: its lists from the test interface, its slots handing over to the
// coordinator, the CRC it last saw, registration after the first full poll.
class TTestFyrnaManager : public TStubPollingManager {
public:
    // The timers come from the caller, so a test can fire them itself, while the comms part is
    // taken from DefaultPollingServices at construction.
    TTestFyrnaManager(TRps& rps, const TMibSpec& spec, TCommTimerFactory timers)
        : Rps(rps),
          Coordinator(rps, TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = std::move(timers)})
    {
        // EditableNames is read here, so a test has to fill it before it constructs the manager.
        for (const char* name : {"cid-CPU-Serial-Number", "cid-Software-Version", "ccc-Configuration-CRC",
                                 "ral-Alarm-State", "csite-Site-Name", "csite-Site-Address", "clim-Float-Voltage",
                                 "clim-Alarm-Delay", "rrd-Bus-Voltage", "rctl-Battery-Test-State",
                                 "rrd-Load-Current", "rctl-Battery-Test"})
            Objects[QLatin1String(name)] = EditableNames.contains(QLatin1String(name))
                                               ? std::make_unique<TEditableMibObject>(spec.GetItemSpec(QLatin1String(name)))
                                               : spec.CreateMibObject(QLatin1String(name));
        // Has to follow the loop: Object uses at(), which throws for a name that is not in the
        // map.
        CreateMibObjects();
    }
    ~TTestFyrnaManager() override { FreeMibObjects(); }

    TMibObject& Object(const char* name) { return *Objects.at(QLatin1String(name)); }

    // The lists get plain addresses of objects that the Objects map owns. rctl-Battery-Test is
    // created but joins no list.
    void CreateMibObjects() override
    {
        SerialNumberList->Add(&Object("cid-CPU-Serial-Number"));
        InterfaceVersionsList->Add(&Object("cid-Software-Version"));
        ConfigCrcObject = &Object("ccc-Configuration-CRC");
        AlarmStateList->Add(&Object("ral-Alarm-State"));
        Config1List->Add(&Object("csite-Site-Name"));
        Config1List->Add(&Object("csite-Site-Address"));
        Config2List->Add(&Object("clim-Float-Voltage"));
        Config2List->Add(&Object("clim-Alarm-Delay"));
        RealTime1List->Add(&Object("rrd-Bus-Voltage"));
        RealTime1List->Add(&Object("rctl-Battery-Test-State"));
        RealTime2List->Add(&Object("rrd-Load-Current"));
    }
    // An unread CRC answers 0, the same as a CRC whose value is 0.
    int GetConfigCrc() const override { return ConfigCrcObject->GetValueIsSet() ? ConfigCrcObject->GetIntegerValue() : 0; }
    QString GetCpuSerialNumber() const override { return FSerial; }
    TMonitorType GetMonitorType() const override { return TMonitorType::Fyrna; }
    int GetInterfaceMajorVersion() const override { return 1; }

    void StartPolling() override { Coordinator.EnableComms(); }
    void StopPolling() override { Coordinator.DisableComms(); }
    void PollAlarmsNow() override { Coordinator.RequestAlarmPoll(); }
    void PollDataNow() override { Coordinator.RequestDataPoll(); }
    void RequestDataPoll() override { Coordinator.RequestBackgroundDataPoll(); }
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override
    {
        return Coordinator.AddCommand(std::move(command));
    }
    void CancelCommand(TCommandHandle handle) override { Coordinator.CancelCommand(handle); }

    void EnablingComplete() override { Rps.EnablingComplete(); }
    void PollingStopped() override { Rps.PollingStopped(); }
    void SerialNumberPolled() override { FSerial = Object("cid-CPU-Serial-Number").GetStringValue(); }
    // FSerial is empty until SerialNumberPolled has run, so before that a non-empty serial is
    // refused.
    void CheckIdentity() override
    {
        if (Object("cid-CPU-Serial-Number").GetStringValue() != FSerial)
            throw EDontLikeThoseMibObjects(QStringLiteral("Another RPS answers."));
    }
    void PollComplete() override
    {
        if (!Rps.Registered)
            Rps.MarkRegistered();
    }
    // With no CRC kept yet the answer is true, even when the CRC reads 0. After a reset at 7, a
    // CRC of 7 gives false and 8 gives true.
    bool hasConfigCrcChanged() override { return !FKnownCrc || *FKnownCrc != GetConfigCrc(); }
    void resetConfigCrcValue() override { FKnownCrc = GetConfigCrc(); }

    TRps& Rps;
    std::map<QString, std::unique_ptr<TMibObject>> Objects;
    // Objects the test edits.
    static inline QStringList EditableNames;
    // Declared after Objects, so it is destroyed first, while the objects still exist.
    TOvdPollingCoordinator Coordinator;

private:
    QString FSerial;
    std::optional<int> FKnownCrc;
};

}  // namespace ovd::test
