/*
 * Keeps two lookup tables, one of node classes by class name and one of device node classes by
 * monitor type. Registering a device node class fills both, so a device can be found by name for
 * placing and by type for its own data. Its entry in the first table holds no copy of the device
 * class but looks it up in the second whenever a node is made.
 */
#include "app/model/NodeClassTable.h"

#include "app/model/MapModel.h"
#include "app/model/RpsRootNode.h"

#include <map>

namespace ovd {
namespace {

// The models that have device nodes; the others (the Pontal among them) have none.
constexpr TMonitorType kDeviceNodeTypes[] = {
    TMonitorType::Fyrna, TMonitorType::Abrin, TMonitorType::Lisko, TMonitorType::Belko, TMonitorType::Gelvo,
    TMonitorType::Morra, TMonitorType::Caspe, TMonitorType::Dumar, TMonitorType::Eskel, TMonitorType::Hesta,
    TMonitorType::Kemba, TMonitorType::Jarol, TMonitorType::Eskel_00c,
};

std::map<QString, TNodeClass>& NodeClasses()
{
    static std::map<QString, TNodeClass> classes;
    return classes;
}

std::map<TMonitorType, TDeviceNodeClass>& DeviceNodeClasses()
{
    static std::map<TMonitorType, TDeviceNodeClass> classes;
    return classes;
}

}  // namespace

void RegisterNodeClass(TNodeClass nodeClass)
{
    const QString name = nodeClass.ClassName;
    NodeClasses()[name] = std::move(nodeClass);
}

const TNodeClass* FindNodeClass(const QString& className)
{
    const auto it = NodeClasses().find(className);
    return it == NodeClasses().end() ? nullptr : &it->second;
}

void RegisterDeviceNodeClass(TDeviceNodeClass nodeClass)
{
    if (std::find(std::begin(kDeviceNodeTypes), std::end(kDeviceNodeTypes), nodeClass.MonitorType) == std::end(kDeviceNodeTypes))
        return;
    const TMonitorType type = nodeClass.MonitorType;
    // The lambda keeps only the type, because it outlives the parameter. This call also has to
    // come before the move below, which may empty the strings it reads.
    RegisterNodeClass({nodeClass.ClassName, nodeClass.BitmapName, nodeClass.DefaultCaption,
                       [type](const QString& name, THotSpotNode& parent) -> std::unique_ptr<TNode> {
                           const TDeviceNodeClass* found = FindDeviceNodeClass(type);
                           return found ? TRpsRootNode::CreateNew(*found, name, parent) : nullptr;
                       }});
    DeviceNodeClasses()[type] = std::move(nodeClass);
}

const TDeviceNodeClass* FindDeviceNodeClass(TMonitorType monitorType)
{
    const auto it = DeviceNodeClasses().find(monitorType);
    return it == DeviceNodeClasses().end() ? nullptr : &it->second;
}

const TDeviceNodeClass* FindDeviceNodeClass(const QString& className)
{
    // Goes through the types in ascending order, so if two share a class name the lower type is
    // found.
    for (const auto& [type, nodeClass] : DeviceNodeClasses()) {
        if (nodeClass.ClassName == className)
            return &nodeClass;
    }
    return nullptr;
}

bool HasDeviceNodeClass(TMonitorType monitorType)
{
    return FindDeviceNodeClass(monitorType) != nullptr;
}

// Pointers handed out by the find functions dangle after this, whereas registering again only
// overwrites an entry in place.
void ResetNodeClassTable()
{
    NodeClasses().clear();
    DeviceNodeClasses().clear();
}

}  // namespace ovd
