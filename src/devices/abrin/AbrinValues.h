#pragma once
// Reading the Abrin's polled values without tripping over one the device has not reported yet.

#include "mib/MibObject.h"

namespace ovd {

inline bool AbrinIsSet(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet();
}

inline bool AbrinFlag(const TMibObject* obj)
{
    return AbrinIsSet(obj) && obj->GetBooleanValue();
}

inline int AbrinInteger(const TMibObject* obj, int unset)
{
    return AbrinIsSet(obj) ? obj->GetIntegerValue() : unset;
}

}  // namespace ovd
