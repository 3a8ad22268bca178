/*
 * Ties a Caspe device to the browser tree: its node opens the system page, and a child node opens
 * the identification page. RegisterCaspeNode enters the class, its captions and two factories
 * under the monitor type, one for the node and one for a default identity. Both nodes work on the
 * same Rps.
 */
#include "devices/caspe/pages/CaspeNode.h"

#include "alarms/NodeAlarmState.h"
#include "app/model/NodeClassTable.h"
#include "devices/caspe/pages/CaspeIdentityFrm.h"
#include "devices/caspe/pages/CaspeSystemFrm.h"
#include "devices/framework/RpsIdentity.h"

namespace ovd {

void TCaspeNode::UpdateAlarmState()
{
    // Without its alarm element the device has no alarm list to follow; the parent hears only of
    // a change.
    FollowRpsAlarmState(*this, Rps);
}

void TCaspeNode::CreateChildNodes()
{
    PageFormClass = PageFormClassOf<TCaspeSystemForm>();
    // Add returns a reference to the new child, so its page class can be set after it has joined
    // the tree.
    TRpsChildNode& identity = TRpsChildNode::Add(kIdentification, kIdentityImage, Rps, *this);
    identity.PageFormClass = PageFormClassOf<TCaspeIdentityForm>();
}

void RegisterCaspeNode()
{
    RegisterDeviceNodeClass({
        .MonitorType = TMonitorType::Caspe,
        .ClassName = TCaspeNode::kClassName,
        .BitmapName = TCaspeNode::kBitmapName,
        .DefaultCaption = TCaspeNode::kDefaultCaption,
        .Create = [](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TRpsRootNode> {
            // The device is passed by reference, so the node does not own it.
            return std::make_unique<TCaspeNode>(name, rps, parent);
        },
        .DefaultIdentity = [] { return CreateRpsIdentity(TMonitorType::Caspe); },
    });
}

}  // namespace ovd
