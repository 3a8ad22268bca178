/*
 * Keeps its own copies of seven main analog values and the time they were last refreshed. They are
 * filled either from one packed object after the alarm poll or, if that has not refreshed them in
 * the cycle, from the objects of the voltage, load and battery elements. Both ways go through
 * Stamp, whose time GetAge measures from.
 */
#include "devices/fyrna/FyrnaSystemAnalogs.h"

#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaLoad.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <QtEndian>
#include <cstring>

namespace ovd {
namespace {

struct TCopyRow {
    const char* Name;
    // A cell of "riv-Value"; 0 for a scalar.
    int Cell;
};

// In the order of TFyrnaSystemAnalogs::TValue, which is the packed object's.
const std::array<TCopyRow, TFyrnaSystemAnalogs::avCount> kCopies{{
    {"rana-System-Voltage", 0},
    {"rana-Load-Current", 0},
    {"rana-Battery-Current", 0},
    {"rana-Battery-Temperature", 0},
    {"riv-Value", 5},
    {"riv-Value", 2},
    {"riv-Value", 1},
}};

constexpr int kSingleSize = 4;

void CopyValue(TMibObject& target, const TMibObject* source)
{
    // Without a source or a raw value the target keeps what it had.
    const std::optional<QByteArray> raw = source ? source->GetRawValue() : std::nullopt;
    if (raw)
        target.SetRawValue(raw->constData(), static_cast<int>(raw->size()));
}

// The single-precision real stored most significant byte first at offset.
float BigEndianSingle(const QByteArray& bytes, int offset)
{
    // The bytes are put into host order as an integer and then copied bit for bit: 3F 80 00 00
    // becomes 1.0.
    const quint32 bits = qFromBigEndian<quint32>(bytes.constData() + offset);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

TFyrnaSystemAnalogs::TFyrnaSystemAnalogs(IFyrnaDevice& device, const TFyrnaVoltages& voltages,
                                         const TFyrnaLoad& load, const TFyrnaBatteries& batteries)
    : TFyrnaElement(device), FVoltages(voltages), FLoad(load), FBatteries(batteries)
{
}

// Destroying the owned objects needs the complete TMibObject type, which is included here.
TFyrnaSystemAnalogs::~TFyrnaSystemAnalogs() = default;

void TFyrnaSystemAnalogs::MibSpecAvailable()
{
    const TMibSpec* spec = Device().GetRealTimeMibSpec();
    if (!spec)
        return;
    for (size_t i = 0; i < kCopies.size(); ++i) {
        const QString name = QString::fromLatin1(kCopies[i].Name);
        // A cell number of 5 creates cell 5 of "riv-Value"; 0 creates the scalar of that name.
        FValues[i] = kCopies[i].Cell ? spec->CreateTableCell(name, {kCopies[i].Cell}) : spec->CreateMibObject(name);
    }
    // Version 106 is the first to get the packed object; up to 105 FPacked stays null.
    if (Device().GetRealTimeVersion() > 105)
        FPacked = spec->CreateMibObject(QStringLiteral("rana-Main-Analog-Parameters"));
}

void TFyrnaSystemAnalogs::DestroyMibObjects()
{
    // A time of -1 makes GetAge answer -1 until the next Stamp.
    FTimeStamp = -1;
    FValid = false;
    for (std::unique_ptr<TMibObject>& value : FValues)
        value.reset();
    FPacked.reset();
}

void TFyrnaSystemAnalogs::Stamp()
{
    FTimeStamp = NowDateTime();
    FValid = true;
    FRefreshedInCycle = true;
}

void TFyrnaSystemAnalogs::UpdateFromAlarmPoll()
{
    // Comes before the checks, so the poll counts as a refresh even without a packed object.
    Stamp();
    if (!FPacked)
        return;
    // A packed value too short for all seven reals is not decoded.
    const std::optional<QByteArray> raw = FPacked->GetRawValue();
    // Seven reals of 4 bytes need 28 bytes; a longer value is accepted and its rest ignored.
    if (!raw || raw->size() < avCount * kSingleSize)
        return;
    for (int i = 0; i < avCount; ++i) {
        if (FValues[static_cast<size_t>(i)])
            FValues[static_cast<size_t>(i)]->SetRealValue(BigEndianSingle(*raw, i * kSingleSize));
    }
}

void TFyrnaSystemAnalogs::RealTime2Changed()
{
    // Values from the alarm poll are not overwritten while the cycle mark is set.
    if (FRefreshedInCycle || !FValues[avSystemVoltage])
        return;
    Stamp();
    // Must keep the order of TValue, because the copy below pairs sources and targets by index
    // alone.
    const std::array<const TMibObject*, avCount> sources{
        FVoltages.Object(TFyrnaVoltages::voSystemVoltage),
        FLoad.LoadCurrent,
        FBatteries.Object(TFyrnaBatteries::boBatteryCurrent),
        FBatteries.Object(TFyrnaBatteries::boBatteryTemperature),
        FVoltages.Object(TFyrnaVoltages::voInternalValue5),
        FBatteries.Object(TFyrnaBatteries::boInternalValue2),
        FBatteries.Object(TFyrnaBatteries::boInternalValue1),
    };
    for (size_t i = 0; i < sources.size(); ++i)
        CopyValue(*FValues[i], sources[i]);
}

double TFyrnaSystemAnalogs::GetAge() const
{
    return FTimeStamp > 0 ? NowDateTime() - FTimeStamp : -1;
}

float TFyrnaSystemAnalogs::GetRectifierCurrent() const
{
    // Derived, not read: a load of 40 and a battery current of -10 give 30.
    return FiniteValue(FValues[avLoadCurrent].get()) + FiniteValue(FValues[avBatteryCurrent].get());
}

}  // namespace ovd
