#pragma once
// The six rectifier positions of one Belko controller, with the shutdown and restart commands of
// the rack layout's menu.

#include "devices/belko/BelkoElementGroup.h"
#include "devices/mini/MiniRectifier.h"

#include <array>
#include <memory>

namespace ovd {

using TBelkoRectifierState = TMiniRectifierState;

class TBelkoRectifier : public TMiniRectifier {
public:
    TBelkoRectifier(TMiniRps& rps, int position) : TMiniRectifier(rps), Position(position) {}

    // The five cells of the position; presence, faults and shutdown join real-time group 1.
    void BindObjects(int position);

    int Position;

protected:
    // The table items' command names: "rectt" and "rectct" for the master.
    virtual QString ValueTable() const = 0;
    virtual QString ControlTable() const = 0;
    int EventNumber() const override { return Position; }
};

class TBelkoMasterRectifier : public TBelkoRectifier {
public:
    using TBelkoRectifier::TBelkoRectifier;

protected:
    QString ValueTable() const override { return QStringLiteral("rectt"); }
    QString ControlTable() const override { return QStringLiteral("rectct"); }
};

// Slave 1, 2 or 3.
class TBelkoSlaveRectifier : public TBelkoRectifier {
public:
    TBelkoSlaveRectifier(TMiniRps& rps, int position, int slave) : TBelkoRectifier(rps, position), Slave(slave) {}

    const int Slave;

protected:
    QString ValueTable() const override { return QStringLiteral("rects%1t").arg(Slave); }
    QString ControlTable() const override { return QStringLiteral("rectcs%1t").arg(Slave); }
};

// One controller's rectifiers, with its output power and rated current.
class TBelkoRectifiers : public TBelkoElementGroup {
public:
    static constexpr int kPositions = 6;

    // Slave 0 is the master.
    TBelkoRectifiers(TMiniRps& rps, int slave);
    ~TBelkoRectifiers() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    // Position 1 to 6.
    TBelkoRectifier& GetRectifier(int position) const { return *Rectifiers.at(static_cast<size_t>(position - 1)); }

    const int Slave;
    bool Destroying = false;
    bool Bound = false;
    std::array<std::unique_ptr<TBelkoRectifier>, kPositions> Rectifiers;
    TMibObject* OutputPower = nullptr;
    TMibObject* RatedCurrent = nullptr;

protected:
    void Forward(void (TMiniElement::*hook)()) override;
};

}  // namespace ovd
