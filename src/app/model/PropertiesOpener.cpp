/*
 * Keeps one process-wide set of dialog openers, empty until somebody registers; registering swaps
 * the whole set and returns the old.
 */
#include "app/model/PropertiesOpener.h"

#include <utility>

namespace ovd {

namespace {

TPropertiesOpeners& Openers()
{
    static TPropertiesOpeners openers;
    return openers;
}

}  // namespace

TPropertiesOpeners SetPropertiesOpeners(TPropertiesOpeners openers)
{
    return std::exchange(Openers(), std::move(openers));
}

const TPropertiesOpeners& GetPropertiesOpeners()
{
    return Openers();
}

}  // namespace ovd
