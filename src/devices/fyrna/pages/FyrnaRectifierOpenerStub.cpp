/*
 * Holds one process-wide rectifier opener and passes each open request to it; until one is set, a
 * request does nothing.
 */
#include "devices/fyrna/pages/FyrnaRectifierOpener.h"

namespace ovd {
namespace {

TFyrnaRectifierOpener& Opener()
{
    static TFyrnaRectifierOpener opener;
    return opener;
}

}  // namespace

void SetFyrnaRectifierOpener(TFyrnaRectifierOpener opener)
{
    Opener() = std::move(opener);
}

void OpenFyrnaRectifier(TFyrna& fyrna, TFyrnaRectifier& rectifier)
{
    if (Opener())
        Opener()(fyrna, rectifier);
}

}  // namespace ovd
