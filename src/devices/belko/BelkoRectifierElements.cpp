/*
 * Holds the six rectifiers of one controller, binds their cells and the controller's output power
 * and rated current, and passes events on to each position. The slave number picks the table
 * names. Bound and Destroying guard the teardown, which can be reached from the owning controller
 * as well as from the destructor.
 */
#include "devices/belko/BelkoRectifierElements.h"

#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"

#include <utility>

namespace ovd {

QString TBelkoRectifier::ValueTable() const
{
    return Slave == 0 ? QStringLiteral("rectt") : QStringLiteral("rects%1t").arg(Slave);
}

QString TBelkoRectifier::ControlTable() const
{
    return Slave == 0 ? QStringLiteral("rectct") : QStringLiteral("rectcs%1t").arg(Slave);
}

namespace {

// Expands indices 0 to 5 into rectifiers at positions 1 to 6, built directly in the array because
// the class has no default constructor.
template <std::size_t... Index>
std::array<TBelkoRectifier, sizeof...(Index)> MakeRectifiers(TMiniRps& rps, int slave, std::index_sequence<Index...>)
{
    return {TBelkoRectifier(rps, static_cast<int>(Index) + 1, slave)...};
}

}  // namespace

void TBelkoRectifier::BindObjects(int position)
{
    Position = position;
    BindCells(ValueTable(), ControlTable(), position, true);
}

TBelkoRectifiers::TBelkoRectifiers(TMiniRps& rps, int slave)
    : TBelkoElementGroup(rps), Slave(slave), Rectifiers(MakeRectifiers(rps, slave, std::make_index_sequence<kPositions>()))
{
}

TBelkoRectifiers::~TBelkoRectifiers()
{
    // Teardown runs before the flag is set, since both DestroyMibObjects and Forward return at
    // once when Destroying is true.
    TBelkoRectifiers::DestroyMibObjects();
    Destroying = true;
}

void TBelkoRectifiers::MibSpecAvailable()
{
    // The prefix is "crect" for the master and, for example, "crects2" for slave 2.
    const QString table = Slave == 0 ? QStringLiteral("crect") : QStringLiteral("crects%1").arg(Slave);
    OutputPower = CreateConfigObject(table + QStringLiteral("-Rectifier-Output-Power"));
    RatedCurrent = CreateConfigObject(table + QStringLiteral("-Rated-Rectifier-Current"));
    for (int position = 1; position <= kPositions; ++position)
        GetRectifier(position).BindObjects(position);
    Bound = true;
}

void TBelkoRectifiers::DestroyMibObjects()
{
    // Covers a repeated teardown and a slave that was never reported present, whose rectifiers
    // were never bound.
    if (!Bound || Destroying)
        return;
    for (TMibObject** obj : {&OutputPower, &RatedCurrent}) {
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    Forward(&TMiniElement::DestroyMibObjects);
    // Reset last, so that a later MibSpecAvailable can be torn down in its turn.
    Bound = false;
}

void TBelkoRectifiers::Forward(void (TMiniElement::*hook)())
{
    if (Destroying)
        return;
    for (TBelkoRectifier& rectifier : Rectifiers)
        (rectifier.*hook)();
}

}  // namespace ovd
