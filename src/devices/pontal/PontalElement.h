#pragma once
// The base of every Pontal element and of its channel and group objects. A Pontal has no MIB
// objects of its own, so the object factories answer nothing and the poll hooks stay empty.

#include "devices/framework/RpsElement.h"

namespace ovd {

class TPontalParts;

class TPontalElement : public TRpsElement {
public:
    explicit TPontalElement(TPontalParts& pontal) : Pontal(pontal) {}

    TMibObject* CreateConfigObject(const QString&) override { return nullptr; }
    TMibObject* CreateConfigTableObject(const QString&, const QList<int>&, int) override { return nullptr; }
    TMibObject* CreateEditableObject(const QString&) override { return nullptr; }
    TMibObject* CreateEditableTableObject(const QString&, const QList<int>&, int) override { return nullptr; }
    TMibObject* CreateRealTimeObject(const QString&) override { return nullptr; }
    TMibObject* CreateRealTimeTableObject(const QString&, const QList<int>&, int) override { return nullptr; }

    TPontalParts& Pontal;
};

}  // namespace ovd
