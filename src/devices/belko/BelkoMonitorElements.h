#pragma once
// The four controllers of a Belko (the master and slaves 1 to 3): each with its rectifiers, its
// low-volts disconnect, its alarm-LED summary cells, and for a slave its presence and bus voltage.

#include "devices/belko/BelkoElementGroup.h"
#include "devices/belko/BelkoRectifierElements.h"

#include <array>
#include <memory>

namespace ovd {

class TBelkoParts;
class TBelkoLowVoltsDisconnect;

class TBelkoMonitor : public TBelkoElementGroup {
public:
    // Slave 0 is the master.
    TBelkoMonitor(TMiniRps& rps, int slave);
    ~TBelkoMonitor() override;

    // The controller's own objects, then its rectifiers' and LVDs'. A slave's presence comes
    // first; its own cells and its rectifiers' are made when it is first reported present.
    void BindObjects(int index);
    void DestroyMibObjects() override;
    void Config1Available() override;
    void Config1Changed() override;

    // False while the alarm's active cell holds no value.
    bool IsLvdFailed() const;
    virtual bool IsLvd2Failed() const { return false; }
    // Looks for an active alarm of the rectifier at Position (1 to 6), then for the controller's
    // alarms over several rectifiers; True with its urgency when one is active.
    bool GetRectifierAlarmSeverity(int position, bool& urgent) const;
    void GetName(QString& name) const;
    // 10 failed, 8 active, 2 enabled, else 1.
    std::uint8_t GetLvdState() const;
    // The active column of the controller's alarm table.
    QString AlarmActiveColumn() const;

    // The alarm kind of the controller's alarm table: 2 master, 3 to 5 slaves 1 to 3.
    const int Kind;
    std::unique_ptr<TBelkoRectifiers> Rectifiers;
    // The controller's disconnects, filled by the control processes; null until then.
    std::unique_ptr<TBelkoLowVoltsDisconnect> Lvd;
    std::unique_ptr<TBelkoLowVoltsDisconnect> Lvd2;
    TMibObject* PresentObject = nullptr;
    TMibObject* SummaryActive1 = nullptr;
    TMibObject* SummaryActive2 = nullptr;
    TMibObject* BusVoltage = nullptr;
    // The active cells of the LVD failed alarms; taken, not polled (the alarm tables poll them).
    TMibObject* LvdFailedActive = nullptr;
    TMibObject* Lvd2FailedActive = nullptr;

    // The controller's cells and its rectifiers' are made (and stay made once made).
    bool CellsBound = false;

protected:
    int Slave() const { return Kind - 2; }
    void Forward(void (TMiniElement::*hook)()) override;

private:
    void BindCells();
    bool ReportedPresent() const;
};

class TBelkoMasterMonitor : public TBelkoMonitor {
public:
    explicit TBelkoMasterMonitor(TMiniRps& rps) : TBelkoMonitor(rps, 0) {}
    bool IsLvd2Failed() const override;
    std::uint8_t GetLvd2State() const;
};

// Slave 1, 2 or 3.
class TBelkoSlaveMonitor : public TBelkoMonitor {
public:
    TBelkoSlaveMonitor(TMiniRps& rps, int slave) : TBelkoMonitor(rps, slave) {}
};

// Forwards nothing while it is being destroyed.
class TBelkoMonitors : public TBelkoElementGroup {
public:
    static constexpr int kMonitors = 4;

    explicit TBelkoMonitors(TMiniRps& rps);
    ~TBelkoMonitors() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    // Index 1 master, 2 to 4 slaves 1 to 3.
    TBelkoMonitor& GetMonitor(int index) const { return *Monitors.at(static_cast<size_t>(index - 1)); }

    std::array<std::unique_ptr<TBelkoMonitor>, kMonitors> Monitors;
    bool Destroying = false;

protected:
    void Forward(void (TMiniElement::*hook)()) override;
};

// Gives each controller of the device its disconnects.
void CreateBelkoLowVoltsDisconnects(TBelkoParts& rps, TBelkoMonitors& monitors);

}  // namespace ovd
