// Drives a Morra event-log uploader (TMorraDatalogUploader) through many polls of a unit that
// reports anything: its Earliest and Latest (wrapped rings, jumps, numbers that go back), answers
// to its reads (any record bytes, failures, a found record of any number), the stored numbers the
// database answers, a database that goes away, fills or changes behind it. Its reads come to the
// target in place of the command queue and its rows go to a store of the target's in place of the
// database. Whatever comes: it has at most one read out; a batch reads at most 11 records, each
// one the unit held, in ring order right after the uploader's last number; it hands records over
// in that order, and its last number is the last one it handed over; the count outstanding stays
// within the ring.

#include "FuzzInterface.h"

#include "core/AppConfig.h"
#include "core/Exception.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/morra/MorraEventCodes.h"
#include "devices/morra/MorraLogEntries.h"
#include "devices/morra/MorraLogRing.h"
#include "devices/morra/MorraLogSettings.h"
#include "devices/morra/MorraLogStore.h"
#include "devices/morra/MorraLogUploader.h"
#include "devices/morra/MorraRps.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "polling/FindAgedLogEntryCommand.h"
#include "polling/OvdCommands.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

using namespace ovd;
namespace ring = ovd::morralog;

namespace {

// The bytes of the input, read in turn; zeros once they run out.
class TInput {
public:
    explicit TInput(const QByteArray& bytes) : FBytes(bytes) {}
    bool AtEnd() const { return FAt >= FBytes.size(); }
    int Byte() { return AtEnd() ? 0 : static_cast<std::uint8_t>(FBytes[FAt++]); }
    int Word() { return (Byte() << 8) | Byte(); }
    QByteArray Take(int count)
    {
        const QByteArray taken = FBytes.mid(FAt, count);
        FAt += taken.size();
        return taken;
    }

private:
    const QByteArray& FBytes;
    qsizetype FAt = 0;
};

// The database: rows handed over are recorded; the stored numbers are read back later, as the
// writer answers.
class TStore : public IMorraLogStore {
public:
    bool IsReady() const override { return Ready; }
    bool HasRoom() const override { return Room > 0; }
    int ReadNumbers(int, TMorraLogType, int, std::function<void(int, int)> onNumbers,
                    std::function<void()> onFailed) override
    {
        if (!Ready)
            return -1;
        Reads.push_back({std::move(onNumbers), std::move(onFailed)});
        return 1;
    }
    void StoreNumbers(int, TMorraLogType, int, int number, int logNumber) override
    {
        Number = number;
        LogNumber = logNumber;
    }
    void ClearEventNumbers(int) override {}
    bool AddEvent(int, int number, TDateTime, const TMorraEvent& event, const TMorraAlarmName* alarm) override
    {
        fuzz::Check(alarm == nullptr || event.Kind == TMorraEventKind::Alarm, "an event that is no alarm was named");
        --Room;
        Added.push_back(number);
        Number = number;
        return true;
    }
    bool AddAnalog(int, TMorraLogType, const TAnalogLogEntry&) override
    {
        fuzz::Fail("an event log handed over a float record");
    }
    bool AddDischarge(int, TMorraLogType, const TDischargeLogEntry&) override
    {
        fuzz::Fail("an event log handed over a discharge record");
    }
    void RefreshDataLogForms(int) override {}

