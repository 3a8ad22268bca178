/*
 * Binds the system element's objects once the MIB specification is known and derives the software
 * version from them. The release 3 class adds one table cell on top of the base binding and drops
 * it together with the base's pointers.
 */
#include "devices/fyrna/FyrnaSystem.h"

#include "core/Format.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

using enum TFyrnaObjectKind;

// In the order of TFyrnaSystem::TObject.
const std::array<TFyrnaObjectRow, TFyrnaSystem::soCount> kSystemObjects{{
    {.Name = "cid-System-Type", .Kind = Config},
    {.Name = "cid-System-Serial-Number", .Kind = Config},
    {.Name = "cid-system-Location", .Kind = Config},
    {.Name = "cid-Fyrna-Serial-Number", .Kind = Config},
    {.Name = "ci-Configuration-Name", .Kind = Config},
    {.Name = "csv-CPU-Board", .Kind = ConfigInRealTime1, .OnlyWhenPresent = true},
    {.Name = "cid-Site-Name", .Kind = Config, .OnlyWhenPresent = true},
    {.Name = "cid-Site-Address", .Kind = Config, .OnlyWhenPresent = true},
    {.Name = "rsv-Seconds-On", .Kind = RealTime2},
}};

// Cell 9 of the table "riv-Value", held apart from the base table so that other releases do not
// bind it.
const std::array<TFyrnaObjectRow, 1> kRelease3Objects{{
    {.Name = "riv-Value", .Kind = RealTime2, .Cell = 9},
}};

}  // namespace

QString InterfaceVersionText(const IFyrnaDevice& device)
{
    // Configuration version 104 and real-time version 106 give "104-106".
    return Format("%d-%d", {device.GetConfigVersion(), device.GetRealTimeVersion()});
}

void TFyrnaSystem::MibSpecAvailable()
{
    BindObjects(kSystemObjects, Objects);
}

QString TFyrnaSystem::GetSoftwareVersion() const
{
    // The binding decides, not whether a value has arrived: a bound board object is used even
    // before its first read.
    if (const TMibObject* board = Objects[soCpuBoard])
        return board->GetStringValue();
    return InterfaceVersionText(Device());
}

void TFyrnar3System::MibSpecAvailable()
{
    TFyrnaSystem::MibSpecAvailable();
    // Starts as null, so InternalValue9 stays null if the cell is not bound.
    std::array<TMibObject*, 1> bound{};
    BindObjects(kRelease3Objects, bound);
    InternalValue9 = bound[0];
}

void TFyrnar3System::DestroyMibObjects()
{
    TFyrnaSystem::DestroyMibObjects();
    InternalValue9 = nullptr;
}

}  // namespace ovd
