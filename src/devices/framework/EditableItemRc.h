#pragma once
// The rule container of a device's editable objects: the rules that run over the values users
// enter. Its objects are the pending-change element's editable objects (registered, not owned)
// instead of a tree built from the specification; a rule is made only when every object it
// names is there.

#include "core/MonitorType.h"
#include "mib/Rc.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace ovd {

class TEditableItemRuleCreator;
class TIMibSpec;
class TMibObject;
class TMibObjectList;
class TMibObjectSpec;

class TEditableItemRc : public TRc {
public:
    // Neither the list nor the specification is owned.
    TEditableItemRc(TMonitorType model, TMibObjectList& editableObjects, TIMibSpec& spec);
    ~TEditableItemRc() override;

    // The objects that rules over the editable objects still lack, made from the specification;
    // the caller owns them. The container is empty afterwards.
    std::vector<std::unique_ptr<TMibObject>> CollectMissingRuleObjects();
    // Registers the editable objects and makes the rules.
    void BuildRules();
    // Frees the rules and forgets the objects.
    void Clear();
    // Clear, then forget the editable-object list.
    void Detach();
    // An editable object about to be freed leaves the container and its tables.
    void ForgetMibObject(TMibObject& object);

    TMonitorType GetModel() const { return FModel; }
    // Component name of a table -> its registered cells, in registration order.
    const std::vector<TMibObject*>& GetTableCells(const QString& tableName) const;

private:
    void RegisterEditableObjects();
    void Register(TMibObject& object);
    void RegisterOnce(TMibObject& object);

    TMonitorType FModel;
    TMibObjectList* FEditableObjects;
    std::unique_ptr<TEditableItemRuleCreator> FCreator;
    std::map<QString, TMibObjectSpec*> FTablesByName;
    std::map<QString, std::vector<TMibObject*>> FTableCells;
};

}  // namespace ovd
