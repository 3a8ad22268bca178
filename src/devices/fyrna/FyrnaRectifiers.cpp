/*
 * Binds, polls and controls the rectifiers of a Fyrna system. TFyrnaRectifiers passes the polling
 * events on to its rectifiers and combines their values into totals and averages. In each
 * rectifier the registration status decides whether its values are polled and whether it has a
 * shutdown function. Cells are bound before they are registered for polling, and withdrawn from
 * polling before they are released. The enable object is shared: TFyrnaRectifiers holds it and the
 * shutdown functions only point to it.
 */
#include "devices/fyrna/FyrnaRectifiers.h"

#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovd {
namespace {

// The registration status of a rectifier the controller has registered.
constexpr int kRegistered = 2;

// In the order of TFyrnaRectifier::TValue.
const std::array<const char*, TFyrnaRectifier::rvCount> kValueColumns{
    "rrectv-Output-Current",       "rrectv-Output-Voltage",       "rrectv-AC-Voltage",
    "rrectv-Heatsink-Temperature", "rrectv-Ambient-Temperature", "rrectv-Power-Limit",
};

// The real-time cell of that column at the index; null when the interface lacks the column.
TMibObject* BindCell(TFyrnaElement& element, const char* column, const QList<int>& index)
{
    const TMibSpec* spec = element.Device().GetRealTimeMibSpec();
    const QString name = QString::fromLatin1(column);
    if (!spec || !spec->HasMibTableColumn(name))
        return nullptr;
    return element.CreateRealTimeTableObject(name, index, static_cast<int>(index.size()));
}

}  // namespace

