/*
 * Opens and closes sessions at once, setting the flag before calling any handler.
 */
#include "comms/transactions/LiskoTransaction.h"

namespace ovd {

void TLiskoTransaction::Begin(const QString& address)
{
    FOpen = true;
    if (OnBegun)
        OnBegun();
}

void TLiskoTransaction::End()
{
    FOpen = false;
    if (OnEnded)
        OnEnded();
}

}  // namespace ovd
