#pragma once
// The node classes that the map editor can place and paste by class name, and the device node class
// of each device model by monitor type. The map registers itself; each device model registers its
// root node class when the program starts.

#include "core/MonitorType.h"

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TNode;
class THotSpotNode;
class TRps;
class TRpsIdentity;
class TRpsRootNode;

struct TNodeClass {
    QString ClassName;
    // The hot-spot bitmap and the untranslated default caption of a new node.
    QString BitmapName;
    QString DefaultCaption;
    // A new node the user adds on parent (not yet appended to it), with whatever it stands for.
    std::function<std::unique_ptr<TNode>(const QString& name, THotSpotNode& parent)> CreateNew;
};

struct TDeviceNodeClass {
    TMonitorType MonitorType = TMonitorType::Fyrna;
    QString ClassName;
    QString BitmapName;
    QString DefaultCaption;
    // The root node of rps under parent (not appended to it); its page nodes are made afterwards.
    std::function<std::unique_ptr<TRpsRootNode>(const QString& name, TRps& rps, TNode* parent)> Create;
    // The identity of a new device of the model.
    std::function<std::unique_ptr<TRpsIdentity>()> DefaultIdentity;
};

// Registering again under the same class name replaces the entry.
void RegisterNodeClass(TNodeClass nodeClass);
const TNodeClass* FindNodeClass(const QString& className);

// Only the monitor types that have device nodes take a class; others are ignored. Also registers
// the class for placing and pasting.
void RegisterDeviceNodeClass(TDeviceNodeClass nodeClass);
const TDeviceNodeClass* FindDeviceNodeClass(TMonitorType monitorType);
const TDeviceNodeClass* FindDeviceNodeClass(const QString& className);
bool HasDeviceNodeClass(TMonitorType monitorType);

// Empties both tables (tests).
void ResetNodeClassTable();

}  // namespace ovd
