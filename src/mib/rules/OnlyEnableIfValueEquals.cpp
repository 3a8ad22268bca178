/*
 * Warns while one object is enabled and its companion does not hold the required value. Check
 * combines the enabled state with ValueDiffers, which picks the comparison by the type of the
 * companion.
 */
#include "mib/rules/OnlyEnableIfValueEquals.h"

#include "core/Translations.h"
#include "mib/MibObject.h"
#include "mib/rules/ObjectSet.h"

namespace ovd {

TOnlyEnableIfValueEquals::TOnlyEnableIfValueEquals(TMibObject* enabled, QString equals, TMibObject* value)
    : FEnabled(enabled), FValue(value), FEquals(std::move(equals))
{
    FWarning = std::make_unique<TValidationWarning>();
    FWarning->AddObject(enabled);
    FWarning->AddObject(value);
}

bool TOnlyEnableIfValueEquals::ValueDiffers() const
{
    const TMibObjectSpec& spec = *FValue->GetSpec();
    if (spec.GetEnumeratedType())
        return !FValue->GetValueIsSet() || FValue->GetStringValue() != FEquals;
    // Values that are neither enumerated nor integer are not compared, so they raise no warning.
    if (spec.GetSysType() != TSysType::stInteger)
        return false;
    if (!FValue->GetValueIsSet())
        return true;
    // An EQUALS that is no decimal integer can never be met.
    bool ok = false;
    const int equals = FEquals.toInt(&ok, 10);
    // With "5" required, a stored 5 passes and 6 differs; a text such as "0x5" fails the
    // conversion and differs from whatever is stored.
    return !ok || FValue->GetIntegerValue() != equals;
}

void TOnlyEnableIfValueEquals::Check()
{
    const bool violated = IsObjectEnabled(FEnabled) && ValueDiffers();
    UpdateWarning(violated, [this] {
        return TranslateFormat(QStringLiteral("%s can only be enabled if %s equals %s."),
                               {FEnabled->GetSpec()->GetDisplayName(), FValue->GetSpec()->GetDisplayName(),
                                TranslateText(FEquals)});
    });
}

void TOnlyEnableIfValueEquals::AddAffectedObjects(TObjectSet& list) const
{
    list.Add(FEnabled);
    list.Add(FValue);
}

}  // namespace ovd
