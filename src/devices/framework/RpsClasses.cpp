/*
 * Keeps the device factories in one static table and picks one by the identity's monitor type, or
 * by variant for Fyrna, which has its own array. Registration ignores an out-of-range value, and
 * lookup returns null for it.
 */
#include "devices/framework/RpsClasses.h"

#include "devices/framework/Rps.h"
#include "devices/framework/RpsIdentity.h"

#include <array>

namespace ovd {
namespace {

constexpr int kFyrnaReleases = 4;

struct TRpsClassTable {
    std::array<TRpsClass, kMonitorTypeCount> Models;
    std::array<TRpsClass, kFyrnaReleases> FyrnaReleases;
};

TRpsClassTable& Table()
{
    // Built on first use, so registering from another file's static initialiser works in any
    // order.
    static TRpsClassTable table;
    return table;
}

}  // namespace

void RegisterRpsClass(TMonitorType monitorType, TRpsClass create)
{
    if (IsValidMonitorType(Ord(monitorType)))
        Table().Models[static_cast<std::size_t>(Ord(monitorType))] = std::move(create);
}

void RegisterFyrnaRelease(int variant, TRpsClass create)
{
    if (variant >= 0 && variant < kFyrnaReleases)
        Table().FyrnaReleases[static_cast<std::size_t>(variant)] = std::move(create);
}

void ResetRpsClasses()
{
    Table() = TRpsClassTable();
}

std::unique_ptr<TRps> CreateRpsForIdentity(const TRpsIdentity& identity)
{
    const TRpsClass* create = nullptr;
    if (identity.MonitorType == TMonitorType::Fyrna) {
        const auto* fyrna = dynamic_cast<const TFyrnaIdentity*>(&identity);
        // A Fyrna identity that is not a TFyrnaIdentity counts as variant 0.
        const int variant = fyrna ? fyrna->Variant() : 0;
        if (variant >= 0 && variant < kFyrnaReleases)
            create = &Table().FyrnaReleases[static_cast<std::size_t>(variant)];
    } else if (IsValidMonitorType(Ord(identity.MonitorType))) {
        create = &Table().Models[static_cast<std::size_t>(Ord(identity.MonitorType))];
    }
    // The second test catches a slot in range that nobody filled: calling an empty std::function
    // would throw.
    return create && *create ? (*create)() : nullptr;
}

}  // namespace ovd