    struct TRead {
        std::function<void(int, int)> OnNumbers;
        std::function<void()> OnFailed;
    };
    bool Ready = true;
    int Room = 1000;
    int Number = -2;
    int LogNumber = 0;
    std::deque<TRead> Reads;
    std::vector<int> Added;
};

class TSerials : public IRegisteredSerialStore {
public:
    QString GetLastRegisteredSerialNumber(int) override { return Serial; }
    void SetLastRegisteredSerialNumber(int, const QString& serial) override { Serial = serial; }
    QString GetLastRegisteredAppVersion(int) override { return {}; }
    void SetLastRegisteredAppVersion(int, const QString&) override {}
    QString Serial;
};

// A read the uploader queued, with what it was when it queued it.
struct TQueued {
    std::unique_ptr<TOvdCommand> Command;
    TCommandHandle Handle = 0;
    std::vector<int> Numbers;
};

bool Held(int number, int earliest, int latest)
{
    return ring::IsWrapped(earliest, latest) ? number >= earliest || number <= latest
                                             : number >= earliest && number <= latest;
}

// Operations, one byte each and then their operands.
enum TOp : std::uint8_t {
    opReport,          // Earliest and Latest, two bytes each; bit 3 of the op: unset both
    opPoll,
    opAnswer,          // the read answered: each cell a length byte and its bytes; a find: its number
    opFail,
    opNumbers,         // the writer answers the oldest read of the stored numbers: or fails it (bit 3)
    opDatabase,        // ready (bit 3) and room (one byte)
    opDatabaseChanged, // the stored number becomes two bytes (a purge, a restore)
    opStop,            // polling disabled, or (bit 3) cancelled
    opCount
};

QByteArray Op(TOp op, std::initializer_list<int> bytes = {}, bool bit3 = false)
{
    QByteArray out(1, static_cast<char>(op | (bit3 ? 8 : 0)));
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

// A unit header: the registered serial (0 none known, 1 the unit's, 2 another), days of events to
// read when new, then the stored number (two bytes; 0xFFFF none stored).
QByteArray Header(int serial, int days, int stored)
{
    return QByteArray() + static_cast<char>(serial) + static_cast<char>(days) + static_cast<char>(stored >> 8)
           + static_cast<char>(stored & 0xFF);
}

QByteArray Report(int earliest, int latest)
{
    return Op(opReport, {earliest >> 8, earliest & 0xFF, latest >> 8, latest & 0xFF});
}

// Answers a batch: each cell's length and bytes, the time stamp 4, the description 5.
QByteArray Answer(int records)
{
    QByteArray out = Op(opAnswer);
    for (int r = 0; r < records; ++r)
        out += QByteArray::fromHex("04") + QByteArray::fromHex("4b3c2a10") + QByteArray::fromHex("05")
               + QByteArray::fromHex("6c07000000");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseScratchConfig();
    fuzz::TargetInterface() = fuzz::ReadFixtureInterface(QStringLiteral("Morra-MIB-5.xml"));
    if (!fuzz::SeedsAsked())
        return 0;
    const QByteArray poll = Op(opPoll) + Op(opNumbers) + Op(opPoll);
    fuzz::WriteSeed(QStringLiteral("same-unit"), Header(1, 0, 100) + Report(50, 130) + poll + Answer(11) + Answer(11)
                                                    + Op(opPoll) + Answer(8));
    fuzz::WriteSeed(QStringLiteral("wrapped"), Header(1, 0, 65530) + Report(65000, 20) + poll + Answer(5) + Answer(11)
                                                  + Answer(10) + Report(65010, 40) + Op(opPoll) + Answer(11));
    fuzz::WriteSeed(QStringLiteral("went-back"), Header(1, 0, 300) + Report(50, 120) + poll + Op(opPoll)
                                                    + Report(50, 310) + Op(opPoll) + Answer(10));
    fuzz::WriteSeed(QStringLiteral("jump"), Header(1, 0, 10) + Report(0, 20) + poll + Report(0xFFFF, 0xFFFF) + Op(opPoll)
                                               + Answer(10) + Op(opPoll) + Answer(1));
    fuzz::WriteSeed(QStringLiteral("new-unit"), Header(0, 0, 0xFFFF) + Report(7, 40) + poll + Report(7, 60) + Op(opPoll)
                                                   + Answer(11) + Answer(9));
    fuzz::WriteSeed(QStringLiteral("historic"), Header(0, 2, 0xFFFF) + Report(7, 400) + poll
                                                   + Op(opAnswer, {0x01, 0x20}) + Answer(11) + Op(opFail));
    fuzz::WriteSeed(QStringLiteral("replaced"), Header(2, 0, 90) + Report(1, 95) + poll + Report(1, 99) + Op(opPoll)
                                                   + Answer(4));
    fuzz::WriteSeed(QStringLiteral("full-then-gone"), Header(1, 0, 0) + Report(0, 30) + poll + Op(opDatabase, {3}, true)
                                                         + Answer(11) + Op(opPoll) + Op(opDatabase, {0})
                                                         + Answer(11) + Op(opDatabaseChanged, {0, 5})
                                                         + Op(opDatabase, {200}, true) + poll + Answer(11) + Op(opStop));
    fuzz::WriteSeed(QStringLiteral("unset"), Header(1, 0, 5) + Op(opReport, {0, 0, 0, 0}, true) + poll + Report(0, 12) + poll
                                                + Op(opStop, {}, true) + Op(opPoll) + Answer(7));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray input = fuzz::Bytes(bytes, size);
    TInput in(input);
    const int serialKind = in.Byte() % 3;
    const int days = in.Byte() % 4;
    const int storedWord = in.Word();

    static TMorra morra;
    if (!morra.CommsSettings) {
        morra.MibSpec = fuzz::TargetInterface().get();
        morra.RpsId = 1;
        morra.CommsSettings = std::make_unique<TCommsSettings>(TMonitorType::Morra, 1);
        morra.CommsSettings->ExpectedSerialNumber = QStringLiteral("MO-0005");
    }
    TStore store;
    store.Number = storedWord == 0xFFFF ? ring::kNoneStored : storedWord;
    TSerials serials;
    serials.Serial = serialKind == 0 ? QString() : serialKind == 1 ? QStringLiteral("MO-0005") : QStringLiteral("MO-0006");
    IMorraLogStore* const previousStore = SetMorraLogStore(&store);
    IRegisteredSerialStore* const previousSerials = SetRegisteredSerialStore(&serials);
    GetAppConfig().GetIniFile().WriteInteger(QStringLiteral("DataLog"), QStringLiteral("Days of Eventlog to read for new Morra"),
                                            days);

    TMibObject earliest(fuzz::TargetInterface()->GetItemSpec(QStringLiteral("re-Earliest-Log")));
    TMibObject latest(fuzz::TargetInterface()->GetItemSpec(QStringLiteral("re-Latest-Log")));
    const TMibObject unread(fuzz::TargetInterface()->GetItemSpec(QStringLiteral("re-Latest-Log")));
    TMorraLogSettings settings(true);
    std::vector<TQueued> queued;
    TCommandHandle lastHandle = 0;
    {
        TMorraDatalogUploader uploader(morra, ltOVD2Logged, 0, settings, &earliest, &latest, nullptr, nullptr);
        uploader.Commands = std::make_unique<TMorraDatalogUploader::TCommands>();
        uploader.Commands->Add = [&](std::unique_ptr<TOvdCommand> command) {
            fuzz::Check(queued.empty(), "a second read was queued while one was out");
            // A batch's cells are made as its read starts; made here, they are checked at once.
            if (auto* batchRead = dynamic_cast<TMorraBatchRead*>(command.get()))
                batchRead->MakeCells();
            TQueued read{std::move(command), ++lastHandle, {}};
            if (const auto* batch = dynamic_cast<const TDUPUploadlogEntries*>(&uploader.GetState())) {
                const int first = uploader.LastNumber == ring::kBeforeEarliest ? uploader.Earliest()
                                                                               : ring::Fold(uploader.LastNumber + 1);
                fuzz::Check(!batch->Entries.empty() && batch->Entries.size() <= std::size_t{ring::kBatchRecords},
                            "a batch holds no record or more than 11");
                for (std::size_t i = 0; i < batch->Entries.size(); ++i) {
                    const int number = batch->Entries[i]->RecordNumber;
                    fuzz::Check(number == ring::Fold(first + static_cast<int>(i)),
                                "a batch does not read on from the last number");
                    fuzz::Check(Held(number, uploader.Earliest(), uploader.Latest()),
                                "a batch reads a record the unit does not hold");
                    read.Numbers.push_back(number);
                }
            }
            queued.push_back(std::move(read));
            return queued.back().Handle;
        };
        uploader.Commands->Cancel = [&](TCommandHandle handle) {
            std::erase_if(queued, [handle](const TQueued& read) { return read.Handle == handle; });
        };

        while (!in.AtEnd()) {
            const int op = in.Byte();
            const bool bit3 = (op & 8) != 0;
            switch (static_cast<TOp>((op & 7) % opCount)) {
            case opReport: {
                const int first = in.Word();
                const int last = in.Word();
                if (bit3) {
                    earliest.Assign(unread);
                    latest.Assign(unread);
                } else {
                    earliest.SetCardinalValue(static_cast<std::uint32_t>(first));
                    latest.SetCardinalValue(static_cast<std::uint32_t>(last));
                }
                break;
            }
            case opPoll:
                uploader.Poll();
                break;
            case opAnswer: {
                if (queued.empty())
                    break;
                TQueued read = std::move(queued.front());
                queued.clear();
                if (auto* find = dynamic_cast<TFindAgedLogEntryCommand*>(read.Command.get())) {
                    if (find->OnFound)
                        find->OnFound(read.Handle, in.Word());
                    break;
                }
                auto* batch = dynamic_cast<TCGetObjectList*>(read.Command.get());
                fuzz::Check(batch != nullptr, "the uploader queued a read of an unknown kind");
                for (int i = 0; i < batch->Objects->Count(); ++i) {
                    const QByteArray cell = in.Take(in.Byte() % 16);
                    try {
                        batch->Objects->GetMibObject(i)->SetRawValue(cell.constData(), static_cast<int>(cell.size()));
                    } catch (const Exception&) {
                        // A cell the unit cannot answer so stays unread.
                    }
                }
                const std::size_t before = store.Added.size();
                read.Command->CommandComplete();
                const std::vector<int> handed(store.Added.begin() + static_cast<std::ptrdiff_t>(before), store.Added.end());
                fuzz::Check(handed.size() <= read.Numbers.size()
                                && std::equal(handed.begin(), handed.end(), read.Numbers.begin()),
                            "the records handed over are not the batch's, in order");
                if (!handed.empty())
                    fuzz::Check(uploader.LastNumber == handed.back(), "the last number is not the last record handed over");
                break;
            }
            case opFail:
                if (!queued.empty()) {
                    TQueued read = std::move(queued.front());
                    queued.clear();
                    read.Command->CommandFailed(QStringLiteral("Comms lost"));
                }
                break;
            case opNumbers:
                if (!store.Reads.empty()) {
                    TStore::TRead read = std::move(store.Reads.front());
                    store.Reads.pop_front();
                    if (bit3)
                        read.OnFailed();
                    else
                        read.OnNumbers(store.Number, store.LogNumber);
                }
                break;
            case opDatabase:
                store.Ready = bit3;
                store.Room = in.Byte();
                break;
            case opDatabaseChanged: {
                const int number = in.Word();
                store.Number = number == 0xFFFF ? ring::kNoneStored : number;
                uploader.LogDatabaseChanged();
                break;
            }
            case opStop:
                if (bit3)
                    uploader.Cancel();
                else
                    uploader.PollingDisabled();
                break;
            default:
                break;
            }
            const int outstanding = uploader.GetOutstanding();
            fuzz::Check(outstanding >= 0 && outstanding <= ring::kNumbers, "the count outstanding leaves the ring");
        }
    }
    // A read still out when the uploader went finds it gone.
    for (TQueued& read : queued)
        read.Command->CommandFailed(QStringLiteral("Comms lost"));
    queued.clear();
    SetMorraLogStore(previousStore);
    SetRegisteredSerialStore(previousSerials);
    return 0;
}
