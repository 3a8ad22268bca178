#pragma once
// The rule container of one device configuration: its MIB objects by instance name, the rules made
// for them, and the warnings active at any moment, with an event whenever those change.

#include "core/Exception.h"

#include <QString>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

namespace ovd {

class TIMibSpec;
class TIRule;
class TMibObject;
class TValidationWarning;

class ERuleContainerError : public Exception {
public:
    using Exception::Exception;
};

class TRc {
public:
    TRc() = default;
    virtual ~TRc();
    TRc(const TRc&) = delete;
    TRc& operator=(const TRc&) = delete;

    // The container owns the object; a name registered twice raises ERuleContainerError.
    void AddMibObject(std::unique_ptr<TMibObject> object);
    // For an owner that keeps its objects itself.
    void RegisterMibObject(TMibObject& object);
    // An object registered from outside that is about to be freed: no look-up finds it afterwards,
    // and it keeps no reference to this container's rules.
    void UnregisterMibObject(TMibObject& object);
    // None when no object has that instance name.
    TMibObject* FindMibObject(const QString& name) const;
    // In instance-name order.
    std::vector<TMibObject*> GetMibObjects() const;

    void AddRule(std::unique_ptr<TIRule> rule);
    int GetRuleCount() const { return static_cast<int>(FRules.size()); }
    TIRule* GetRule(int index) const { return FRules.at(static_cast<size_t>(index)).get(); }

    // Lists the warning with its current text, or refreshes the text when already listed.
    void AddWarning(TValidationWarning& warning);
    void RemoveWarning(TValidationWarning& warning);
    int GetWarningCount() const { return static_cast<int>(FWarnings.size()); }
    const QString& GetWarningText(int index) const { return FWarnings.at(static_cast<size_t>(index)).Text; }
    TValidationWarning* GetWarning(int index) const { return FWarnings.at(static_cast<size_t>(index)).Warning; }

    // Every rule in the order added; the owner hears of the changes once, at the end.
    void CheckAllRules();
    // Forgets the change event, the warnings, the rules and the objects; the objects registered
    // from outside survive, without their references to this container's rules.
    void ClearAll();
    // Gives back the room kept for growth, once the rules are built.
    void Squeeze();

    TIMibSpec* MibSpec = nullptr;
    std::function<void()> OnChange;

private:
    struct TWarningEntry {
        QString Text;
        TValidationWarning* Warning;
    };

    void Register(TMibObject& object);
    void Changed() const;

    // The position of name, or where it would stand.
    std::vector<TMibObject*>::const_iterator LowerBound(const QString& name) const;

    // In instance-name order: one pointer for each of a device's editable objects, where a tree
    // kept a node of its own for each. An object's name does not change while it is registered.
    std::vector<TMibObject*> FObjectsByName;
    std::vector<std::unique_ptr<TMibObject>> FOwnedObjects;
    std::vector<std::unique_ptr<TIRule>> FRules;
    // The warnings belong to their rules.
    std::vector<TWarningEntry> FWarnings;
};

}  // namespace ovd
