/*
 * Keeps an index of objects sorted by instance name, beside the lists that own objects and rules,
 * and tells OnChange when warnings change. Both ways of adding an object go through Register,
 * which finds its place by binary search and refuses a duplicate. Look-up and removal use the same
 * search, so a name that changed while registered would break the order they rely on.
 */
#include "mib/Rc.h"

#include "core/Format.h"
#include "mib/IRule.h"
#include "mib/MibObject.h"

#include <algorithm>

namespace ovd {

TRc::~TRc()
{
    // Dropped first, so that a warning removed while the rules go does not call the owner.
    OnChange = nullptr;
    // Objects first: their compound rules only point at the rules. A rule that goes with an active
    // warning still finds the warning list.
    FObjectsByName.clear();
    FOwnedObjects.clear();
    FRules.clear();
}

std::vector<TMibObject*>::const_iterator TRc::LowerBound(const QString& name) const
{
    return std::lower_bound(FObjectsByName.begin(), FObjectsByName.end(), name,
                            [](const TMibObject* entry, const QString& n) { return entry->GetInstanceName() < n; });
}

void TRc::Register(TMibObject& object)
{
    const QString& name = object.GetInstanceName();
    const auto at = LowerBound(name);
    if (at != FObjectsByName.end() && (*at)->GetInstanceName() == name)
        throw ERuleContainerError(Format("Duplicate MIB object instance name : %s", {name}));
    FObjectsByName.insert(at, &object);
}

void TRc::AddMibObject(std::unique_ptr<TMibObject> object)
{
    // Registered before it is owned: a duplicate name throws here with both lists unchanged, and
    // the object is freed with the parameter.
    Register(*object);
    FOwnedObjects.push_back(std::move(object));
}

void TRc::RegisterMibObject(TMibObject& object)
{
    Register(object);
}

void TRc::UnregisterMibObject(TMibObject& object)
{
    const auto it = LowerBound(object.GetInstanceName());
    // The search may stop at another object, even one with the same name; only this very object
    // may leave the index.
    if (it == FObjectsByName.end() || *it != &object)
        return;
    if (object.GetRule() && object.GetRule()->GetRuleContainer() == this)
        object.DropRules();
    FObjectsByName.erase(it);
}

void TRc::Squeeze()
{
    FObjectsByName.shrink_to_fit();
    FOwnedObjects.shrink_to_fit();
    FRules.shrink_to_fit();
}

TMibObject* TRc::FindMibObject(const QString& name) const
{
    const auto it = LowerBound(name);
    // The search gives the first name not below the one sought: with "a" and "c" listed, "b" lands
    // on "c", so the name is compared again.
    return it == FObjectsByName.end() || (*it)->GetInstanceName() != name ? nullptr : *it;
}

std::vector<TMibObject*> TRc::GetMibObjects() const
{
    return FObjectsByName;
}

void TRc::ClearAll()
{
    OnChange = nullptr;
    FWarnings.clear();
    // An object must not keep pointing at a rule that goes now.
    for (TMibObject* object : FObjectsByName)
        if (object->GetRule() && object->GetRule()->GetRuleContainer() == this)
            object->DropRules();
    FObjectsByName.clear();
    FOwnedObjects.clear();
    FRules.clear();
}

void TRc::AddRule(std::unique_ptr<TIRule> rule)
{
    FRules.push_back(std::move(rule));
}

void TRc::AddWarning(TValidationWarning& warning)
{
    // A warning is known by its address, not its text: two warnings with equal texts get an entry
    // each.
    const auto it = std::find_if(FWarnings.begin(), FWarnings.end(),
                                 [&warning](const TWarningEntry& entry) { return entry.Warning == &warning; });
    if (it != FWarnings.end())
        it->Text = warning.Text;
    else
        FWarnings.push_back({warning.Text, &warning});
    Changed();
}

void TRc::RemoveWarning(TValidationWarning& warning)
{
    const auto it = std::find_if(FWarnings.begin(), FWarnings.end(),
                                 [&warning](const TWarningEntry& entry) { return entry.Warning == &warning; });
    if (it == FWarnings.end())
        return;
    FWarnings.erase(it);
    Changed();
}

void TRc::CheckAllRules()
{
    // Taken away so that warnings added or removed by the checks stay silent. Both ways out put it
    // back, but after an exception the owner is not called.
    auto onChange = std::exchange(OnChange, nullptr);
    try {
        for (const auto& rule : FRules)
            rule->Check();
    } catch (...) {
        OnChange = std::move(onChange);
        throw;
    }
    OnChange = std::move(onChange);
    Changed();
}

void TRc::Changed() const
{
    if (OnChange)
        OnChange();
}

}  // namespace ovd
