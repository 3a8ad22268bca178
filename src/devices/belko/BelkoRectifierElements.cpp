#include "devices/belko/BelkoRectifierElements.h"

#include "devices/mini/MiniCommands.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"

namespace ovd {

void TBelkoRectifier::BindObjects(int position)
{
    Position = position;
    BindCells(ValueTable(), ControlTable(), position, true);
}

void TBelkoRectifier::PollingDisabled()
{
    CommandHandle = 0;
    CommandPending = false;
    ShutdownSent = false;
    RestartSent = false;
}

bool TBelkoRectifier::Shutdown()
{
    return Queue(true);
}

bool TBelkoRectifier::Restart()
{
    return Queue(false);
}

bool TBelkoRectifier::Queue(bool shutdown)
{
    if (!ShutdownObject || !ShutdownObject->GetValueIsSet())
        return false;
    std::unique_ptr<TMibObject> control = TMibObject::CreateClone(*ShutdownObject);
    control->SetBooleanValue(shutdown);
    TMibObjectList followUps;
    if (!shutdown) {
        for (TMibObject* obj : {Present, Failed, PhaseFailed, OutputCurrent})
            followUps.Add(obj);
    }
    auto command = std::make_unique<TCMiniSetProcessState>(*control, shutdown ? nullptr : &followUps, *ShutdownObject);
    command->SessionKind = skConnectNow;
    command->SetOnSuccess([this, shutdown](TCommandHandle) { CommandSucceeded(shutdown); });
    command->SetOnFailure([this](TCommandHandle, const QString&) { CommandFailed(); });
    (shutdown ? ShutdownSent : RestartSent) = true;
    CommandPending = true;
    CommandHandle = Rps.AddCommand(std::move(command));
    return true;
}

void TBelkoRectifier::CommandSucceeded(bool shutdown)
{
    if (shutdown) {
        UpdateOutputCurrentPolling();
        ShutdownSent = false;
    } else {
        // Polled again at once when the restart brought the rectifier back without a fault.
        if (Flag(Present) && !Flag(Failed) && !Flag(ShutdownObject) && !Flag(PhaseFailed))
            PollOutputCurrent();
        RestartSent = false;
    }
    CommandPending = false;
    CommandHandle = 0;
    Rps.NotifyControlStateChanged();
}

void TBelkoRectifier::CommandFailed()
{
    CommandPending = false;
    ShutdownSent = false;
    RestartSent = false;
    CommandHandle = 0;
    Rps.NotifyControlStateChanged();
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
