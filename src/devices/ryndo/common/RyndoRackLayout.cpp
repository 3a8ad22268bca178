#include "devices/ryndo/common/RyndoRackLayout.h"

#include "core/Reader.h"

namespace ovd {

void TGelvoRackLayout::SkipObsoleteLayout(TReader& reader, int fileVersion)
{
    constexpr int kFirstListWithoutLayout = 32;
    if (fileVersion >= kFirstListWithoutLayout)
        return;
    reader.ReadInteger();
    const std::int32_t count = reader.ReadInteger();
    reader.ReadInteger();
    // Each value is read, so a damaged count ends in a read error at the stream's end, never in a
    // large allocation.
    for (std::int32_t i = 0; i < count; ++i)
        reader.ReadInteger();
    reader.ReadBoolean();
}

}  // namespace ovd
