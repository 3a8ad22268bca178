/*
 * Counts how many objects of a group are zero and how many are not, and activates a single warning
 * when both kinds occur. The warning takes its objects from the list as it stands when
 * CreateWarning runs, so the group must be complete by then. Check creates the warning itself if
 * that has not happened yet.
 */
#include "mib/rules/AllZeroOrAllNonZero.h"

#include "core/Translations.h"
#include "mib/MibObject.h"
#include "mib/rules/ObjectSet.h"
#include "mib/rules/ZeroTest.h"

namespace ovd {

TMibObject* TAllZeroOrAllNonZero::GetObject(int index) const
{
    return index >= 0 && index < Count() ? FObjects[static_cast<size_t>(index)] : nullptr;
}

void TAllZeroOrAllNonZero::CreateWarning()
{
    FWarning = std::make_unique<TValidationWarning>();
    for (TMibObject* object : FObjects)
        FWarning->AddObject(object);
}

void TAllZeroOrAllNonZero::Check()
{
    if (!FWarning)
        CreateWarning();
    int zeros = 0;
    int nonZeros = 0;
    for (const TMibObject* object : FObjects) {
        if (ClassifyZero(*object) == TZeroClass::zcZero)
            ++zeros;
        else
            ++nonZeros;
    }
    // An empty group also ends here, with both counts at zero. Three zeros and one non-zero value
    // go on to the warning.
    if (zeros == 0 || nonZeros == 0) {
        DeactivateWarning(*FWarning);
        return;
    }
    QString text = TranslateText(QStringLiteral("The following items must all equal zero or all not equal zero"));
    for (const TMibObject* object : FObjects)
        text += QStringLiteral(", ") + object->GetSpec()->GetDisplayName();
    FWarning->Text = text;
    ActivateWarning(*FWarning);
}

void TAllZeroOrAllNonZero::AddAffectedObjects(TObjectSet& list) const
{
    for (TMibObject* object : FObjects)
        list.Add(object);
}

}  // namespace ovd
