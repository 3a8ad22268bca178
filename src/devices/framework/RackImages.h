#pragma once
// The rack drawing that the Belko, Abrin and Caspe pages share: 28 device images (four monitors,
// each a monitor image and six rectifier images) placed on a grid from a 32-byte "RL1" record,
// their layer sets and load bars. Pure arithmetic; the pages and the image control draw it.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ovd {

constexpr int kRackMonitors = 4;
constexpr int kRackSlotsPerMonitor = 7;  // slot 0 the monitor, 1..6 the rectifiers
constexpr int kRackImageCount = kRackMonitors * kRackSlotsPerMonitor;
constexpr int kRackRecordSize = 32;

// Image cell and picture sizes.
constexpr int kRackCellWidth = 29;
constexpr int kRackCellHeight = 51;
constexpr int kRackPictureWidth = 28;
constexpr int kRackPictureHeight = 48;

// Bits of a device image's layer set, drawn in ascending order.
enum TRackLayer : std::uint16_t {
    rlEmpty = 1 << 0,
    rlMonitor = 1 << 1,
    rlRectifierSmall = 1 << 2,
    rlRectifierLarge = 1 << 3,
    rlNotExisting = 1 << 4,
    rlLoadScale = 1 << 5,
    rlNonUrgent = 1 << 6,
    rlUrgent = 1 << 7,
    rlShutDown = 1 << 8,
};
constexpr int kRackLayerPictures = 10;

struct TRackSlotPosition {
    int Column = 0;
    int Row = 0;
    bool Exists = true;
    bool operator==(const TRackSlotPosition&) const = default;
};
// In record order: monitor 1 slots 0..6, then monitors 2..4.
using TRackSlotPositions = std::array<TRackSlotPosition, kRackImageCount>;

constexpr int RackImageIndex(int monitor, int slot) { return (monitor - 1) * kRackSlotsPerMonitor + slot; }

// 32 bytes, "RL1" first, byte sum 0 modulo 256. A value of any other length is no record.
bool IsValidRackRecord(const QByteArray& value);
// Monitor n in row n, rectifier k in column k, the monitor in column 7; the slaves' slots exist only
// when slavesExist.
TRackSlotPositions DefaultRackPositions(bool slavesExist);
// The positions of a valid record, else the default arrangement.
TRackSlotPositions ReadRackPositions(const std::optional<QByteArray>& value, bool slavesExist);
// The record of the positions; a missing position gives 32 bytes of "E" (no valid record).
QByteArray WriteRackRecord(const std::array<std::optional<TRackSlotPosition>, kRackImageCount>& positions);
// Tag 0: 32 zero bytes (no arrangement); tags 1..5 the stored arrangements.
QByteArray RackPresetRecord(int tag);

struct TRackCell {
    int Column = 0;
    int Row = 0;
    bool Visible = true;
};

struct TRackArrangement {
    // Columns and rows after the shift, and the visibility, in the order given.
    std::vector<TRackCell> Cells;
    QSize RackSize;
};
// Normal view: only the visible cells count for the shift and the size. Edit mode: all cells are
// visible and the rack is seven columns by four rows. Without a visible cell the rack keeps
// emptySize, the frame of the model's usual rack.
constexpr QSize kRackEmptySize{210, 56};
TRackArrangement ArrangeRack(const std::vector<TRackCell>& cells, bool editMode, QSize emptySize = kRackEmptySize);

constexpr QPoint RackImagePos(int column, int row) { return {column * kRackCellWidth - 25, row * kRackCellHeight - 47}; }

struct TRackPlacement {
    QRect Rack;
    QRect Plinth;
};
// The middle of the rack's first row lies on the centre point; the plinth sits under the rack.
TRackPlacement PlaceRack(QPoint centre, QSize rackSize, int firstRowHeight);
constexpr int kRackPlinthHeight = 7;

// Load bar inside the picture rectangle (2, 2)-(5, 37): its top for a load, clamped; no load
// (a failed calculation) gives the empty bar at 37.
constexpr QRect kRackLoadBarRect{QPoint(2, 2), QPoint(5, 37)};
int RackLoadBarTop(std::optional<double> load);
// Output current over rated current; 0 when either is unknown or the division fails.
double RackRectifierLoad(std::optional<double> current, std::optional<double> rated);
// floatVoltage × current ÷ (count × rated power); 0 when unknown or the arithmetic fails.
double RackMonitorLoad(double current, int count, std::optional<double> ratedPower, std::optional<double> floatVoltage);
// The load in percent truncated towards zero; 0 when it cannot be converted.
int RackLoadPercent(double load);

enum class TRackAlarm { None, NonUrgent, Urgent };
constexpr double kLargeRectifierPower = 651;
// present/shutdown unknown count as false; a present rectifier of unknown power shows the outline.
std::uint16_t RackRectifierLayers(std::optional<bool> present, std::optional<double> ratedPower, TRackAlarm alarm,
                                  std::optional<bool> shutDown);
// A monitor reported absent (21) shows the outline; unknown presence shows the monitor.
std::uint16_t RackMonitorLayers(std::optional<int> presentValue, bool nonUrgentLed, bool urgentLed);

}  // namespace ovd
