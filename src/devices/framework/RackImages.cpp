/*
 * Converts between the checksummed rack record and the grid positions of the device images, then
 * works out the rack's size, its place and what each image shows. A record is checked before its
 * bytes are decoded, and one that fails gives the default arrangement instead. Arranging shifts
 * the cells so that the grid starts at column 1, row 1, and the resulting size is what placing
 * needs. Loads and layer sets are computed separately from the positions, and no state is kept
 * between calls.
 */
#include "devices/framework/RackImages.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

namespace ovd {
namespace {

constexpr char kRackHeader[] = "RL1";
constexpr int kHeaderSize = 3;

using TPresetBytes = std::array<std::uint8_t, kRackImageCount + 1>;
// Position bytes in record order, then the checksum.
constexpr std::array<TPresetBytes, 5> kPresets = {{
    {0x94, 0x91, 0x92, 0x93, 0xA1, 0xA2, 0xA3, 0xB4, 0xB1, 0xB2, 0xB3, 0xC1, 0xC2, 0xC3, 0x24,
     0x15, 0x16, 0x17, 0x25, 0x26, 0x27, 0x44, 0x35, 0x36, 0x37, 0x45, 0x46, 0x47, 0x61},
    {0x93, 0x91, 0x92, 0x14, 0x15, 0x16, 0x17, 0x27, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x37,
     0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x47, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0xE1},
    {0x94, 0x91, 0x92, 0x93, 0x15, 0x16, 0x17, 0x27, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x37,
     0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x47, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x61},
    {0x95, 0x91, 0x92, 0x93, 0x94, 0x16, 0x17, 0x27, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x37,
     0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x47, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0xE1},
    {0x96, 0x91, 0x92, 0x93, 0x94, 0x95, 0x17, 0x27, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x37,
     0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x47, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x61},
}};

std::uint8_t ByteSum(const QByteArray& bytes)
{
    // The cast stops a byte from 0x80 up counting as negative where char is signed; the return
    // keeps the sum modulo 256.
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<std::uint8_t>(c);
    return static_cast<std::uint8_t>(sum);
}

// Round half to even, whatever rounding mode the caller left set.
double RoundHalfEven(double x)
{
    // nearbyint follows the thread's rounding mode, so the mode is set for this call and then put
    // back for the caller.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x);
    std::fesetround(previous);
    return r;
}

}  // namespace

bool IsValidRackRecord(const QByteArray& value)
{
    return value.size() == kRackRecordSize && value.startsWith(kRackHeader) && ByteSum(value) == 0;
}

TRackSlotPositions DefaultRackPositions(bool slavesExist)
{
    TRackSlotPositions positions;
    for (int monitor = 1; monitor <= kRackMonitors; ++monitor)
        for (int slot = 0; slot < kRackSlotsPerMonitor; ++slot)
            positions[RackImageIndex(monitor, slot)] = {slot == 0 ? 7 : slot, monitor, monitor == 1 || slavesExist};
    return positions;
}

TRackSlotPositions ReadRackPositions(const std::optional<QByteArray>& value, bool slavesExist)
{
    if (!value || !IsValidRackRecord(*value))
        return DefaultRackPositions(slavesExist);
    TRackSlotPositions positions;
    for (int i = 0; i < kRackImageCount; ++i) {
        // The low four bits are the column, the next three the row and the top bit existence: 0x94
        // is column 4, row 1, existing, while 0x24 is column 4, row 2, not existing.
        const auto b = static_cast<std::uint8_t>(value->at(kHeaderSize + i));
        positions[i] = {b & 0x0F, (b >> 4) & 0x07, (b & 0x80) != 0};
    }
    return positions;
}

QByteArray WriteRackRecord(const std::array<std::optional<TRackSlotPosition>, kRackImageCount>& positions)
{
    QByteArray record(kRackHeader, kHeaderSize);
    for (const auto& p : positions) {
        if (!p)
            return QByteArray(kRackRecordSize, 'E');
        record.append(static_cast<char>(((p->Row & 0x07) << 4) | (p->Column & 0x0F) | (p->Exists ? 0x80 : 0)));
    }
    // The negated sum brings the whole record to 0 modulo 256: a sum of 0x30 appends 0xD0. It must
    // come last, after every position byte.
    record.append(static_cast<char>(-ByteSum(record)));
    return record;
}

QByteArray RackPresetRecord(int tag)
{
    if (tag < 1 || tag > static_cast<int>(kPresets.size()))
        return QByteArray(kRackRecordSize, '\0');
    // The table row already ends with its checksum, so none is computed here; an edited row needs
    // a new last byte or the record is refused on reading.
    QByteArray record(kRackHeader, kHeaderSize);
    for (std::uint8_t b : kPresets[static_cast<size_t>(tag - 1)])
        record.append(static_cast<char>(b));
    return record;
}

TRackArrangement ArrangeRack(const std::vector<TRackCell>& cells, bool editMode, QSize emptySize)
{
    TRackArrangement result{cells, {}};
    int cmin = INT_MAX, cmax = INT_MIN, rmin = INT_MAX, rmax = INT_MIN;
    for (TRackCell& cell : result.Cells) {
        if (editMode)
            cell.Visible = true;
        if (!cell.Visible)
            continue;
        cmin = std::min(cmin, cell.Column);
        cmax = std::max(cmax, cell.Column);
        rmin = std::min(rmin, cell.Row);
        rmax = std::max(rmax, cell.Row);
    }
    // No cell was visible, so the limits are still at their start values and cmax - cmin below
    // would overflow.
    if (cmin == INT_MAX) {
        result.RackSize = emptySize;
        return result;
    }
    // Hidden cells move by the same amount as visible ones and may end up at column or row 0 or
    // less.
    for (TRackCell& cell : result.Cells) {
        cell.Column += 1 - cmin;
        cell.Row += 1 - rmin;
    }
    // The fixed size is the formula's result for seven columns and four rows: 6 * 29 + 36 = 210
    // and 3 * 51 + 56 = 209.
    result.RackSize = editMode ? QSize(210, 209)
                               : QSize((cmax - cmin) * kRackCellWidth + 36, (rmax - rmin) * kRackCellHeight + 56);
    return result;
}

TRackPlacement PlaceRack(QPoint centre, QSize rackSize, int firstRowHeight)
{
    const QRect rack(QPoint(centre.x() - rackSize.width() / 2, centre.y() - firstRowHeight / 2), rackSize);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 for the plinth to start
    // just below the rack.
    return {rack, QRect(rack.left() + 8, rack.bottom() + 1, rack.width() - 16, kRackPlinthHeight)};
}

int RackLoadBarTop(std::optional<double> load)
{
    const int bottom = kRackLoadBarRect.bottom();
    if (!load || !std::isfinite(*load))
        return bottom;
    // Full load gives 2 and no load 37; a load of 0.5 gives 19.5, which rounds to 20. Clamping
    // before the conversion keeps a huge load within int range.
    const double top = RoundHalfEven((1.0 - *load) * 35.0 + 2.0);
    return static_cast<int>(std::clamp(top, double(kRackLoadBarRect.top()), double(bottom)));
}

double RackRectifierLoad(std::optional<double> current, std::optional<double> rated)
{
    if (!current || !rated || *rated == 0)
        return 0;
    const double load = *current / *rated;
    return std::isfinite(load) ? load : 0;
}

double RackMonitorLoad(double current, int count, std::optional<double> ratedPower, std::optional<double> floatVoltage)
{
    if (!ratedPower || !floatVoltage)
        return 0;
    const double divisor = count * *ratedPower;
    if (divisor == 0)
        return 0;
    // With 54 and 100 over 3 * 1800 the load is 1.0. The result is not limited to 1.
    const double load = *floatVoltage * current / divisor;
    return std::isfinite(load) ? load : 0;
}

int RackLoadPercent(double load)
{
    const double percent = std::trunc(load * 100.0);
    // Checked before the cast, because converting a double outside the int range is undefined.
    if (!std::isfinite(percent) || percent > INT_MAX || percent < INT_MIN)
        return 0;
    return static_cast<int>(percent);
}

std::uint16_t RackRectifierLayers(std::optional<bool> present, std::optional<double> ratedPower, TRackAlarm alarm,
                                  std::optional<bool> shutDown)
{
    std::uint16_t layers = rlEmpty;
    // A rated power of exactly 651 already selects the large picture.
    if (present.value_or(false) && ratedPower)
        layers = *ratedPower < kLargeRectifierPower ? rlRectifierSmall : rlRectifierLarge;
    // Alarm and shutdown layers are added even over the outline, but only one alarm layer at a
    // time, unlike a monitor, which can show both.
    if (alarm == TRackAlarm::Urgent)
        layers |= rlUrgent;
    else if (alarm == TRackAlarm::NonUrgent)
        layers |= rlNonUrgent;
    if (shutDown.value_or(false))
        layers |= rlShutDown;
    return layers;
}

std::uint16_t RackMonitorLayers(std::optional<int> presentValue, bool nonUrgentLed, bool urgentLed)
{
    std::uint16_t layers = presentValue == 21 ? rlEmpty : rlMonitor;
    if (nonUrgentLed)
        layers |= rlNonUrgent;
    if (urgentLed)
        layers |= rlUrgent;
    return layers;
}

}  // namespace ovd
