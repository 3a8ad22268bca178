// Feeds arbitrary Fyrna event-log records (time stamp, event code and event data of any length) to
// the decoding that turns them into event-log rows. The event data reads as its bytes, big-endian,
// with missing bytes as 0 and never past the record; every record decodes without an exception,
// whatever numbers it names; the clock-change item always names its direction.

#include "FuzzInterface.h"

#include "devices/fyrna/FyrnaEventLogSpecificFunctions.h"
#include "devices/fyrna/FyrnaLogEntry.h"
#include "devices/fyrna/FyrnaRps.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "core/VexUtils.h"

#include <QtEndian>
#include <memory>

using namespace ovd;

namespace {

// Code, time stamp, then the event data.
constexpr std::size_t kHeaderSize = 6;

TMibObject& Cell(const TFyrnaLogEntry& entry, const char* column)
{
    TMibObjectList cells;
    entry.AddRequestObjects(cells);
    int index = 0;
    if (!cells.FindComponent(QString::fromLatin1(column), index))
        fuzz::Fail("an event record has no cell", QString::fromLatin1(column));
    return *cells.GetMibObject(index);
}

QByteArray Record(int code, quint32 time, const QByteArray& data)
{
    QByteArray bytes(kHeaderSize, '\0');
    qToBigEndian(static_cast<quint16>(code), bytes.data());
    qToBigEndian(time, bytes.data() + 2);
    return bytes + data;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseScratchConfig();
    fuzz::TargetInterface() = fuzz::ReadFixtureInterface(QStringLiteral("Fyrna-RTDB-MIB-39.xml"));
    if (!fuzz::SeedsAsked())
        return 0;
    // One record of every code the controller logs, with data in the form each code expects.
    const QByteArray data = QByteArray::fromHex("000200030002000100");
    for (int code = 501; code <= 521; ++code)
        fuzz::WriteSeed(QStringLiteral("code-%1").arg(code), Record(code, 1780000000u, data.left(code % 9)));
    fuzz::WriteSeed(QStringLiteral("clock"), Record(518, 1780000090u, QByteArray::fromHex("6A18E0A0")));
    fuzz::WriteSeed(QStringLiteral("analogue"), Record(520, 1780000000u, QByteArray::fromHex("0002000004D2")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < kHeaderSize)
        return 0;
    static TFyrna device;
    static TFyrnaEventLogSpecificFunctions events(device);
    const QByteArray input = fuzz::Bytes(bytes, size);
    const int code = qFromBigEndian<quint16>(input.constData());
    const quint32 time = qFromBigEndian<quint32>(input.constData() + 2);
    const QByteArray data = input.mid(kHeaderSize);

    TFyrnaEventLogEntry entry(*fuzz::TargetInterface(), 1);
    Cell(entry, "rel-Time-Stamp").SetCardinalValue(time);
    Cell(entry, "rel-Event-Code").SetIntegerValue(code);
    Cell(entry, "rel-Event-Data").SetRawValue(data.constData(), static_cast<int>(data.size()));
    fuzz::Check(entry.IsValid(), "a record with every cell set is not valid");

    // What the cell kept: at most the item's eight bytes.
    const QByteArray kept = Cell(entry, "rel-Event-Data").GetRawValue().value_or(QByteArray());
    fuzz::Check(kept.size() <= 8 && data.startsWith(kept), "the event data is not the record's");
    auto byte = [&kept](int k) { return k < kept.size() ? static_cast<std::uint8_t>(kept[k]) : 0; };
    for (int k = 0; k < 8; ++k) {
        fuzz::Check(entry.GetData16(k) == byte(k) * 256 + byte(k + 1), "a 16-bit value is not big-endian");
        fuzz::Check(entry.GetData32(k) == (static_cast<quint32>(entry.GetData16(k)) << 16 | entry.GetData16(k + 2)),
                    "a 32-bit value is not big-endian");
    }
    try {
        events.StoreRecord(entry, true);
    } catch (const std::exception& e) {
        fuzz::Fail("decoding a record raised", QString::fromLocal8Bit(e.what()));
    }
    const QString item = FyrnaClockChangeItem(entry.GetTimeStamp(), UnixTimeToDateTime(entry.GetData32(0)));
    fuzz::Check(item.startsWith(QLatin1String("Fyrna ")) && (item.endsWith(QLatin1String("forward")) || item.endsWith(QLatin1String("back"))),
                "a clock-change item without its direction", item);
    return 0;
}
