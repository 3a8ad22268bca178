// Feeds arbitrary event-log records of the Gelvo, Hesta, Kemba and Jarol (each column's bytes as the
// device sends them) to the decoding that turns them into event-log rows: every record decodes
// without an exception, whatever type, information, event id or channel number it names, and a
// Gelvo record's time is never before the device's start.

#include "FuzzInterface.h"

#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibObject.h"

#include <QtEndian>
#include <array>
#include <memory>

using namespace ovd;

namespace {

// Which model, then the record's columns.
constexpr std::size_t kHeaderSize = 1;

// The entries of Columns and Sizes pair up by index, and their order is the order of the bytes in
// an input after the model byte.
struct TModelLog {
    QString File;
    QStringList Columns;
    // Each column's bytes on the wire.
    std::array<int, 3> Sizes;
};

// An entry's index is the model number used throughout: Specs(), the logs table in
// LLVMFuzzerTestOneInput and the first argument of Record() must keep this order, or records meet
// another model's columns.
const std::array<TModelLog, 4>& Models()
{
    static const std::array<TModelLog, 4> models{{
        {QStringLiteral("Hesta-MIB-68.xml"),
         {QStringLiteral("rEventLogEntry-Event-Log-Time"), QStringLiteral("rEventLogEntry-Event-Log-Type"),
          QStringLiteral("rEventLogEntry-Event-Information")},
         {4, 1, 4}},
        {QStringLiteral("Kemba-MIB-56.xml"),
         {QStringLiteral("rEventLogEntry-Event-Log-Time"), QStringLiteral("rEventLogEntry-Event-Log-Type"),
          QStringLiteral("rEventLogEntry-Event-Information")},
         {4, 1, 4}},
        {QStringLiteral("Gelvo-MIB-20.xml"),
         {QStringLiteral("relt-Event-Time"), QStringLiteral("relt-Event-Id"), QStringLiteral("relt-Event-Active-State")},
         {4, 1, 1}},
        {QStringLiteral("Jarol-MIB-14.xml"),
         {QStringLiteral("rEventLogTable-Event-Log-Time"), QStringLiteral("rEventLogTable-Event-Log-Type"),
          QStringLiteral("rEventLogTable-Event-Log-Data")},
         {4, 1, 2}},
    }};
    return models;
}

// Owns the parsed interfaces. LLVMFuzzerInitialize fills the slots before an input runs, and the
// devices get plain pointers into them, so a slot must not be replaced while a device uses it.
std::array<std::unique_ptr<TMibSpec>, 4>& Specs()
{
    static std::array<std::unique_ptr<TMibSpec>, 4> specs;
    return specs;
}

QByteArray Record(int model, quint32 time, int type, quint32 info)
{
    // Nine bytes hold the longest record, 4 + 1 + 4. Shorter models ignore the tail.
    QByteArray bytes(kHeaderSize + 9, '\0');
    bytes[0] = static_cast<char>(model);
    qToBigEndian(time, bytes.data() + 1);
    bytes[5] = static_cast<char>(type);
    // Big-endian order puts the high bytes first, so a narrow last column takes the top of info:
    // 0x82000000 gives Gelvo's one-byte state 0x82, and 0x00070000 gives Jarol's two bytes the
    // value 7.
    qToBigEndian(info, bytes.data() + 6);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseScratchConfig();
    // Loaded before the seed check below, because decoding needs the interfaces on ordinary runs
    // too.
    for (std::size_t i = 0; i < Models().size(); ++i)
        Specs()[i] = fuzz::ReadFixtureInterface(Models()[i].File);
    if (!fuzz::SeedsAsked())
        return 0;
    // Every Hesta and Kemba type with a clock, alarm and output information word.
    for (int type = 0; type <= 26; ++type) {
        fuzz::WriteSeed(QStringLiteral("hesta-%1").arg(type), Record(0, 1780000000u, type, 1780000090u));
        // The word goes out as bytes 0, 3, 0, 5: 3 in the upper half and 5 in the lower.
        fuzz::WriteSeed(QStringLiteral("kemba-%1").arg(type), Record(1, 1780000000u, type, (3u << 16) | 5));
        fuzz::WriteSeed(QStringLiteral("jarol-%1").arg(type), Record(3, 3600, type, 0x00070000));
    }
    for (int id : {0, 40, 84, 85, 116, 126, 127, 255})
        fuzz::WriteSeed(QStringLiteral("gelvo-%1").arg(id), Record(2, 3600, id, 0x82000000));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < kHeaderSize)
        return 0;
    // The devices and logs are built once and serve all later inputs. Each log refers to its
    // device, so the devices are declared first and outlive the logs.
    static THesta hesta;
    static TKemba kemba;
    static TGelvo gelvo;
    static TJarol jarol;
    static THestaEventlog hestaLog(hesta);
    static TKembaEventlog kembaLog(kemba);
    static TGelvoEventlog gelvoLog(gelvo);
    static TJarolEventlog jarolLog(jarol);
    const std::array<std::pair<TMiniRps*, TRyndoEventlog*>, 4> logs{
        {{&hesta, &hestaLog}, {&kemba, &kembaLog}, {&gelvo, &gelvoLog}, {&jarol, &jarolLog}}};

    const QByteArray input = fuzz::Bytes(bytes, size);
    // The remainder makes any first byte a valid index: 6 picks model 2, the Gelvo.
    const std::size_t model = static_cast<std::uint8_t>(input[0]) % Models().size();
    const TModelLog& log = Models()[model];
    auto [rps, element] = logs[model];
    rps->MibSpec = Specs()[model].get();

    TRyndoLogEntry entry(*Specs()[model], 1, log.Columns);
    int offset = static_cast<int>(kHeaderSize);
    for (int column = 0; column < 3; ++column) {
        const int width = log.Sizes[static_cast<std::size_t>(column)];
        // Past the end of the input mid() gives fewer bytes or none, and zeros fill the rest. A
        // three-byte Hesta input thus has two time bytes, two zeros, and zero type and
        // information. Bytes beyond the last column are ignored.
        QByteArray cell = input.mid(offset, width);
        cell.append(QByteArray(width - cell.size(), '\0'));
        entry.Cell(column)->SetRawValue(cell.constData(), width);
        offset += width;
    }
    try {
        element->ProcessEntry(entry);
    } catch (const std::exception& e) {
        fuzz::Fail("decoding a record raised", QString::fromLocal8Bit(e.what()));
    }
    // Asked after ProcessEntry, on the same entry, and only for the Gelvo's log.
    if (element == &gelvoLog)
        fuzz::Check(gelvoLog.GetEntryTime(entry) >= 0, "a Gelvo record before the device's start");
    return 0;
}
