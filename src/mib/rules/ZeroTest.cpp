/*
 * Sorts a value by storage type, then by whether it is set, then by comparison with zero.
 */
#include "mib/rules/ZeroTest.h"

#include "mib/MibObject.h"

namespace ovd {

TZeroClass ClassifyZero(const TMibObject& object)
{
    const TSysType sysType = object.GetSpec()->GetSysType();
    if (sysType != TSysType::stReal && sysType != TSysType::stInteger)
        return TZeroClass::zcNotNumeric;
    // Tested after the type, so unset text is still not numeric.
    if (!object.GetValueIsSet())
        return TZeroClass::zcUnset;
    const bool zero = sysType == TSysType::stReal ? object.GetRealValue() == 0.0f : object.GetIntegerValue() == 0;
    return zero ? TZeroClass::zcZero : TZeroClass::zcNonZero;
}

}  // namespace ovd
