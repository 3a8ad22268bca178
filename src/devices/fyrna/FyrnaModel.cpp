#include "devices/fyrna/FyrnaModel.h"

#include "devices/framework/RpsClasses.h"
#include "devices/fyrna/FyrnaReleases.h"

#include <array>
#include <memory>

namespace ovd {
namespace {

template <class T>
std::unique_ptr<TRps> Create()
{
    return std::make_unique<T>();
}

// The class of each variant (the configuration interface version selects the variant).
const std::array<TRpsClass, 4> kReleaseClasses{
    Create<TFyrna>,    // 0: versions below 60 and 61 to 88
    Create<TFyrnar2>,  // 1: version 60
    Create<TFyrnar3>,  // 2: versions 89 to 182
    Create<TFyrnar4>,  // 3: versions 183 and above
};

}  // namespace

void RegisterFyrnaModel()
{
    for (size_t variant = 0; variant < kReleaseClasses.size(); ++variant)
        RegisterFyrnaRelease(static_cast<int>(variant), kReleaseClasses[variant]);
}

}  // namespace ovd
