#pragma once
// The element base of a model that lives above the framework, as far as the framework's own
// elements of that model need it: they make no objects through the factories, so these answer
// none; the model's element base overrides them.

#include "devices/framework/RpsElement.h"

namespace ovd {

class TModelElement : public TRpsElement {
public:
    TMibObject* CreateConfigObject(const QString& name) override;
    TMibObject* CreateConfigTableObject(const QString& name, const QList<int>& indexes, int count) override;
    TMibObject* CreateEditableObject(const QString& name) override;
    TMibObject* CreateEditableTableObject(const QString& name, const QList<int>& indexes, int count) override;
    TMibObject* CreateRealTimeObject(const QString& name) override;
    TMibObject* CreateRealTimeTableObject(const QString& name, const QList<int>& indexes, int count) override;
};

}  // namespace ovd
