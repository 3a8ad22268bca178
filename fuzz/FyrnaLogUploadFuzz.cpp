// Feeds the manual log uploader any record numbers a controller may report (its newest and oldest
// event, as the four bytes each item carries) and any requested range: the range is narrowed to the
// records the device holds or dropped, progress stays within 0..100, and without a database the
// machine polls without starting a run.

#include "FuzzInterface.h"

#include "devices/fyrna/FyrnaLogUploader.h"
#include "devices/fyrna/FyrnaLogUploaderStates.h"
#include "devices/fyrna/FyrnaRps.h"
#include "mib/MibObject.h"

#include <QtEndian>
#include <memory>

using namespace ovd;

namespace {

// Newest and oldest number as the device sends them, then From, To and the numbers passed over.
constexpr std::size_t kInputSize = 20;

QByteArray Input(quint32 latest, quint32 earliest, qint32 from, qint32 to, qint32 scanned)
{
    QByteArray bytes(kInputSize, '\0');
    qToBigEndian(latest, bytes.data());
    qToBigEndian(earliest, bytes.data() + 4);
    qToBigEndian(from, bytes.data() + 8);
    qToBigEndian(to, bytes.data() + 12);
    qToBigEndian(scanned, bytes.data() + 16);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseScratchConfig();
    fuzz::TargetInterface() = fuzz::ReadFixtureInterface(QStringLiteral("Fyrna-RTDB-MIB-39.xml"));
    if (!fuzz::SeedsAsked())
        return 0;
    fuzz::WriteSeed(QStringLiteral("held"), Input(900, 600, 1, 1000, 150));
    fuzz::WriteSeed(QStringLiteral("below"), Input(900, 600, 1, 500, 0));
    fuzz::WriteSeed(QStringLiteral("above"), Input(900, 600, 950, 990, 0));
    fuzz::WriteSeed(QStringLiteral("reversed"), Input(600, 900, 1, 1000, 10));
    fuzz::WriteSeed(QStringLiteral("cleared"), Input(12, 0, 1, 1000, 20000));
    fuzz::WriteSeed(QStringLiteral("wrapped"), Input(0xFFFFFFFFu, 0x80000000u, -5, 0x7FFFFFFF, 0x7FFFFFFF));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < kInputSize)
        return 0;
    static TFyrna device;
    const QByteArray input = fuzz::Bytes(bytes, size);
    TMibObject latest(fuzz::TargetInterface()->GetItemSpec(QStringLiteral("re-Latest-Event")));
    TMibObject earliest(fuzz::TargetInterface()->GetItemSpec(QStringLiteral("re-Earliest-Event")));
    latest.SetRawValue(input.constData(), 4);
    earliest.SetRawValue(input.constData() + 4, 4);
    TFyrnaManualEventLogUploader uploader(device, 0, false, false, &latest, &earliest);

    uploader.From = qFromBigEndian<qint32>(input.constData() + 8);
    uploader.To = qFromBigEndian<qint32>(input.constData() + 12);
    const int from = uploader.From;
    const int to = uploader.To;
    uploader.ClampRange();
    const int oldest = uploader.DeviceEarliestNumber();
    const int newest = uploader.DeviceLatestNumber();
    if (uploader.From != -1 || uploader.To != -1) {
        fuzz::Check(uploader.From >= from && uploader.To <= to, "the range was widened");
        fuzz::Check(uploader.To <= newest && uploader.From > oldest, "the range names a record the device does not hold");
    }

    uploader.StartFrom = uploader.From;
    uploader.ScannedNumbers = qFromBigEndian<qint32>(input.constData() + 16);
    const int progress = uploader.GetProgress();
    fuzz::Check(progress >= 0 && progress <= 100, "progress outside 0..100", QString::number(progress));

    try {
        uploader.Poll();
    } catch (const std::exception& e) {
        fuzz::Fail("a poll raised", QString::fromLocal8Bit(e.what()));
    }
    fuzz::Check(!uploader.IsBusy(), "a run started without a database", QString::fromLatin1(uploader.GetState().Name()));
    return 0;
}
