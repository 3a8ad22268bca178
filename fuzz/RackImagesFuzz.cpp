// Feeds arbitrary layout values (the device's "RL1" record, of any length) to the rack-image
// reader. It never reads past the value; a value it accepts gives 28 positions within the grid
// that write back to the same bytes; any other value gives the default arrangement. The positions
// then arrange into a rack of the sizes the panel promises.

#include "FuzzSupport.h"
#include "devices/framework/RackImages.h"

using namespace ovd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray value(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (bool slaves : {false, true}) {
        const TRackSlotPositions positions = ReadRackPositions(value, slaves);
        if (IsValidRackRecord(value)) {
            std::array<std::optional<TRackSlotPosition>, kRackImageCount> all;
            for (int i = 0; i < kRackImageCount; ++i) {
                fuzz::Check(positions[i].Column >= 0 && positions[i].Column <= 15, "column out of range");
                fuzz::Check(positions[i].Row >= 0 && positions[i].Row <= 7, "row out of range");
                all[i] = positions[i];
            }
            fuzz::Check(WriteRackRecord(all) == value, "record not written back as read");
        } else {
            fuzz::Check(positions == DefaultRackPositions(slaves), "invalid value without the default arrangement");
        }
        for (bool edit : {false, true}) {
            std::vector<TRackCell> cells;
            for (const TRackSlotPosition& p : positions)
                cells.push_back({p.Column, p.Row, p.Exists});
            const TRackArrangement a = ArrangeRack(cells, edit);
            fuzz::Check(a.RackSize.width() >= 36 && a.RackSize.width() <= 15 * 29 + 36, "rack width");
            fuzz::Check(edit || (a.RackSize.height() >= 56 && a.RackSize.height() <= 7 * 51 + 56), "rack height");
        }
    }
    return 0;
}
