/*
 * Binds the battery objects from one table, in which a row's position decides the slot of Objects
 * it fills.
 */
#include "devices/fyrna/FyrnaBatteries.h"

namespace ovd {
namespace {

using enum TFyrnaObjectKind;

// In the order of TFyrnaBatteries::TObject.
const std::array<TFyrnaObjectRow, TFyrnaBatteries::boCount> kBatteryObjects{{
    {.Name = "cb-Cells-Per-String", .Kind = Editable},
    {.Name = "cb-Total-Battery-Capacity", .Kind = Config},
    {.Name = "rana-Battery-Current", .Kind = RealTime2},
    {.Name = "rana-Battery-Temperature", .Kind = RealTime2},
    {.Name = "riv-Value", .Kind = RealTime2, .Cell = 1},
    {.Name = "riv-Value", .Kind = RealTime2, .Cell = 2},
    {.Name = "rfc-Battery-Discharged-Condition", .Kind = RealTime2},
}};

}  // namespace

void TFyrnaBatteries::MibSpecAvailable()
{
    // The enum fixes the table's size but not its order: two swapped rows would still compile and
    // exchange their values in Object().
    BindObjects(kBatteryObjects, Objects);
}

}  // namespace ovd
