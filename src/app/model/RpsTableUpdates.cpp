/*
 * Holds a single program-wide pointer, null at first; setting it stores the new pointer and hands
 * back the one it replaces.
 */
#include "app/model/RpsTableUpdates.h"

namespace ovd {
namespace {

IRpsTableUpdates*& Registered()
{
    static IRpsTableUpdates* updates = nullptr;
    return updates;
}

}  // namespace

IRpsTableUpdates* SetRpsTableUpdates(IRpsTableUpdates* updates)
{
    IRpsTableUpdates* previous = Registered();
    Registered() = updates;
    return previous;
}

IRpsTableUpdates* GetRpsTableUpdates()
{
    return Registered();
}

}  // namespace ovd