// A missing or unread object gives NaN and not 0, so callers can tell "no value" from a measured
// zero.
float FyrnaNumericValue(const TMibObject* obj)
{
    if (!obj || !obj->GetValueIsSet())
        return std::numeric_limits<float>::quiet_NaN();
    if (obj->GetSpec()->GetSysType() == TSysType::stReal)
        return obj->GetRealValue();
    return static_cast<float>(obj->GetIntegerValue());
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A missing or unread object gives
// 0, which callers cannot tell from a real 0.
int FyrnaRoundedValue(const TMibObject* obj)
{
    const float value = FyrnaNumericValue(obj);
    // Far beyond any count the callers use; keeps the conversion defined.
    return std::isfinite(value) ? static_cast<int>(std::lround(std::clamp(value, -1e6f, 1e6f))) : 0;
}

// --- TFyrnaRectifierShutdown

namespace {

// Enable, state, start and stop: bound at the rectifier's cell, not by these rows.
const std::array<TFyrnaObjectRow, TFyrnaControlFunction::cfFirstOwn> kShutdownRows{{
    {.Name = nullptr, .Kind = TFyrnaObjectKind::Config},
    {.Name = nullptr, .Kind = TFyrnaObjectKind::RealTime},
    {.Name = nullptr, .Kind = TFyrnaObjectKind::RealTime},
    {.Name = nullptr, .Kind = TFyrnaObjectKind::RealTime},
}};

}  // namespace

TFyrnaRectifierShutdown::TFyrnaRectifierShutdown(IFyrnaDevice& device, const TFyrnaRectifiers& rectifiers, QList<int> index)
    : TFyrnaRectifierShutdownFunction(device, kShutdownRows), FRectifiers(rectifiers), FIndex(std::move(index))
{
}

void TFyrnaRectifierShutdown::MibSpecAvailable()
{
    // The rows carry no names, so the four slots are filled here, after the base class has run.
    // The state, start and stop cells are made for this function and released by it; the enable
    // object is not.
    TFyrnaRectifierShutdownFunction::MibSpecAvailable();
    // The rectifiers element owns the enable flag and outlives this function.
    Objects[cfEnable] = FRectifiers.ShutdownEnable();
    Objects[cfState] = BindCell(*this, "rrectc-Shutdown-Status", FIndex);
    Objects[cfStart] = BindCell(*this, "rrectc-Shutdown", FIndex);
    Objects[cfStop] = BindCell(*this, "rrectc-Restart", FIndex);
}

void TFyrnaRectifierShutdown::RealTime1Available()
{
    // The flag makes repeated calls harmless: the state cell is registered once and later
    // withdrawn once.
    if (StateObject() && !FStateRegistered) {
        RegisterRealTime2(StateObject());
        FStateRegistered = true;
    }
}

void TFyrnaRectifierShutdown::DestroyMibObjects()
{
    // Copied first, so the cells can still be released whatever the base class does to its slots.
    // The enable object is left out because it belongs to the rectifiers element.
    std::array<TMibObject*, 3> cells{Object(cfState), Object(cfStart), Object(cfStop)};
    // Withdraws the requests that still hold the cells before they go.
    TFyrnaRectifierShutdownFunction::DestroyMibObjects();
    // Polling has to let go of the state cell before the loop below releases it.
    if (FStateRegistered)
        UnregisterRealTime2(cells[0]);
    FStateRegistered = false;
    for (TMibObject*& obj : cells) {
        if (obj)
            ReleaseObject(obj);
    }
}

// --- TFyrnaRectifier

TFyrnaRectifier::TFyrnaRectifier(IFyrnaDevice& device, const TFyrnaRectifiers& rectifiers, int number)
    : TFyrnaElement(device), FRectifiers(rectifiers), FNumber(number)
{
}

TFyrnaRectifier::~TFyrnaRectifier() = default;

void TFyrnaRectifier::SetPlace(int unit, int position, QString name)
{
    FUnit = unit;
    FPosition = position;
    FName = std::move(name);
}

void TFyrnaRectifier::BindRectifierObjects(bool withSerialNumber)
{
    // The pointers are overwritten without a release, so ForgetObjects has to come before a second
    // binding. Columns the interface lacks leave null, which the later steps skip.
    const QList<int> index = Index();
    auto bind = [&](const char* column) { return BindCell(*this, column, index); };
    FRegistrationStatus = bind("rrectv-Registration-Status");
    for (int i = 0; i < rvCount; ++i)
        FValues[i] = bind(kValueColumns[i]);
    FSerialNumber = withSerialNumber ? bind("rrectv-Serial-Number") : nullptr;
    FObjectsBound = true;
}

void TFyrnaRectifier::RegisterStatus()
{
    if (FRegistrationStatus && !FStatusRegistered) {
        RegisterRealTime1(FRegistrationStatus);
        FStatusRegistered = true;
    }
}

bool TFyrnaRectifier::IsFitted() const
{
    return FyrnaHolds(FRegistrationStatus, kRegistered);
}

void TFyrnaRectifier::RegisterValues(bool registered)
{
    // Does nothing when the wanted state is already reached, so it can be called at each status
    // change and every registration is matched by one withdrawal.
    if (registered == FValuesRegistered)
        return;
    for (TMibObject* obj : FValues) {
        if (obj)
            registered ? RegisterRealTime2(obj) : UnregisterRealTime2(obj);
    }
    if (FSerialNumber)
        registered ? RegisterRealTime2(FSerialNumber) : UnregisterRealTime2(FSerialNumber);
    FValuesRegistered = registered;
    // Freshly registered values count as pending, since none has been read since the registration;
    // withdrawing clears the mark.
    FValuesPending = registered;
}

void TFyrnaRectifier::RealTime1Changed()
{
    // Runs at each change of the status but acts only on a difference: a rectifier that has just
    // been registered gains its values and its shutdown function, and one that is gone loses both.
    if (IsFitted()) {
        RegisterValues(true);
        if (!FShutdown) {
            CreateShutdownFunction();
            // The function is created in the middle of polling, so it is given the events it has
            // missed, in their usual order. MibSpecAvailable binds the state cell that
            // RealTime1Available then registers.
            FShutdown->MibSpecAvailable();
            FShutdown->Config2Available();
            FShutdown->RealTime1Available();
        }
        return;
    }
    RegisterValues(false);
    FreeShutdownFunction();
}

void TFyrnaRectifier::CreateShutdownFunction()
{
    FShutdown = std::make_unique<TFyrnaRectifierShutdown>(Device(), FRectifiers, Index());
}

void TFyrnaRectifier::FreeShutdownFunction()
{
    if (!FShutdown)
        return;
    // Polling is stopped and the cells are given back while the function still exists; only then
    // is it destroyed.
    FShutdown->PollingDisabled();
    FShutdown->DestroyMibObjects();
    FShutdown.reset();
}

void TFyrnaRectifier::ForgetObjects()
{
    if (FStatusRegistered)
        UnregisterRealTime1(FRegistrationStatus);
    FStatusRegistered = false;
    // Has to run while FValues and FSerialNumber still point to the cells, because it withdraws
    // them from polling before they are released below.
    RegisterValues(false);
    for (TMibObject*& obj : FValues) {
        if (obj)
            ReleaseObject(obj);
    }
    if (FRegistrationStatus)
        ReleaseObject(FRegistrationStatus);
    if (FSerialNumber)
        ReleaseObject(FSerialNumber);
    FObjectsBound = false;
}

void TFyrnaRectifier::DestroyMibObjects()
{
    FreeShutdownFunction();
    ForgetObjects();
}

void TFyrnaRectifier::PollingDisabled()
{
    if (FShutdown)
        FShutdown->PollingDisabled();
}

bool TFyrnaRectifier::IsShutdownStartPending() const
{
    // The function exists only for a fitted rectifier. Without it this and the next two queries
    // answer false, and Shutdown and Restart do nothing.
    return FShutdown && FShutdown->IsStarting();
}

bool TFyrnaRectifier::IsShutdownStopPending() const
{
    return FShutdown && FShutdown->IsStopping();
}

bool TFyrnaRectifier::IsShutDown() const
{
    return FShutdown && FShutdown->IsActive();
}

void TFyrnaRectifier::Shutdown()
{
    if (FShutdown)
        FShutdown->Shutdown();
}

void TFyrnaRectifier::Restart()
{
    if (FShutdown)
        FShutdown->Restart();
}

// --- TFyrnaRectifiers

void TFyrnaRectifiers::MibSpecAvailable()
{
    static const std::array<TFyrnaObjectRow, 2> rows{{
        {.Name = "crects-Rectifier-Shutdown", .Kind = TFyrnaObjectKind::Config, .OnlyWhenPresent = true},
        {.Name = "crect-Current-Limit", .Kind = TFyrnaObjectKind::Config, .OnlyWhenPresent = true},
    }};
    // Filled in the order of the rows, so the two assignments below must follow any change to that
    // order.
    std::array<TMibObject*, 2> bound{};
    BindObjects(rows, bound);
    FShutdownEnable = bound[0];
    FCurrentLimit = bound[1];
}

void TFyrnaRectifiers::DestroyMibObjects()
{
    // Only the pointers are dropped here. A shutdown function has its own copy of the enable
    // pointer, taken in its MibSpecAvailable.
    FShutdownEnable = nullptr;
    FCurrentLimit = nullptr;
}

void TFyrnaRectifiers::ForEachRectifier(const std::function<void(TFyrnaRectifier&)>& call) const
{
    // Rectifier numbers start at 1, and a number without a rectifier is passed over.
    for (int number = 1; number <= FCount; ++number) {
        if (TFyrnaRectifier* rectifier = GetRectifier(number))
            call(*rectifier);
    }
}

void TFyrnaRectifiers::RealTime1Available()
{
    ForEachRectifier([](TFyrnaRectifier& r) { r.RealTime1Available(); });
}

void TFyrnaRectifiers::RealTime2Available()
{
    ForEachRectifier([](TFyrnaRectifier& r) { r.RealTime2Available(); });
}

void TFyrnaRectifiers::RealTime1Changed()
{
    ForEachRectifier([](TFyrnaRectifier& r) { r.RealTime1Changed(); });
}

void TFyrnaRectifiers::RealTime2Changed()
{
    ForEachRectifier([](TFyrnaRectifier& r) { r.RealTime2Changed(); });
}

void TFyrnaRectifiers::PollingDisabled()
{
    ForEachRectifier([](TFyrnaRectifier& r) { r.PollingDisabled(); });
}

float TFyrnaRectifiers::TotalValue(TFyrnaRectifier::TValue which) const
{
    float total = 0;
    ForEachRectifier([&](TFyrnaRectifier& r) {
        // Rectifiers without values give NaN and are left out, as a single NaN would turn the
        // whole total into NaN.
        const float value = r.HasValues() ? FyrnaNumericValue(r.Value(which)) : NAN;
        if (std::isfinite(value))
            total += value;
    });
    return total;
}

float TFyrnaRectifiers::AverageValue(TFyrnaRectifier::TValue which) const
{
    float total = 0;
    int counted = 0;
    ForEachRectifier([&](TFyrnaRectifier& r) {
        const float value = r.HasValues() ? FyrnaNumericValue(r.Value(which)) : NAN;
        // Only rectifiers with a usable value count in the divisor: 50, none and 52 give 102 / 2 =
        // 51, not 34.
        if (std::isfinite(value)) {
            total += value;
            ++counted;
        }
    });
    // With no usable value the result is 0, which also avoids dividing by zero.
    return counted ? total / static_cast<float>(counted) : 0;
}

float TFyrnaRectifiers::TotalCurrentLimit() const
{
    int counted = 0;
    ForEachRectifier([&](TFyrnaRectifier& r) { counted += r.HasValues() ? 1 : 0; });
    const float limit = FyrnaNumericValue(FCurrentLimit);
    // One limit applies to every rectifier that has values: four of them at a limit of 60 give
    // 240. The result is 0 when none has values or the limit is unread.
    return counted && std::isfinite(limit) ? static_cast<float>(counted) * limit : 0;
}

}  // namespace ovd
