#include "mib/MibComponentSpec.h"

#include "core/Translations.h"
#include "mib/DisplayName.h"

namespace ovd {

void TMibComponentSpec::SetCaption(const QString& s)
{
    Caption = s;
    HasCaption = true;
}

QString TMibComponentSpec::GetDisplayName() const
{
    return TranslateText(HasCaption ? Caption : MakeDisplayName(ComponentName, true));
}

const QString& TMibComponentSpec::ScalarInstanceName() const
{
    std::call_once(FScalarInstanceNameMade, [this] { FScalarInstanceName = ObjectId + QStringLiteral(".0"); });
    return FScalarInstanceName;
}

}  // namespace ovd
