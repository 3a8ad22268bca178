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
    // Slave 0 is the master.
    TBelkoRectifier(TMiniRps& rps, int position, int slave) : TMiniRectifier(rps), Position(position), Slave(slave) {}

    // The five cells of the position; presence, faults and shutdown join real-time group 1.
    void BindObjects(int position);

    int Position;
    const int Slave;

protected:
    int EventNumber() const override { return Position; }

private:
    // The table items' command names: "rectt" and "rectct" for the master, "rects1t" and
    // "rectcs1t" for slave 1.
    QString ValueTable() const;
    QString ControlTable() const;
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
    TBelkoRectifier& GetRectifier(int position) { return Rectifiers.at(static_cast<size_t>(position - 1)); }
    const TBelkoRectifier& GetRectifier(int position) const { return Rectifiers.at(static_cast<size_t>(position - 1)); }

    const int Slave;
    bool Destroying = false;
    bool Bound = false;
    // Held in place: a device has two dozen.
    std::array<TBelkoRectifier, kPositions> Rectifiers;
    TMibObject* OutputPower = nullptr;
    TMibObject* RatedCurrent = nullptr;

protected:
    void Forward(void (TMiniElement::*hook)()) override;
};

}  // namespace ovd
