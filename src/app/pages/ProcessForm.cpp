/*
 * Finds a process page by caption and reads MIB objects as doubles, with NaN for a missing object,
 * value or spec, so that callers need one finiteness test.
 */
#include "app/pages/ProcessForm.h"

#include "mib/MibObject.h"
#include "mib/UsersScale.h"

#include <cmath>
#include <limits>

namespace ovd {

TPageFormClass ProcessPageOf(const TProcessPages& pages, const QString& caption)
{
    for (const auto& [pageCaption, page] : pages)
        if (pageCaption == caption)
            return page;
    return {};
}

double ProcessNumberOf(const TMibObject* obj)
{
    // Integer objects hold no real value: each is read as its own type.
    if (!obj || !obj->GetValueIsSet() || !obj->GetSpec())
        return std::numeric_limits<double>::quiet_NaN();
    return obj->GetSpec()->GetSysType() == TSysType::stReal ? obj->GetRealValue() : obj->GetIntegerValue();
}

double ProcessDisplayNumberOf(const TMibObject* obj)
{
    const double value = ProcessNumberOf(obj);
    // A finite value implies that obj is not null, which is what permits the dereference; NaN goes
    // back unconverted.
    return std::isfinite(value) && obj->GetSpec() ? ToUsersScale(*obj->GetSpec(), value) : value;
}

}  // namespace ovd
