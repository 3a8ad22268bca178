// The facade's Morra logs: analogue and lifetime rows on the writer, the latest record numbers and
// lifetime marks read and written synchronously.

#include "db/DBAccess.h"
#include "db/MorraLifeTimeQI.h"
#include "db/MorraLogType.h"
#include "db/MorraRecordNumberQI.h"
#include "db/RpsColumnQI.h"
#include "db/facade/AnalogLogWriter.h"
#include "db/facade/DBQueuer.h"

namespace ovd {

namespace {

// The synchronous writers answer this when the database is not ready.
constexpr int kMorraNotWritten = 0;

// Takes ownership of the item, hands it to the synchronous executor and narrows the answer to int.
// It does not test readiness itself, so the setters call CheckReady first and answer
// kMorraNotWritten without getting here.
int RunMorraWriter(std::unique_ptr<TDBQueueItem> item)
{
    return static_cast<int>(GetDBAccess().AddItem(std::move(item)));
}

// Runs the reader synchronously and gives what take finds in it: what was read, or the reader's
// "nothing stored" when it fails. Submitting returns once the item and its handlers have run.
template <class TReader, class TTake>
auto RunMorraReader(std::unique_ptr<TReader> reader, TTake take)
{
    // take is applied once before the reader runs, so the reader's own initial values are the
    // fallback. No error handler is needed: if the data handler is never called, the slot still
    // holds them. This must happen before the reader is moved away below.
    auto slot = std::make_shared<decltype(take(*reader))>(take(*reader));
    // The handler only gets the base type. The cast back holds because the handler is set on a
    // TReader and stays with that object. The slot is captured by shared pointer, so the handler
    // never writes to a dead stack variable.
    reader->SetOnData([slot, take](TDBQIReader& item, TIBSQL&) { *slot = take(static_cast<const TReader&>(item)); });
    GetDBAccess().AddItem(std::move(reader));
    return *slot;
}

// Serves the weekly and the yearly float numbers, which differ only in logType. When the database
// is not ready it answers kMorraNoRecordNumber without building a reader.
int ReadRecordNumber(TDBQueuer& queuer, int rpsId, int string, std::uint8_t logType)
{
    if (!queuer.CheckReady())
        return kMorraNoRecordNumber;
    return RunMorraReader(std::make_unique<TMorraFloatRecordNumberReaderQI>(rpsId, string, logType),
                          [](const TMorraFloatRecordNumberReaderQI& reader) { return reader.RecordNumber; });
}

// Fills both outputs on every path, so callers need not initialise them. They get either the
// stored pair or the initial values of the reader.
void ReadDischargeNumbers(TDBQueuer& queuer, int rpsId, int string, std::uint8_t logType, int& number,
                          int& logNumber)
{
    // Built before the readiness test on purpose: a fresh reader supplies the "nothing stored"
    // pair even when it is never submitted.
    auto reader = std::make_unique<TMorraDischargeRecordNumberReaderQI>(rpsId, string, logType);
    // The defaults are copied out here because the reader is moved away in the ready branch and
    // can't be read after that.
    std::pair<int, int> numbers{reader->RecordNumber, reader->LogNumber};
    if (queuer.CheckReady()) {
        // Both numbers travel as one pair, so they come from the same run of the reader and a
        // failure leaves both at their defaults together.
        numbers = RunMorraReader(std::move(reader), [](const TMorraDischargeRecordNumberReaderQI& read) {
            return std::pair{read.RecordNumber, read.LogNumber};
        });
    }
    number = numbers.first;
    logNumber = numbers.second;
}

// Hands what take finds in the reader to onNumbers once the writer has run it.
template <class TReader, class TTake>
int QueueMorraReader(TDBQueuer& queuer, std::unique_ptr<TReader> reader, TTake take,
                     std::function<void(int, int)> onNumbers, std::function<void()> onFailed)
{
    // Both callbacks are called without a test, so callers must pass non-empty functions; calling
    // an empty std::function throws std::bad_function_call.
    reader->SetOnData([take, onNumbers = std::move(onNumbers)](TDBQIReader& item, TIBSQL&) {
        const auto [number, logNumber] = take(static_cast<const TReader&>(item));
        onNumbers(number, logNumber);
    });
    reader->SetOnError([onFailed = std::move(onFailed)](TDBQIReader&, const QString&) { onFailed(); });
    // The handlers have to be in place before this line, since the queue owns the reader from here
    // on. Readiness is the caller's job.
    return static_cast<int>(queuer.QueueWriter(std::move(reader)));
}

}  // namespace

// Picks the reader that fits logType and reports through the callbacks, in contrast to the Get
// methods, which return the value. When the database is not ready it returns -1 and calls neither
// callback, so a caller waiting for one must look at the result.
int TDBQueuer::ReadMorraLogNumbers(int rpsId, std::uint8_t logType, int string,
                                   std::function<void(int number, int logNumber)> onNumbers,
                                   std::function<void()> onFailed)
{
    if (!CheckReady())
        return -1;
    switch (logType) {
    case ltOVD2Logged:
        return QueueMorraReader(
            *this, std::make_unique<TMorraEventlogRecordNumberReaderQI>(rpsId),
            [](const TMorraEventlogRecordNumberReaderQI& r) { return std::pair{r.RecordNumber, 0}; },
            std::move(onNumbers), std::move(onFailed));
    case ltWeeklyFloat:
    case ltYearlyFloat:
        return QueueMorraReader(
            *this, std::make_unique<TMorraFloatRecordNumberReaderQI>(rpsId, string, logType),
            [](const TMorraFloatRecordNumberReaderQI& r) { return std::pair{r.RecordNumber, 0}; },
            std::move(onNumbers), std::move(onFailed));
    // Every log type not named above is read as a discharge log, with both numbers. A new type
    // that has no log number needs its own case here and in StoreMorraLogNumbers.
    default:
        return QueueMorraReader(
            *this, std::make_unique<TMorraDischargeRecordNumberReaderQI>(rpsId, string, logType),
            [](const TMorraDischargeRecordNumberReaderQI& r) { return std::pair{r.RecordNumber, r.LogNumber}; },
            std::move(onNumbers), std::move(onFailed));
    }
}

// The queued counterpart of ReadMorraLogNumbers. The cases must group the log types the same way
// in both, or a number would be written by one kind of item and looked up by another. logNumber is
// dropped for the event log and the float logs. Not ready gives -1 here, but kMorraNotWritten in
// the synchronous setters.
int TDBQueuer::StoreMorraLogNumbers(int rpsId, std::uint8_t logType, int string, int number, int logNumber)
{
    if (!CheckReady())
        return -1;
    switch (logType) {
    case ltOVD2Logged:
        return static_cast<int>(QueueWriter(std::make_unique<TLatestEventlogNumberWriterQI>(rpsId, number)));
    case ltWeeklyFloat:
    case ltYearlyFloat:
        return static_cast<int>(QueueWriter(std::make_unique<TFloatRecordNumberWriterQI>(rpsId, string, number, logType)));
    default:
        return static_cast<int>(
            QueueWriter(std::make_unique<TDischargeRecordNumberWriterQI>(rpsId, string, number, logType, logNumber)));
    }
}

// Common gate for the log rows below. It asks CanQueueLogItem and not CheckReady, as log rows have
// their own condition for being accepted. A refused item is destroyed with the parameter, and the
// caller sees -1.
int TDBQueuer::QueueMorraLogItem(std::unique_ptr<TDBQueueItem> item)
{
    if (!CanQueueLogItem())
        return -1;
    return static_cast<int>(QueueWriter(std::move(item)));
}

int TDBQueuer::AddLocalAnalogLogEntry(int rpsId, const TAnalogLogEntry& entry)
{
    return QueueMorraLogItem(std::make_unique<TLocalAnalogLogQI>(rpsId, entry));
}

int TDBQueuer::AddWeeklyFloatLogEntry(int rpsId, const TAnalogLogEntry& entry)
{
    return QueueMorraLogItem(std::make_unique<TWeeklyLogQI>(rpsId, entry));
}

int TDBQueuer::AddYearlyFloatLogEntry(int rpsId, const TAnalogLogEntry& entry)
{
    return QueueMorraLogItem(std::make_unique<TYearlyLogQI>(rpsId, entry));
}

int TDBQueuer::AddFullDischargeLogEntry(int rpsId, const TDischargeLogEntry& entry)
{
    return QueueMorraLogItem(std::make_unique<TFullDischargeLogQI>(rpsId, entry));
}

int TDBQueuer::AddPartialADischargeLogEntry(int rpsId, const TDischargeLogEntry& entry)
{
    return QueueMorraLogItem(std::make_unique<TPartialALogQI>(rpsId, entry));
}

int TDBQueuer::AddPartialBDischargeLogEntry(int rpsId, const TDischargeLogEntry& entry)
{
    return QueueMorraLogItem(std::make_unique<TPartialBLogQI>(rpsId, entry));
}

int TDBQueuer::GetWeeklyFloatRecordNumber(int rpsId, int string)
{
    return ReadRecordNumber(*this, rpsId, string, ltWeeklyFloat);
}

int TDBQueuer::GetYearlyFloatRecordNumber(int rpsId, int string)
{
    return ReadRecordNumber(*this, rpsId, string, ltYearlyFloat);
}

// Blocking counterpart of the float case in StoreMorraLogNumbers, with the same writer item.
// logType is passed through unchecked, so the caller must give a float type.
int TDBQueuer::SetFloatRecordNumber(int rpsId, int string, int number, std::uint8_t logType)
{
    if (!CheckReady())
        return kMorraNotWritten;
    return RunMorraWriter(std::make_unique<TFloatRecordNumberWriterQI>(rpsId, string, number, logType));
}

int TDBQueuer::SetWeeklyFloatRecordNumber(int rpsId, int string, int number)
{
    return SetFloatRecordNumber(rpsId, string, number, ltWeeklyFloat);
}

int TDBQueuer::SetYearlyFloatRecordNumber(int rpsId, int string, int number)
{
    return SetFloatRecordNumber(rpsId, string, number, ltYearlyFloat);
}

void TDBQueuer::GetFullDischargeRecordNumber(int rpsId, int string, int& number, int& logNumber)
{
    ReadDischargeNumbers(*this, rpsId, string, ltFullDischarge, number, logNumber);
}

void TDBQueuer::GetPartialADischargeRecordNumber(int rpsId, int string, int& number, int& logNumber)
{
    ReadDischargeNumbers(*this, rpsId, string, ltPartialDischargeA, number, logNumber);
}

void TDBQueuer::GetPartialBDischargeRecordNumber(int rpsId, int string, int& number, int& logNumber)
{
    ReadDischargeNumbers(*this, rpsId, string, ltPartialDischargeB, number, logNumber);
}

int TDBQueuer::SetDischargeRecordNumber(int rpsId, int string, int number, int logNumber, std::uint8_t logType)
{
    if (!CheckReady())
        return kMorraNotWritten;
    // The writer takes logType before logNumber, the reverse of this method's parameters. Both are
    // integers, so a swap would compile unnoticed: number 12, logNumber 3 and ltFullDischarge must
    // go in as 12, ltFullDischarge, 3.
    return RunMorraWriter(std::make_unique<TDischargeRecordNumberWriterQI>(rpsId, string, number, logType, logNumber));
}

int TDBQueuer::SetFullDischargeRecordNumber(int rpsId, int string, int number, int logNumber)
{
    return SetDischargeRecordNumber(rpsId, string, number, logNumber, ltFullDischarge);
}

int TDBQueuer::SetPartialADischargeRecordNumber(int rpsId, int string, int number, int logNumber)
{
    return SetDischargeRecordNumber(rpsId, string, number, logNumber, ltPartialDischargeA);
}

int TDBQueuer::SetPartialBDischargeRecordNumber(int rpsId, int string, int number, int logNumber)
{
    return SetDischargeRecordNumber(rpsId, string, number, logNumber, ltPartialDischargeB);
}

// The time stamp is third here but last in the item's constructor; estimated, precise and
// stateOfHealth keep their order.
int TDBQueuer::AddBatteryLifetimeEntry(int rpsId, int estimated, TDateTime timeStamp, int precise, int stateOfHealth)
{
    return QueueMorraLogItem(
        std::make_unique<TMorraBatterylifeTimeQI>(rpsId, estimated, precise, stateOfHealth, timeStamp));
}

int TDBQueuer::AddStringLifetimeEntry(int rpsId, int string, TDateTime timeStamp, const TMorraLifeTimeValues& values)
{
    return QueueMorraLogItem(std::make_unique<TMorraStringlifeTimeQI>(rpsId, string, timeStamp, values));
}

int TDBQueuer::AddBlocLifetimeEntry(int rpsId, int string, TDateTime timeStamp, int bloc,
                                    const TMorraLifeTimeValues& values)
{
    return QueueMorraLogItem(std::make_unique<TMorraBLoclifeTimeQI>(rpsId, string, timeStamp, bloc, values));
}

// An unready database gives default-constructed stamps, and a failed read gives those the reader
// started with.
TMorraLifeTimeStamps TDBQueuer::GetLatestLifetimeStamps(int rpsId, int string)
{
    if (!CheckReady())
        return {};
    return RunMorraReader(std::make_unique<TMorraLifeTimeStampsReader>(rpsId, string),
                          [](const TMorraLifeTimeStampsReader& reader) { return reader.Stamps; });
}

int TDBQueuer::SetLatestLifetimeStamps(int rpsId, int string, const TMorraLifeTimeStamps& stamps, bool queued)
{
    if (!CheckReady())
        return kMorraNotWritten;
    auto item = std::make_unique<TMorraLifeTimeStampsWriter>(rpsId, string, stamps);
    // A queued write goes through the writer along with the log rows, while the other branch uses
    // the synchronous executor. Only one branch runs, so the item is moved once.
    return queued ? static_cast<int>(QueueWriter(std::move(item))) : RunMorraWriter(std::move(item));
}

// Uses the same reader as the event log case of ReadMorraLogNumbers, but waits for it and returns
// the number.
int TDBQueuer::GetMorraEventLogRecordNumber(int rpsId)
{
    if (!CheckReady())
        return kMorraNoRecordNumber;
    return RunMorraReader(std::make_unique<TMorraEventlogRecordNumberReaderQI>(rpsId),
                          [](const TMorraEventlogRecordNumberReaderQI& reader) { return reader.RecordNumber; });
}

}  // namespace ovd
