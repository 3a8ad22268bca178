/*
 * Warns while one object is enabled and its companion value is zero. The constructor ties both
 * objects to the warning, Check decides whether it applies, and neither pointer may be null
 * because Check dereferences them.
 */
#include "mib/rules/OnlyEnableIfNonZero.h"

#include "core/Translations.h"
#include "mib/MibObject.h"
#include "mib/rules/ObjectSet.h"
#include "mib/rules/ZeroTest.h"

namespace ovd {

TOnlyEnableIfNonZero::TOnlyEnableIfNonZero(TMibObject* enabled, TMibObject* value) : FEnabled(enabled), FValue(value)
{
    FWarning = std::make_unique<TValidationWarning>();
    FWarning->AddObject(enabled);
    FWarning->AddObject(value);
}

void TOnlyEnableIfNonZero::Check()
{
    const auto zero = ClassifyZero(*FValue);
    // An unset value counts as zero, so enabling the feature before entering a value also warns.
    const bool violated = IsObjectEnabled(FEnabled) && (zero == TZeroClass::zcUnset || zero == TZeroClass::zcZero);
    UpdateWarning(violated, [this] {
        return TranslateFormat(QStringLiteral("%s cannot be enabled because %s equals 0."),
                               {FEnabled->GetSpec()->GetDisplayName(), FValue->GetSpec()->GetDisplayName()});
    });
}

void TOnlyEnableIfNonZero::AddAffectedObjects(TObjectSet& list) const
{
    list.Add(FEnabled);
    list.Add(FValue);
}

}  // namespace ovd
