/*
 * Sizes, numbers and names a set of rectifiers from one configured value, the rectifiers per unit.
 * The set starts empty; Config2Changed derives the wanted count from that value, grows or shrinks
 * the vector at its end and then places every rectifier again. DestroyMibObjects empties the set,
 * so the next configuration read builds it up anew. FCount must match the vector's size, because
 * GetRectifier checks its bounds against it.
 */
#include "devices/fyrna/Fyrnar3Rectifiers.h"

#include "core/Format.h"
#include "mib/MibObject.h"

#include <algorithm>
#include <cmath>

namespace ovd {

QString FyrnaRectifierName(int number, int unit, int position, int perUnit)
{
    // Number 5 becomes "005" with one per unit. Unit 2, position 3 becomes "2:03" with 16 per unit
    // and "02:3" with 8.
    if (perUnit == 1)
        return Format("%.3d", {number});
    if (perUnit > 9)
        return Format("%d:%.2d", {unit, position});
    return Format("%.2d:%d", {unit, position});
}

int FyrnaMaxRectifiers(int perUnit)
{
    int units = 0;
    // Units halve as the per-unit value passes each power of two, so the product reaches 128 only
    // at those powers up to 32: 4 gives 128, 5 gives 80, 6 gives 96.
    if (perUnit <= 0)
        units = 0;
    else if (perUnit == 1)
        units = 128;
    else if (perUnit == 2)
        units = 64;
    else if (perUnit <= 4)
        units = 32;
    else if (perUnit <= 8)
        units = 16;
    else if (perUnit <= 16)
        units = 8;
    else if (perUnit <= 32)
        units = 4;
    else
        units = 1;
    // A per-unit value above 128 would ask for more positions than the controller has.
    return std::min(perUnit * units, TFyrnar3Rectifiers::kMostRectifiers);
}

TFyrnar3Rectifier::TFyrnar3Rectifier(IFyrnaDevice& device, const TFyrnaRectifiers& rectifiers, int number)
    : TFyrnaRectifier(device, rectifiers, number)
{
}

void TFyrnar3Rectifier::MibSpecAvailable()
{
    BindRectifierObjects(true);
}

void TFyrnar3Rectifier::Place(int perUnit)
{
    const int n = Number();
    // Number 10 with 4 per unit is unit 3, position 2. A value of 0 or less gives 0 for both and
    // avoids the division.
    const int unit = perUnit > 0 ? (n - 1) / perUnit + 1 : 0;
    const int position = perUnit > 0 ? (n - 1) % perUnit + 1 : 0;
    SetPlace(unit, position, FyrnaRectifierName(n, unit, position, perUnit));
}

TFyrnar3Rectifiers::~TFyrnar3Rectifiers()
{
    FreeRectifiers();
}

void TFyrnar3Rectifiers::MibSpecAvailable()
{
    TFyrnaRectifiers::MibSpecAvailable();
    static const std::array<TFyrnaObjectRow, 4> rows{{
        {.Name = "crecta-Rectifiers-Per-Unit", .Kind = TFyrnaObjectKind::Config, .OnlyWhenPresent = true},
        {.Name = "riv-Value", .Kind = TFyrnaObjectKind::RealTime2, .Cell = 10, .OnlyWhenPresent = true},
        {.Name = "rrect-Max-Rectifiers", .Kind = TFyrnaObjectKind::RealTime2, .OnlyWhenPresent = true},
        {.Name = "rrect-Number-Of-Registered-Rectifiers", .Kind = TFyrnaObjectKind::RealTime2, .OnlyWhenPresent = true},
    }};
    std::array<TMibObject*, 4> bound{};
    BindObjects(rows, bound);
    FPerUnit = bound[0];
    FInternalValue10 = bound[1];
    FMaxRectifiers = bound[2];
    FRegisteredRectifiers = bound[3];
    ForEachRectifier([](TFyrnaRectifier& r) { r.MibSpecAvailable(); });
}

void TFyrnar3Rectifiers::DestroyMibObjects()
{
    // The rectifiers release their objects before the base class and the collection's own pointers
    // are cleared.
    FreeRectifiers();
    TFyrnaRectifiers::DestroyMibObjects();
    FPerUnit = FInternalValue10 = FMaxRectifiers = FRegisteredRectifiers = nullptr;
}

int TFyrnar3Rectifiers::GetRectifiersPerUnit() const
{
    return FyrnaRoundedValue(FPerUnit);
}

void TFyrnar3Rectifiers::Config2Changed()
{
    const int perUnit = GetRectifiersPerUnit();
    const int wanted = FyrnaMaxRectifiers(perUnit);
    while (FCount < wanted) {
        // The new number is always one past the last, which keeps number n at index n - 1.
        auto rectifier = std::make_unique<TFyrnar3Rectifier>(Device(), *this, FCount + 1);
        TFyrnar3Rectifier& made = *rectifier;
        FRectifiers.push_back(std::move(rectifier));
        ++FCount;
        // A rectifier made here missed the earlier events, so both are replayed, in their usual
        // order. It is already in the vector and counted by then, so GetRectifier can find it.
        made.MibSpecAvailable();
        made.Config2Available();
    }
    while (FCount > wanted) {
        // Its objects are released while the rectifier still exists.
        FRectifiers.back()->DestroyMibObjects();
        FRectifiers.pop_back();
        --FCount;
    }
    // Existing rectifiers need this even when the count stays the same: 4 and 8 per unit both give
    // 128, but number 10 moves from unit 3, position 2 to unit 2, position 2.
    for (const std::unique_ptr<TFyrnar3Rectifier>& rectifier : FRectifiers)
        rectifier->Place(perUnit);
}

TFyrnaRectifier* TFyrnar3Rectifiers::GetRectifier(int number) const
{
    return number >= 1 && number <= FCount ? FRectifiers[static_cast<size_t>(number - 1)].get() : nullptr;
}

void TFyrnar3Rectifiers::FreeRectifiers()
{
    for (const std::unique_ptr<TFyrnar3Rectifier>& rectifier : FRectifiers)
        rectifier->DestroyMibObjects();
    FRectifiers.clear();
    FCount = 0;
}

}  // namespace ovd
