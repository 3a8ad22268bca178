/*
 * Holds what rule specifications share: writing the class name ahead of the fields, and replacing
 * item names by object ids.
 */
#include "mib/RuleSpec.h"

#include "core/Writer.h"
#include "mib/MibObjectSpec.h"

namespace ovd {

void TRuleSpec::Write(TWriter& writer) const
{
    writer.WriteString(ClassName());
    WriteFields(writer);
}

bool TRuleSpec::ResolveObjectId(QString& name, const TMibComponentLookup& components)
{
    return Resolve(name, components) != nullptr;
}

TMibComponentSpec* TRuleSpec::Resolve(QString& name, const TMibComponentLookup& components)
{
    // A name that is not found stays as it was, so the caller can still report it.
    TMibComponentSpec* component = components(name);
    if (component)
        name = component->ObjectId;
    return component;
}

const TMibObjectSpec* TRuleSpec::AsItem(const TMibComponentSpec* component)
{
    return dynamic_cast<const TMibObjectSpec*>(component);
}

void TRuleSpec::ReportError(const QString& message) const
{
    if (OnError)
        OnError(message);
}

}  // namespace ovd
