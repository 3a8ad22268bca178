/*
 * Default factories that make nothing: each answers null whatever name, indexes or count it is
 * given, so for a model that overrides none of them a caller must be ready for no object.
 */
#include "devices/framework/ModelElement.h"

namespace ovd {

TMibObject* TModelElement::CreateConfigObject(const QString&)
{
    return nullptr;
}

TMibObject* TModelElement::CreateConfigTableObject(const QString&, const QList<int>&, int)
{
    return nullptr;
}

TMibObject* TModelElement::CreateEditableObject(const QString&)
{
    return nullptr;
}

TMibObject* TModelElement::CreateEditableTableObject(const QString&, const QList<int>&, int)
{
    return nullptr;
}

TMibObject* TModelElement::CreateRealTimeObject(const QString&)
{
    return nullptr;
}

TMibObject* TModelElement::CreateRealTimeTableObject(const QString&, const QList<int>&, int)
{
    return nullptr;
}

}  // namespace ovd
