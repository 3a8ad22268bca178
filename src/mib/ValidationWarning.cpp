/*
 * Compares warning objects by kind and pointer, and keeps them in the order of their first
 * addition.
 */
#include "mib/ValidationWarning.h"

#include <algorithm>

namespace ovd {

void TValidationWarning::AddObject(TWarningObject object)
{
    if (std::find(FObjects.begin(), FObjects.end(), object) == FObjects.end())
        FObjects.push_back(object);
}

}  // namespace ovd
