// Feeds the ring functions of the Morra log uploads (through which the uploader reads every number
// a unit reports; MorraUploaderFuzz drives the uploader itself) any Earliest and Latest a unit may
// report, any stored last number and any discharge log numbers, or a new unit's start: once the
// last number is validated or chosen, the batches read every record the unit holds after it
// exactly once, in order, at most 11 at a time and never across 65535, ending at Latest; a Latest
// behind the last number reads nothing; progress stays within the ring.

#include "FuzzSupport.h"

#include "devices/morra/MorraLogRing.h"

#include <QtEndian>
#include <vector>

using namespace ovd;
namespace ring = ovd::morralog;

namespace {

// Earliest, Latest, stored log number, device log number (two bytes each), the last number stored
// (four) and a flag byte: bit 0 a discharge log, bit 1 a new unit, bit 2 its whole log read.
constexpr std::size_t kInputSize = 13;

QByteArray Input(quint16 earliest, quint16 latest, qint32 last, quint16 stored = 0, quint16 device = 0,
                 bool discharge = false)
{
    QByteArray bytes(kInputSize, '\0');
    qToBigEndian(earliest, bytes.data());
    qToBigEndian(latest, bytes.data() + 2);
    qToBigEndian(stored, bytes.data() + 4);
    qToBigEndian(device, bytes.data() + 6);
    qToBigEndian(last, bytes.data() + 8);
    bytes[12] = discharge ? 1 : 0;
    return bytes;
}

bool Held(int number, int earliest, int latest)
{
    return ring::IsWrapped(earliest, latest) ? number >= earliest || number <= latest
                                             : number >= earliest && number <= latest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!fuzz::SeedsAsked())
        return 0;
    fuzz::WriteSeed(QStringLiteral("plain"), Input(100, 140, 120));
    fuzz::WriteSeed(QStringLiteral("wrapped"), Input(65530, 5, 65528));
    fuzz::WriteSeed(QStringLiteral("at-top"), Input(65530, 5, 65535));
    fuzz::WriteSeed(QStringLiteral("overwritten"), Input(60, 100, 50));
    fuzz::WriteSeed(QStringLiteral("none-stored"), Input(0, 30, -2));
    fuzz::WriteSeed(QStringLiteral("went-back"), Input(100, 110, 125));
    fuzz::WriteSeed(QStringLiteral("new-discharge"), Input(5, 9, 4, 3, 4, true));
    fuzz::WriteSeed(QStringLiteral("one-record"), Input(7, 7, -2, 0, 2, true));
    QByteArray fresh = Input(65000, 40, -2);
    fresh[12] = 6;
    fuzz::WriteSeed(QStringLiteral("new-unit-whole"), fresh);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < kInputSize)
        return 0;
    const QByteArray input = fuzz::Bytes(bytes, size);
    const int earliest = qFromBigEndian<quint16>(input.constData());
    const int latest = qFromBigEndian<quint16>(input.constData() + 2);
    const int stored = qFromBigEndian<quint16>(input.constData() + 4);
    const int device = qFromBigEndian<quint16>(input.constData() + 6);
    const int last = qFromBigEndian<qint32>(input.constData() + 8);
    const bool discharge = (input[12] & 1) != 0;

    const bool newUnit = (input[12] & 2) != 0;
    const bool readWhole = (input[12] & 4) != 0;
    ring::TValidation validated;
    if (newUnit) {
        validated.LastNumber = ring::StartForNewUnit(earliest, latest, readWhole);
        fuzz::Check(validated.LastNumber == latest || readWhole, "a new unit read past records it was not to read");
    } else {
        validated = discharge ? ring::ValidateDischarge(earliest, latest, last, stored, device)
                              : ring::ValidateLastNumber(earliest, latest, last);
    }
    if (validated.LatestWentBack)
        fuzz::Check(validated.LastNumber == ring::BeforeEarliest(earliest, latest),
                    "a log that went back is not read from its Earliest");
    int number = validated.LastNumber;
    fuzz::Check(number >= -1 && number <= ring::kMaxNumber, "the validated number is outside the ring");
    fuzz::Check(number == latest || number == earliest - 1 || number == ring::kBeforeEarliest
                    || Held(number, earliest, latest),
                "the validated number is neither held nor just before Earliest");
    std::vector<bool> seen(ring::kNumbers, false);
    int progressBase = -1;
    int batches = 0;
    while (number != latest) {
        fuzz::Check(++batches <= ring::kNumbers / ring::kBatchRecords + 2, "the batches do not reach Latest");
        const ring::TBatch batch = ring::NextBatch(earliest, latest, number);
        fuzz::Check(batch.First == (number == ring::kBeforeEarliest ? earliest : ring::Fold(number + 1)),
                    "a batch does not start after the last number");
        fuzz::Check(batch.First <= batch.Last && batch.Last <= ring::kMaxNumber, "a batch crosses 65535 or runs back");
        fuzz::Check(batch.Last - batch.First < ring::kBatchRecords, "a batch holds more than 11 records");
        for (int n = batch.First; n <= batch.Last; ++n) {
            fuzz::Check(Held(n, earliest, latest), "a batch reads a record the unit does not hold");
            fuzz::Check(!seen[static_cast<size_t>(n)], "a record is read twice");
            seen[static_cast<size_t>(n)] = true;
        }
        const ring::TProgress progress = ring::Progress(progressBase, batch, latest);
        fuzz::Check(progress.From >= 0 && progress.From <= progress.To && progress.Total >= 0
                        && progress.Total <= ring::kMaxNumber,
                    "the progress leaves the ring");
        progressBase = progress.Base;
        number = batch.Last;
    }
    return 0;
}
