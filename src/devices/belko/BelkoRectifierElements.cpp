#include "devices/belko/BelkoRectifierElements.h"

#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"

namespace ovd {

void TBelkoRectifier::BindObjects(int position)
{
    Position = position;
    BindCells(ValueTable(), ControlTable(), position, true);
}

TBelkoRectifiers::TBelkoRectifiers(TMiniRps& rps, int slave) : TBelkoElementGroup(rps), Slave(slave)
{
    for (int position = 1; position <= kPositions; ++position) {
        auto& rectifier = Rectifiers[static_cast<size_t>(position - 1)];
        if (slave == 0)
            rectifier = std::make_unique<TBelkoMasterRectifier>(rps, position);
        else
            rectifier = std::make_unique<TBelkoSlaveRectifier>(rps, position, slave);
    }
}

TBelkoRectifiers::~TBelkoRectifiers()
{
    TBelkoRectifiers::DestroyMibObjects();
    Destroying = true;
}

void TBelkoRectifiers::MibSpecAvailable()
{
    const QString table = Slave == 0 ? QStringLiteral("crect") : QStringLiteral("crects%1").arg(Slave);
    OutputPower = CreateConfigObject(table + QStringLiteral("-Rectifier-Output-Power"));
    RatedCurrent = CreateConfigObject(table + QStringLiteral("-Rated-Rectifier-Current"));
    for (int position = 1; position <= kPositions; ++position)
        GetRectifier(position).BindObjects(position);
    Bound = true;
}

void TBelkoRectifiers::DestroyMibObjects()
{
    if (!Bound || Destroying)
        return;
    for (TMibObject** obj : {&OutputPower, &RatedCurrent}) {
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    Forward(&TMiniElement::DestroyMibObjects);
    Bound = false;
}

void TBelkoRectifiers::Forward(void (TMiniElement::*hook)())
{
    if (Destroying)
        return;
    for (auto& rectifier : Rectifiers)
        ((*rectifier).*hook)();
}

}  // namespace ovd
