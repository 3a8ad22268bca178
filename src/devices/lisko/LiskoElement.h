#pragma once
// What the framework's Lisko element needs of the Lisko model, which lives above the framework:
// the device behind a narrow interface that the Lisko device implements (its battery-test objects,
// which of its editable objects are callback-table items, the command that writes its alarm table
// from them), and the element base of every Lisko element.

#include "devices/framework/ModelElement.h"

#include <memory>

namespace ovd {

class TMibObject;
class TOvdCommand;
class TRps;

class ILiskoDevice {
public:
    virtual ~ILiskoDevice() = default;
    virtual TRps& AsRps() = 0;
    // The battery-test element's configuration object "cbt-Battery-Test" and its real-time objects
    // "rbt-Flags" and "rbt-State"; null while the device has none.
    virtual TMibObject* GetBatteryTestObject() = 0;
    virtual TMibObject* GetBatteryTestFlagsObject() = 0;
    virtual TMibObject* GetBatteryTestStateObject() = 0;
    virtual bool IsCallbackTableItem(const TMibObject& obj) const = 0;
    // A new command that writes the device's alarm table from the callback items that are set;
    // the caller sets its session kind and events and queues it.
    virtual std::unique_ptr<TOvdCommand> CreateSetAlarmTableCommand() = 0;
};

class TLiskoElement : public TModelElement {
public:
    explicit TLiskoElement(ILiskoDevice& device);
    TLiskoElement(const TLiskoElement&) = delete;
    TLiskoElement& operator=(const TLiskoElement&) = delete;

    ILiskoDevice& Device;
    TRps& Rps;
};

}  // namespace ovd
