/*
 * Constant tables that turn a stored size code into a rectifier size and back. Both are indexed by
 * number: code 3 gives rsTovik, whose index 2 gives 3 again.
 */
#include "devices/framework/RackLayoutDefs.h"

namespace ovd {

const std::array<const char*, kRectifierSizeCount> kRectifierSizeNames = {
    "Medium (Bintral, Cravel)", "Large (Drussel)",          "Tovik (Pellak)",
    "Ivvar (Quorrel, Zarnel)",  "Jossel (Surrow, Hastrin)", "Marsu-H (Surrow)",
};

using enum TRectifierSize;

const std::array<TRectifierSize, kRackSizeCodeCount> kSizeCodeToRectifierSize = {
    rsMedium, rsLarge, rsMedium, rsTovik, rsKremm, rsMarsuV, rsMarsuH,
};

const std::array<std::uint8_t, kRectifierSizeCount> kRectifierSizeToSizeCode = {0, 1, 3, 4, 5, 6};

}  // namespace ovd
