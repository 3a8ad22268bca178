#pragma once
// A small configuration for the Compare and rule-creator tests: items with object ids of their own,
// their scalars registered in a rule container, and a lookup of the items by name.

#include "mib/rules/RuleTestObjects.h"

#include "mib/Rc.h"
#include "mib/RuleSpec.h"

#include <vector>

namespace ovd::test {

class TCompareItems {
public:
    TCompareItems()
        : FInteger(Primitive(TSysType::stInteger, 4)), FReal(Primitive(TSysType::stReal, 4)),
          FEnable(Enumeration({{"Disabled", 10}, {"Enabled", 20}}))
    {
    }

    // An item and, unless it is a column, its scalar in the container.
    TMibObjectSpec& AddItem(const QString& name, const QString& objectId, TMibType& type, bool column = false)
    {
        FSpecs.push_back(TMibObjectSpec::Create(name, objectId));
        TMibObjectSpec& spec = *FSpecs.back();
        spec.MibType = &type;
        if (!column)
            Rc.AddMibObject(std::make_unique<TMibObject>(spec));
        return spec;
    }

    TMibObject& Scalar(const QString& name) const { return *Rc.FindMibObject(Item(name).ObjectId + QStringLiteral(".0")); }

    // Sets or (with none) clears the scalar's value in its storage type.
    void Put(const QString& name, std::optional<double> value) const { PutValue(Scalar(name), value); }

    TMibObjectSpec& Item(const QString& name) const
    {
        for (const auto& spec : FSpecs)
            if (spec->ComponentName.compare(name, Qt::CaseInsensitive) == 0)
                return *spec;
        throw Exception(QStringLiteral("no test item ") + name);
    }

    TMibComponentLookup Lookup() const
    {
        return [this](const QString& name) -> TMibComponentSpec* {
            for (const auto& spec : FSpecs)
                if (spec->ComponentName.compare(name, Qt::CaseInsensitive) == 0)
                    return spec.get();
            return nullptr;
        };
    }

    TMibType& Integer() { return *FInteger; }
    TMibType& Real() { return *FReal; }
    TMibType& Enable() { return *FEnable; }

private:
    // Declared before the container, so that the objects go before their specifications.
    std::unique_ptr<TMibType> FInteger;
    std::unique_ptr<TMibType> FReal;
    std::unique_ptr<TMibType> FEnable;
    std::vector<TMibSpecRef<TMibObjectSpec>> FSpecs;

public:
    TRc Rc;
};

}  // namespace ovd::test
