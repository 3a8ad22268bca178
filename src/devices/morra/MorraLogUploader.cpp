/*
 * Drives one log's upload as a chain of states that replace one another. A poll takes the polled
 * numbers into a check and, once they are borne out, hands control to the current state.
 * Validation, a batch read and the storing of its rows then follow one another until the log is
 * caught up, the store takes no more or a read fails, and the uploader turns idle. The states
 * share the last number, which must be loaded and validated before a batch is worked out from it.
 * Calls that can replace a state hold a guard, because the state's own method may still be
 * running.
 */
#include "devices/morra/MorraLogUploader.h"

#include "alarms/AlarmList.h"
#include "core/AppConfig.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "devices/framework/MorraLogEntry.h"
#include "devices/morra/MorraEventCodes.h"
#include "devices/morra/MorraFindCommands.h"
#include "devices/morra/MorraLogRing.h"
#include "devices/morra/MorraLogSettings.h"
#include "devices/morra/MorraLogStore.h"
#include "devices/morra/MorraParts.h"
#include "devices/morra/MorraUploadStart.h"
#include "mib/MibObject.h"
#include "mib/MibTimeText.h"
#include "polling/OvdCommands.h"

#include <utility>

namespace ovd {

// Keeps replaced states alive until the outermost call into the uploader returns.
class TMorraUploaderCall {
public:
    // Calls nest: Poll holds one guard, and a Switch made by the state inside it brings the depth
    // to 2. The inner guard's end takes it back to 1 and frees nothing; Poll's own end reaches 0
    // and clears the list.
    explicit TMorraUploaderCall(TMorraDatalogUploader& uploader) : FUploader(uploader) { ++FUploader.FDepth; }
    ~TMorraUploaderCall()
    {
        if (--FUploader.FDepth == 0)
            FUploader.FRetired.clear();
    }
    TMorraUploaderCall(const TMorraUploaderCall&) = delete;
    TMorraUploaderCall& operator=(const TMorraUploaderCall&) = delete;

private:
    TMorraDatalogUploader& FUploader;
};

namespace {

// Folds the counter into the ring of record numbers. The result is zero or above for a polled
// object, so -1 can stand for a missing or unpolled one.
int PolledNumber(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? static_cast<int>(obj->GetCardinalValue() % morralog::kNumbers) : -1;
}

TMorraStoredNumbers::TReader NumbersReader(int rpsId, TMorraLogType logType, int string)
{
    return [rpsId, logType, string](std::function<void(int, int)> onNumbers, std::function<void()> onFailed) {
        // The store is looked up when the read is asked for, so one set after the uploader was
        // made is used.
        return GetMorraLogStore().ReadNumbers(rpsId, logType, string, std::move(onNumbers), std::move(onFailed));
    };
}

}  // namespace

QString MorraLastRegisteredSerial(const TMorraParts& morra)
{
    // Read by the device when its serial number was polled, just before its objects were bound, and
    // kept as it registers: the six logs' elements do not each ask the database again.
    return morra.LastRegisteredCpuSerial;
}

int MorraEntriesHeld(const TMibObject* earliest, const TMibObject* latest)
{
    const int last = PolledNumber(latest);
    return last < 0 ? 0 : morralog::EntriesHeld(PolledNumber(earliest), last);
}

// Counts from the last stored number, which means something once the start was decided; the two
// states that run before that override this with the whole count held.
int TMorraDatalogUploaderState::GetOutstanding() const
{
    const int latest = Uploader.Latest();
    if (latest < 0)
        return 0;
    return morralog::Outstanding(Uploader.Earliest(), latest, Uploader.LastNumber);
}

TMorraDatalogUploader::TMorraDatalogUploader(TMorraParts& morra, TMorraLogType logType, int string,
                                             TMorraLogSettings& settings, TMibObject* earliest, TMibObject* latest,
                                             TMibObject* logExists, TMibObject* logNumber)
    : TMorraDatalogUploader(morra, logType, string, settings, earliest, latest, logExists, logNumber,
                            MorraLastRegisteredSerial(morra))
{
}

TMorraDatalogUploader::TMorraDatalogUploader(TMorraParts& morra, TMorraLogType logType, int string,
                                             TMorraLogSettings& settings, TMibObject* earliest, TMibObject* latest,
                                             TMibObject* logExists, TMibObject* logNumber, QString serialAtCreation)
    : Morra(morra),
      Kind(MorraLogKind(logType)),
      String(string),
      Settings(settings),
      EarliestObject(earliest),
      LatestObject(latest),
      LogExistsObject(logExists),
      LogNumberObject(logNumber),
      SerialAtCreation(std::move(serialAtCreation)),
      StoredNumbers(NumbersReader(morra.RpsId, logType, string)),
      FReread(
          [this](std::unique_ptr<TOvdCommand> command) {
              // A unit that is not polled reads nothing again.
              return Commands || Morra.PollingManager ? AddCommand(std::move(command)) : TCommandHandle{0};
          },
              [this](TCommandHandle handle) { CancelCommand(handle); }),
      State(std::make_unique<TDUPInitialisingLogNumber>(*this))
{
    // A poll that waited for them runs on once they are read, not at the next data poll.
    StoredNumbers.SetOnRead([this] { StoredNumbersRead(); });
}

TMorraDatalogUploader::~TMorraDatalogUploader() = default;

// The old state is retired rather than freed because its method is often the caller. State is
// already the new one when Enter runs, so an Enter that switches again retires that one in turn.
void TMorraDatalogUploader::Switch(std::unique_ptr<TMorraDatalogUploaderState> next)
{
    TMorraUploaderCall call(*this);
    FRetired.push_back(std::move(State));
    State = std::move(next);
    State->Enter();
}

void TMorraDatalogUploader::Poll()
{
    TMorraUploaderCall call(*this);
    TakeNumbers(false);
    // One read of the uploader's out at a time: while a batch or a search is out, numbers that
    // moved wait for the next poll's read.
    if (State->ReadOut()) {
        FReread.Cancel();
        State->Poll();
        return;
    }
    // The poll goes on once the numbers that moved were read again.
    FReread.BearOut(
        EarliestObject, LatestObject, Numbers,
        [this] {
            // These numbers come from the second read, so they are taken as bearing out the first,
            // not as a new poll's.
            TMorraUploaderCall again(*this);
            TakeNumbers(true);
        },
        [this] {
            TMorraUploaderCall then(*this);
            State->Poll();
        });
}

// No numbers are taken here: the poll that asked has done so already, and taking the same read
// twice could make it bear itself out. A state that was waiting in LoadLastNumber goes on from its
// Poll.
void TMorraDatalogUploader::StoredNumbersRead()
{
    TMorraUploaderCall call(*this);
    State->Poll();
}

void TMorraDatalogUploader::TakeNumbers(bool again)
{
    const int earliest = PolledNumber(EarliestObject);
    const int latest = PolledNumber(LatestObject);
    // Both numbers are needed; with one missing, the check keeps what it believed before.
    if (earliest < 0 || latest < 0)
        return;
    // A discharge log's number goes with the numbers of the read it came with.
    const int logNumber = LogNumberObject && LogNumberObject->GetValueIsSet()
                              ? static_cast<int>(LogNumberObject->GetCardinalValue())
                              : 0;
    const std::optional<TLogNumberCheck::TNumbers> before =
        Numbers.Known() ? std::optional(Numbers.Believed()) : std::nullopt;
    if (again)
        Numbers.TakeAgain({earliest, latest});
    else
        Numbers.Take({earliest, latest});
    // A belief that changes now is of the read before, borne out by this one, so it takes that
    // read's log number. If the earlier read brought log number 6 and this one 7, a changed belief
    // gets 6; an unchanged belief equal to this read's numbers gets 7. FReadLogNumber must
    // therefore be overwritten after this choice, not before it.
    if (Numbers.Known() && Numbers.Believed() != before)
        FBelievedLogNumber = FReadLogNumber;
    else if (Numbers.Known() && Numbers.Believed() == TLogNumberCheck::TNumbers{earliest, latest})
        FBelievedLogNumber = logNumber;
    FReadLogNumber = logNumber;
    const QString fault = Numbers.TakeFault();
    // A log that went back is reported where it moves the mark.
    if (fault.isEmpty() || Numbers.WentBack())
        return;
    // Made to carry the text to the fault report; it is not thrown, so the poll goes on.
    Exception report(Format("Morra %d: the %s's numbers are at fault: %s", {Morra.RpsId, GetDescription(), fault}));
    WriteFaultReport(report);
}

void TMorraDatalogUploader::Cancel()
{
    TMorraUploaderCall call(*this);
    State->Cancel();
}

void TMorraDatalogUploader::LogDatabaseChanged()
{
    TMorraUploaderCall call(*this);
    // The record stored last went to the other database.
    MarkNumber = -1;
    State->LogDatabaseChanged();
}

void TMorraDatalogUploader::PollingDisabled()
{
    TMorraUploaderCall call(*this);
    State->PollingDisabled();
}

int TMorraDatalogUploader::GetOutstanding() const
{
    return State->GetOutstanding();
}

int TMorraDatalogUploader::Earliest() const
{
    return Numbers.Known() ? static_cast<int>(Numbers.Believed().Earliest) : -1;
}

int TMorraDatalogUploader::Latest() const
{
    return Numbers.Known() ? static_cast<int>(Numbers.Believed().Latest) : -1;
}

int TMorraDatalogUploader::DeviceLogNumber() const
{
    return FBelievedLogNumber;
}

bool TMorraDatalogUploader::CanUpload() const
{
    // No read is queued that the database could not take.
    const IMorraLogStore& store = GetMorraLogStore();
    // The believed numbers are asked for, not the polled ones, so no upload starts before a read
    // was borne out.
    if (!store.IsReady() || !store.HasRoom() || !Settings.Enabled || Earliest() < 0 || Latest() < 0)
        return false;
    if (String == 0)
        return true;
    // Strings count from 1 here: on a unit with two strings, string 2 passes and string 3 does
    // not. A log-exists object that was not polled counts as no log.
    return Morra.GetNumberOfStrings() >= String && LogExistsObject && LogExistsObject->GetValueIsSet()
           && LogExistsObject->GetBooleanValue();
}

int TMorraDatalogUploader::GetDaysToRead() const
{
    switch (Kind.LogType) {
    case ltOVD2Logged:
        return GetAppConfig().GetDaysOfEventlogToReadForNewMorra();
    case ltWeeklyFloat:
        return GetAppConfig().GetDaysOfWeeklyFloatLogToReadForNewMorra();
    default:
        return 0;
    }
}

QString TMorraDatalogUploader::GetDescription() const
{
    const QString text = QLatin1String(Kind.Description);
    return String == 0 ? TranslateText(text) : TranslateFormat(text, {String});
}

bool TMorraDatalogUploader::LoadLastNumber()
{
    // Returning early keeps the last number that uploads have moved since; loading again would set
    // it back to the value first read.
    if (NumbersLoaded)
        return true;
    int number = morralog::kNoneStored;
    int logNumber = 0;
    if (!StoredNumbers.Load(number, logNumber))
        return false;
    LastNumber = number;
    StoredLogNumber = logNumber;
    NumbersLoaded = true;
    return true;
}

void TMorraDatalogUploader::ValidateLastNumber()
{
    morralog::TValidation result;
    if (Kind.Discharge) {
        const morralog::TDischargeValidation discharge =
            morralog::ValidateDischarge(Earliest(), Latest(), LastNumber, StoredLogNumber, DeviceLogNumber());
        StoredLogNumber = discharge.StoredLogNumber;
        result = discharge;
    } else {
        result = morralog::ValidateLastNumber(Earliest(), Latest(), LastNumber);
    }
    if (result.LatestWentBack && Kind.LogType == ltOVD2Logged) {
        // The rows of the log it held before keep no numbers the new records could be taken for.
        GetMorraLogStore().ClearEventNumbers(Morra.RpsId);
    }
    if (result.LatestWentBack) {
        Exception fault(Format("Morra %d: the %s reports its newest record %d behind the last one stored, %d; "
                               "what it holds is read",
                               {Morra.RpsId, GetDescription(), Latest(), LastNumber}));
        WriteFaultReport(fault);
    }
    // Set last, as the report above still names the old number.
    LastNumber = result.LastNumber;
}

void TMorraDatalogUploader::RestartFromEarliest(int mark)
{
    if (Kind.LogType == ltOVD2Logged)
        GetMorraLogStore().ClearEventNumbers(Morra.RpsId);
    Exception fault(Format("Morra %d: record %d of the %s holds another time than when it was stored; the "
                           "log restarted and is read from its earliest record",
                           {Morra.RpsId, mark, GetDescription()}));
    WriteFaultReport(fault);
    // Standing just before the earliest record makes the next batch begin with it. The mark goes
    // too, as its time belongs to the old log.
    LastNumber = morralog::BeforeEarliest(Earliest(), Latest());
    MarkNumber = -1;
    MarkTime.clear();
    StoreNumbers();
}

void TMorraDatalogUploader::InitialiseForNewDevice()
{
    const int earliest = Earliest();
    const int latest = Latest();
    // The log number is taken before StoreNumbers, which writes both values together; set later,
    // the store would be given the old one.
    if (Kind.Discharge)
        StoredLogNumber = DeviceLogNumber();
    LastNumber = morralog::StartForNewUnit(earliest, latest, Kind.ReadWholeLogWhenNew);
    StoreNumbers();
}

void TMorraDatalogUploader::InitialiseForReplacedDevice()
{
    if (Kind.Discharge)
        StoredLogNumber = DeviceLogNumber();
    // The records the replacing unit already holds are passed over: with Latest at 250, uploading
    // goes on with the record after 250.
    LastNumber = Latest();
    StoreNumbers();
    if (Kind.LogType == ltOVD2Logged)
        GetMorraLogStore().ClearEventNumbers(Morra.RpsId);
}

void TMorraDatalogUploader::StoreNumbers()
{
    GetMorraLogStore().StoreNumbers(Morra.RpsId, Kind.LogType, String, LastNumber, StoredLogNumber);
}

std::unique_ptr<TMorraLogEntry> TMorraDatalogUploader::CreateEntry(int number) const
{
    if (Kind.LogType == ltOVD2Logged)
        return std::make_unique<TMorraEventlogEntry>(Morra, number);
    return std::make_unique<TMorraAnalogLogEntry>(Morra, Kind, String, number, StoredLogNumber);
}

int TMorraDatalogUploader::StoreEntries(const std::vector<std::unique_ptr<TMorraLogEntry>>& entries)
{
    IMorraLogStore& store = GetMorraLogStore();
    int last = LastNumber;
    const bool events = Kind.LogType == ltOVD2Logged;
    // The loop leaves by break rather than return, so that the matching end call below still runs
    // when the store refuses a row.
    if (events)
        AlarmsBeginEventLogUpdate();
    for (const auto& entry : entries) {
        // A record the full queue would refuse is read again once there is room.
        if (!store.IsReady() || !store.HasRoom())
            break;
        bool queued = false;
        if (events) {
            // The cast holds because CreateEntry makes event entries on the same log type test;
            // the two must change together.
            queued = StoreEventEntry(static_cast<const TMorraEventlogEntry&>(*entry));
        } else {
            const auto& analog = static_cast<const TMorraAnalogLogEntry&>(*entry);
            if (Kind.Discharge) {
                TDischargeLogEntry row;
                analog.Fill(row);
                queued = store.AddDischarge(Morra.RpsId, Kind.LogType, row);
            } else {
                TAnalogLogEntry row;
                analog.Fill(row);
                queued = store.AddAnalog(Morra.RpsId, Kind.LogType, row);
            }
        }
        if (!queued)
            break;
        // Moves after the row was taken, so a refusal at the third record leaves the second as the
        // last one stored.
        last = entry->RecordNumber;
        const std::optional<QByteArray> time = entry->GetRawTimeStamp();
        // A record without a raw time leaves no mark, and the next pass then skips the restart
        // check.
        MarkNumber = time ? last : -1;
        MarkTime = time.value_or(QByteArray());
    }
    if (events) {
        AlarmsEndEventLogUpdate();
        // The log-management page refreshes on the notice: it counts what is left after this batch.
        LastNumber = last;
        Morra.NotifyEventsUploaded();
    } else {
        store.RefreshDataLogForms(Morra.RpsId);
    }
    return last;
}

bool TMorraDatalogUploader::StoreEventEntry(const TMorraEventlogEntry& entry)
{
    const TMorraEvent event = DecodeMorraEvent(entry.GetDescription());
    TMorraAlarmName name;
    // An alarm the interface cannot name is passed over, its number stored.
    const bool named = event.Kind == TMorraEventKind::Alarm && DescribeMorraAlarm(Morra.MibSpec, event.AlarmId, name);
    return GetMorraLogStore().AddEvent(Morra.RpsId, entry.RecordNumber, entry.GetTimeStamp(), event,
                                       named ? &name : nullptr);
}

TCommandHandle TMorraDatalogUploader::AddCommand(std::unique_ptr<TOvdCommand> command)
{
    // CancelCommand makes the same choice, so Commands must not be set or cleared while a read is
    // out: its handle would go to the other queue.
    return Commands ? Commands->Add(std::move(command)) : Morra.AddCommand(std::move(command));
}

void TMorraDatalogUploader::CancelCommand(TCommandHandle handle)
{
    if (Commands)
        Commands->Cancel(handle);
    else
        Morra.CancelCommand(handle);
}

std::unique_ptr<TOvdCommand> TMorraDatalogUploader::CreateFindCommand()
{
    if (Kind.LogType == ltOVD2Logged)
        return std::make_unique<TMorraEventlogFindAgedLogEntryCommand>(*Morra.MibSpec, EarliestObject, LatestObject);
    // Serves whatever is not the event log. Types other than the weekly one have zero days to
    // read, so the search state turns idle before it asks for a command.
    return std::make_unique<TMorraWeeklylogFindAgedLogEntryCommand>(*Morra.MibSpec, String, EarliestObject,
                                                                    LatestObject);
}

int TDUPInitialisingLogNumber::GetOutstanding() const
{
    return MorraEntriesHeld(Uploader.EarliestObject, Uploader.LatestObject);
}

// Stays in this state while uploading is not allowed or the stored numbers are still being read,
// so a later poll tries again. Validation comes before the start is decided, since a known device
// goes on from the last number it leaves.
void TDUPInitialisingLogNumber::Poll()
{
    if (!Uploader.CanUpload() || !Uploader.LoadLastNumber())
        return;
    Uploader.ValidateLastNumber();
    QString serial;
    Uploader.Morra.GetSerialNumber(serial);
    switch (DecideMorraUploadStart(Uploader.SerialAtCreation, serial, Uploader.GetDaysToRead(),
                                   Uploader.Kind.HistoricSearch)) {
    case TMorraUploadStart::ReplacedDevice:
        Uploader.InitialiseForReplacedDevice();
        // Nothing is left to read: the last number was just set to Latest.
        Uploader.ChangeState<TDUPIdle>();
        return;
    case TMorraUploadStart::HistoricSearch:
        Uploader.ChangeState<TDUPFindingHistoricLogIndex>();
        return;
    case TMorraUploadStart::NewDevice:
        Uploader.InitialiseForNewDevice();
        break;
    case TMorraUploadStart::SameDevice:
        break;
    }
    // New and known devices meet here. A new one whose start was set at Latest, or a known one
    // that is caught up, goes idle without queuing a read.
    if (Uploader.Latest() != Uploader.LastNumber)
        Uploader.ChangeState<TDUPUploadlogEntries>();
    else
        Uploader.ChangeState<TDUPIdle>();
}

void TDUPIdle::Enter()
{
    // Ends the run for the progress text: batches that follow one another without an idle between
    // them share one base, and the next run gets its own.
    Uploader.ProgressBase = -1;
}

void TDUPIdle::Poll()
{
    // Set here and nowhere else, so that the mark is reread with the first batch of a pass and not
    // with the batches chained after it.
    Uploader.CheckMark = true;
    Uploader.ChangeState<TDUPValidateUpload>();
}

void TDUPIdle::LogDatabaseChanged()
{
    Uploader.StoredNumbers.Forget();
    Uploader.NumbersLoaded = false;
}

// A passing state: Enter ends in another switch, so polls do not find it current. A fully stored
// batch comes back through here, which lets a long log be read on without waiting for the next
// poll and has the store's room checked again before another read.
void TDUPValidateUpload::Enter()
{
    if (Uploader.CanUpload() && Uploader.LoadLastNumber()) {
        Uploader.ValidateLastNumber();
        Uploader.ChangeState<TDUPUploadlogEntries>();
    } else {
        Uploader.ChangeState<TDUPIdle>();
    }
}

TDUPUploadlogEntries::~TDUPUploadlogEntries() = default;

void TDUPUploadlogEntries::Enter()
{
    const int earliest = Uploader.Earliest();
    const int latest = Uploader.Latest();
    // Where a chain of batches ends: after the last one, the last number equals Latest.
    if (latest == Uploader.LastNumber || latest < 0) {
        Uploader.ChangeState<TDUPIdle>();
        return;
    }
    Batch = morralog::NextBatch(earliest, latest, Uploader.LastNumber);
    Progress = morralog::Progress(Uploader.ProgressBase, Batch, latest);
    // Kept on the uploader because this state lives for one batch, while the base has to last for
    // the whole run.
    Uploader.ProgressBase = Progress.Base;
    auto command = std::make_unique<TMorraBatchRead>(*this);
    command->SessionKind = skBackground;
    command->KeepQueued = true;
    Handle = Uploader.AddCommand(std::move(command));
}

TMorraBatchRead::TMorraBatchRead(TDUPUploadlogEntries& state)
    : TCGetObjectList(state.Objects), FState(state), FLife(state.Life.Watch())
{
    // The command outlives its callbacks' calls, the state may not.
    SetOnSuccess([this](TCommandHandle) {
        if (!FLife.expired())
            FState.BatchRead();
    });
    SetOnFailure([this](TCommandHandle, const QString&) {
        if (!FLife.expired())
            FState.ReadFailed();
    });
}

// The flag is set even when the state is gone, so nothing is built later, and a call ahead of
// Execute does not double the cells.
void TMorraBatchRead::MakeCells()
{
    if (!FCellsMade && !FLife.expired())
        FState.MakeEntries();
    FCellsMade = true;
}

void TMorraBatchRead::Execute()
{
    // The cells come before the base class runs, as it reads the objects they add to the list.
    MakeCells();
    if (Rps && !FLife.expired())
        Rps->SetStatusText(FState.StatusText());
    TCGetObjectList::Execute();
}

void TDUPUploadlogEntries::MakeEntries()
{
    // The bounds are used as they come: when Last is below First, as in the default batch, no
    // entry is made.
    for (int number = Batch.First; number <= Batch.Last; ++number) {
        Entries.push_back(Uploader.CreateEntry(number));
        Entries.back()->AddMibObjects(Objects);
    }
    // A pass's first batch reads the record stored last again: a log that restarted and grew past
    // the mark before it was polled shows only by another time there.
    const int mark = Uploader.LastNumber;
    // The exchange spends the flag even when the other tests fail. With records 31 to 40 stored,
    // the mark is reread if 40 is both the last number and the marked one and the batch starts at
    // 41. A batch that starts elsewhere, because the records after the mark are no longer held,
    // goes without it.
    if (std::exchange(Uploader.CheckMark, false) && mark >= 0 && mark == Uploader.MarkNumber
        && Batch.First == morralog::Fold(mark + 1)) {
        MarkEntry = Uploader.CreateEntry(mark);
        MarkEntry->AddMibObjects(Objects);
    }
}

QString TDUPUploadlogEntries::StatusText() const
{
    return TranslateFormat("Reading log entries %3s - %3s of %3s  - %s.",
                           {QString::number(Progress.From), QString::number(Progress.To),
                            QString::number(Progress.Total), Uploader.GetDescription()});
}

// The last number is left alone, so the next poll asks for the same records again.
void TDUPUploadlogEntries::ReadFailed()
{
    Handle = 0;
    FreeBatch();
    Uploader.ChangeState<TDUPIdle>();
}

void TDUPUploadlogEntries::BatchRead()
{
    Handle = 0;
    // Handed over only while the database takes it, the last number moving with what it took;
    // the rest is read again.
    const bool ready = GetMorraLogStore().IsReady();
    const std::optional<QByteArray> markTime = MarkEntry ? MarkEntry->GetRawTimeStamp() : std::nullopt;
    // Checked before a row is stored, since after a restart this batch belongs to the new log,
    // whose earlier records would be passed over. If record 40 was stored with one time and now
    // reads another, the batch from 41 is dropped and reading begins again at the earliest record.
    if (ready && markTime && Uploader.MarkNumber == MarkEntry->RecordNumber && *markTime != Uploader.MarkTime) {
        // Copied first, as freeing the batch drops MarkEntry.
        const int mark = MarkEntry->RecordNumber;
        FreeBatch();
        Uploader.RestartFromEarliest(mark);
        Uploader.ChangeState<TDUPValidateUpload>();
        return;
    }
    const int last = ready ? Uploader.StoreEntries(Entries) : Uploader.LastNumber;
    const bool all = !Entries.empty() && last == Entries.back()->RecordNumber;
    // If the store took 41 to 44 of a batch from 41 to 51, this becomes 44, the state turns idle
    // and the next pass asks from 45 on.
    Uploader.LastNumber = last;
    FreeBatch();
    // When a command's callback led here with no uploader call around it, the switch holds the
    // outermost guard and this state is freed before ChangeState returns. Nothing of the state may
    // be used after it.
    if (ready && all)
        Uploader.ChangeState<TDUPValidateUpload>();
    else
        Uploader.ChangeState<TDUPIdle>();
}

void TDUPUploadlogEntries::FreeBatch()
{
    Objects.Clear();
    Entries.clear();
    MarkEntry.reset();
}

void TDUPUploadlogEntries::Stop()
{
    if (Handle != 0) {
        const TCommandHandle handle = Handle;
        // Zero before the cancel goes out, so ReadOut already answers false to whatever the cancel
        // sets off.
        Handle = 0;
        Uploader.CancelCommand(handle);
    }
    FreeBatch();
    Uploader.ChangeState<TDUPIdle>();
}

TDUPFindingHistoricLogIndex::~TDUPFindingHistoricLogIndex() = default;

int TDUPFindingHistoricLogIndex::GetOutstanding() const
{
    // No starting record is known until the search answers, so all records held count as
    // outstanding.
    return MorraEntriesHeld(Uploader.EarliestObject, Uploader.LatestObject);
}

void TDUPFindingHistoricLogIndex::Enter()
{
    const int days = Uploader.GetDaysToRead();
    // With less than one day asked for there is no target to search; the last number stays as
    // validation left it.
    if (days < 1) {
        Uploader.ChangeState<TDUPIdle>();
        return;
    }
    const TDateTime target = MorraHistoricTarget(NowDateTime(), days);
    std::unique_ptr<TOvdCommand> created = Uploader.CreateFindCommand();
    // The cast relies on both commands CreateFindCommand makes being of this class; another kind
    // added there must be too.
    auto& command = static_cast<TFindAgedLogEntryCommand&>(*created);
    command.TargetTime = target;
    command.SessionKind = skBackground;
    command.KeepQueued = true;
    command.StatusText = TranslateFormat("Finding log record for %s - %s",
                                         {DateText(target), Uploader.GetDescription()});
    // The callbacks test this watch before they touch a member, because the command can finish
    // after the state was replaced.
    const std::weak_ptr<int> life = Life.Watch();
    TMorraDatalogUploader& uploader = Uploader;
    command.OnFound = [this, life, &uploader](TCommandHandle, int found) {
        if (life.expired())
            return;
        Outstanding = false;
        Handle = 0;
        uploader.LastNumber =
            morralog::StartAtFound(uploader.Earliest(), uploader.Latest(), uploader.LastNumber, found);
        uploader.ChangeState<TDUPUploadlogEntries>();
    };
    command.SetOnFailure([this, life](TCommandHandle, const QString&) {
        if (life.expired())
            return;
        // A failed reply says nothing of where the records asked for begin: the search is asked
        // again at the next poll and the mark stays where it was, so nothing old is passed over.
        Outstanding = false;
        Handle = 0;
    });
    Outstanding = true;
    Handle = Uploader.AddCommand(std::move(created));
}

// While a search is out, polls add nothing. A retry runs Enter again, which works out the target
// from the current time, so one made a day later looks for a record a day later.
void TDUPFindingHistoricLogIndex::Poll()
{
    if (Uploader.CanUpload() && !Outstanding)
        Enter();
}

// The state is kept, as where the log starts is still undecided: the next poll that may upload
// begins the search afresh.
void TDUPFindingHistoricLogIndex::Stop()
{
    if (Outstanding && Handle != 0)
        Uploader.CancelCommand(Handle);
    Outstanding = false;
    Handle = 0;
}

}  // namespace ovd
