#include "core/SymbolMap.h"

namespace ovd {

bool TSymbolMap::LoadFromFile(const QString&, std::uint32_t)
{
    return false;
}

void TSymbolMap::SaveToFile(const QString&, std::uint32_t) const {}

}  // namespace ovd
