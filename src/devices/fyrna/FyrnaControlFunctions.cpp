/*
 * Gives each control process other than the battery tests its table of controller objects and
 * hands it to the shared handshake code through the constructor. A row's position is the index by
 * which its object is looked up, so rows must stay in the order of the class's enum: enable,
 * state, start, stop, then for timed processes start time and seconds-on, then the function's own.
 * A row with a null name keeps its place but binds nothing. The rectifier shutdown takes its rows
 * from the caller and tests its flags against other values.
 */
#include "devices/fyrna/FyrnaControlFunctions.h"

#include <array>

namespace ovd {
namespace {

using enum TFyrnaObjectKind;

// The controller's seconds-on counter, against which start times are read.
constexpr TFyrnaObjectRow kSecondsOn{.Name = "rsv-Seconds-On", .Kind = RealTime};

// A setting whose name another function also uses ("Voltage", "Duration", ...) may be the one item
// of an interface that gives it to a single function; the others then leave it unbound.
const std::array<TFyrnaObjectRow, TFyrnaLVD::lvdCount> kLvdObjects{{
    {.Name = "clvd-Low-Volts-Disconnect", .Kind = Editable},
    {.Name = "rlvd-Low-Voltage-Disconnect", .Kind = RealTime2},
    {.Name = "rlvd-Reconnect", .Kind = RealTime},
    {.Name = nullptr, .Kind = RealTime},
    {.Name = "clvd-Disconnect-Voltage", .Kind = Editable},
    {.Name = "clvd-Reconnect-Voltage", .Kind = Editable},
    {.Name = "clvd-Recognition-Time", .Kind = Editable},
    {.Name = "clvd-Inhibit-Period", .Kind = Editable},
    {.Name = "rlvd-Connect-Allowed", .Kind = RealTime2},
    {.Name = "rlvd-Inhibited", .Kind = RealTime2},
}};

// The start row has no name because Start does nothing for fast charge, yet it has to stay:
// without it "rfc-Stop" would move from index 3 to 2 and be taken for the start object.
const std::array<TFyrnaObjectRow, TFyrnaFastCharge::fcCount> kFastChargeObjects{{
    {.Name = "cfc-Fast-Charge", .Kind = Editable},
    {.Name = "rfc-Fast-Charge", .Kind = RealTime2},
    {.Name = nullptr, .Kind = RealTime},
    {.Name = "rfc-Stop", .Kind = RealTime},
    {.Name = "rfc-Start-Time", .Kind = RealTime},
    kSecondsOn,
    {.Name = "cfc-Voltage", .Kind = Editable},
    {.Name = "cfc-Max-Duration", .Kind = Editable},
    {.Name = "cfc-Amp-Hr-Threshold", .Kind = Editable},
    {.Name = "cfc-Volts-Threshold", .Kind = Editable},
    {.Name = "cfc-Recharge-Percentage", .Kind = Editable},
    {.Name = "rfc-Pending", .Kind = RealTime2},
}};

// Both start and stop are named here, since this class overrides neither command. Its own rows
// begin at index 6 (meVoltage), which puts "rme-Control-Allowed" at 8 (meControlAllowed).
const std::array<TFyrnaObjectRow, TFyrnaManualEqualise::meCount> kManualEqualiseObjects{{
    {.Name = "cme-Manual-Equalise", .Kind = Editable},
    {.Name = "rme-Manual-Equalise", .Kind = RealTime2},
    {.Name = "rme-Start", .Kind = RealTime},
    {.Name = "rme-Stop", .Kind = RealTime},
    {.Name = "rme-Start-Time", .Kind = RealTime},
    kSecondsOn,
    {.Name = "cme-Voltage", .Kind = Editable, .OnlyWhenPresent = true},
    {.Name = "cme-Duration", .Kind = Editable},
    {.Name = "rme-Control-Allowed", .Kind = RealTime2},
}};

// Voltage and duration are bound only when the interface has them; otherwise their objects stay
// null and the later rows keep their indexes, peTimeOfDay still being 8.
const std::array<TFyrnaObjectRow, TFyrnaPeriodicEqualise::peCount> kPeriodicEqualiseObjects{{
    {.Name = "cpe-Periodic-Equalise", .Kind = Editable},
    {.Name = "rpe-Periodic-Equalise", .Kind = RealTime2},
    {.Name = nullptr, .Kind = RealTime},
    {.Name = "rpe-Stop", .Kind = RealTime},
    {.Name = "rpe-Start-Time", .Kind = RealTime},
    kSecondsOn,
    {.Name = "cpe-Voltage", .Kind = Editable, .OnlyWhenPresent = true},
    {.Name = "cpe-Duration", .Kind = Editable, .OnlyWhenPresent = true},
    {.Name = "cpe-Time-Of-Day", .Kind = Editable},
    {.Name = "cpe-First-Date", .Kind = Editable},
    {.Name = "cpe-Interval", .Kind = Editable},
    {.Name = "rpe-Next-Start-Time", .Kind = RealTime2},
}};

// The rectifier window offers shutdown and restart for this value of the flag.
constexpr int kRectifierShutdownEnabled = 20;
constexpr int kRectifierShutDown = 1;

}  // namespace

TFyrnaLVD::TFyrnaLVD(IFyrnaDevice& device) : TFyrnaControlFunction(device, kLvdObjects, "Low Voltage Disconnect") {}

TFyrnaRectifierShutdownFunction::TFyrnaRectifierShutdownFunction(IFyrnaDevice& device,
                                                                 std::span<const TFyrnaObjectRow> rows)
    : TFyrnaControlFunction(device, rows, "Rectifier Shutdown Function")
{
}

bool TFyrnaRectifierShutdownFunction::IsEnabled() const
{
    return FyrnaHolds(EnableObject(), kRectifierShutdownEnabled);
}

bool TFyrnaRectifierShutdownFunction::IsActive() const
{
    // The inherited test looks for 432, so without this override a state of 1 would read as not
    // active.
    return FyrnaHolds(StateObject(), kRectifierShutDown);
}

TFyrnaFastCharge::TFyrnaFastCharge(IFyrnaDevice& device) : TFyrnaTimedFunction(device, kFastChargeObjects, "Fast Charge") {}

TFyrnaManualEqualise::TFyrnaManualEqualise(IFyrnaDevice& device)
    : TFyrnaTimedFunction(device, kManualEqualiseObjects, "Manual Equalise")
{
}

TFyrnaPeriodicEqualise::TFyrnaPeriodicEqualise(IFyrnaDevice& device)
    : TFyrnaTimedFunction(device, kPeriodicEqualiseObjects, "Periodic Equalise")
{
}

}  // namespace ovd
