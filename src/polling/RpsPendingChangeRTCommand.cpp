/*
 * Moves the pairs through two lists held by the command: Items, from which refused pairs are
 * struck before the write, and ProcessItems, which takes those the device shows set. A step builds
 * its object list from them and judges the pairs when the answer arrives. The timer is stopped
 * before a read and started again only after its answer, so the two do not overlap. When no pair
 * is left to work on, the log-out follows.
 */
#include "polling/RpsPendingChangeRTCommand.h"

#include "core/Translations.h"
#include "devices/framework/Rps.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/MibObjectList.h"

#include <algorithm>

namespace ovd {
namespace {

// The pause runs from the previous answer, not from the previous read, so a slow device is read
// less often than once a second.
constexpr int kCheckIntervalMs = 1000;
// The device is read at most this often while the outputs are not shown set.
constexpr int kMaxSetChecks = 9;

}  // namespace

// The log-in step is built before Items and Timers are set, so its constructor may use neither;
// the steps that call NewTimer are created later.
TRpsPendingChangeRTCommand::TRpsPendingChangeRTCommand(const TRealTimePairs& items, TCommTimerFactory timers)
    : State(std::make_unique<TRTLogin>(*this)), Items(items), Timers(timers ? std::move(timers) : CreateQtCommTimer)
{
    SessionKind = skConnectNow;
}

TRpsPendingChangeRTCommand::~TRpsPendingChangeRTCommand()
{
    State.reset();
    FSteps.Free();
}

void TRpsPendingChangeRTCommand::Execute()
{
    State->Enter();
}

void TRpsPendingChangeRTCommand::Cancel()
{
    State->Cancel();
}

void TRpsPendingChangeRTCommand::SessionError(const QString& errorText)
{
    Trace.Write(QStringLiteral("State: %1 SessionError: %2").arg(QLatin1String(State->Name()), errorText));
    State->SessionError(errorText);
    TOvdCommand::SessionError(errorText);
}

void TRpsPendingChangeRTCommand::ItemRejected(TEditableRealTimeObject& item)
{
    // Called through a copy, so the handler may replace OnItemRejected while it runs.
    const TItemEvent event = OnItemRejected;
    if (event)
        event(Handle, item);
}

void TRpsPendingChangeRTCommand::ItemSet(TEditableRealTimeObject& item)
{
    const TItemEvent event = OnItemSet;
    if (event)
        event(Handle, item);
}

std::unique_ptr<ICommTimer> TRpsPendingChangeRTCommand::NewTimer() const
{
    return Timers();
}

// ---- the steps ----

void TRTLogin::Enter()
{
    LoginThen<TUploadOldRTValues>();
}

TRTObjectsStep::TRTObjectsStep(TRpsPendingChangeRTCommand& command)
    : TRpsPendingChangeRTCommandState(command), Objects(std::make_unique<TMibObjectList>())
{
}

TRTObjectsStep::~TRTObjectsStep() = default;

void TUploadOldRTValues::Enter()
{
    Command.NotifyStarted();
    for (TEditableRealTimeObject* item : Command.Items)
        item->AddOldValueObjects(*Objects);
    ReadObjects(*Objects);
}

void TUploadOldRTValues::ResponseOK()
{
    // Runs backwards because a removal shifts the later entries. With A, B, C and B refused, i = 1
    // removes B, C moves to index 1, and i = 0 goes on to A.
    for (qsizetype i = Command.Items.size() - 1; i >= 0; --i) {
        TEditableRealTimeObject* item = Command.Items[i];
        if (!item->CanSet()) {
            Command.ItemRejected(*item);
            Command.Items.removeAt(i);
        }
    }
    if (Command.Items.isEmpty())
        Command.ChangeState<TRTLogout>();
    else
        Command.ChangeState<TDownloadPendingRTValues>();
}

void TDownloadPendingRTValues::Enter()
{
    Command.Rps->SetStatusText(TranslateText(QStringLiteral("Writing realtime changes..")));
    for (TEditableRealTimeObject* item : Command.Items)
        item->AddNewValueObjects(*Objects);
    WriteObjects(*Objects, txmNone);
}

void TDownloadPendingRTValues::ResponseOK()
{
    // An answered write does not yet show the outputs as set; the next step reads them to find
    // out.
    Command.ChangeState<TWaitUntilSet>();
}

TWaitUntilSet::TWaitUntilSet(TRpsPendingChangeRTCommand& command)
    : TRTObjectsStep(command), Timer(command.NewTimer())
{
    Timer->OnTimer = [this] { Tick(); };
}

TWaitUntilSet::~TWaitUntilSet()
{
    Timer->Stop();
}

void TWaitUntilSet::Enter()
{
    ReadCount = 0;
    // Filled once and used for each read, as Items does not change during this step.
    for (TEditableRealTimeObject* item : Command.Items)
        item->AddSetCheckObjects(*Objects);
    Timer->Start(kCheckIntervalMs);
}

void TWaitUntilSet::Tick()
{
    Timer->Stop();
    ++ReadCount;
    // Ticks 1 to 9 each start a read. The tenth makes ReadCount 10 and finishes with the state the
    // ninth answer left.
    if (ReadCount > kMaxSetChecks) {
        Finish();
        return;
    }
    Command.Trace.Write(QStringLiteral("State: %1 uploadnewValues: %2").arg(QLatin1String(Name())).arg(ReadCount));
    ReadObjects(*Objects);
}

void TWaitUntilSet::ResponseOK()
{
    // The pairs wait for each other: one that is not set yet keeps the whole group in this step
    // until the reads run out.
    if (std::all_of(Command.Items.begin(), Command.Items.end(), [](TEditableRealTimeObject* item) { return item->IsSet(); }))
        Finish();
    else
        Timer->Start(kCheckIntervalMs);
}

void TWaitUntilSet::Cancel()
{
    // Either the timer or a read may be pending, so both are stopped.
    Timer->Stop();
    CancelRequest();
}

void TWaitUntilSet::Finish()
{
    // After the last read a part may go on: if A is set and B is not, B is rejected here and A
    // alone goes to confirmation.
    for (TEditableRealTimeObject* item : Command.Items) {
        if (item->IsSet())
            SetItems << item;
        else
            Command.ItemRejected(*item);
    }
    if (SetItems.isEmpty()) {
        Command.ChangeState<TRTLogout>();
        return;
    }
    Command.ProcessItems << SetItems;
    Command.ChangeState<TUploadProcessItems>();
}

TUploadProcessItems::TUploadProcessItems(TRpsPendingChangeRTCommand& command)
    : TRTObjectsStep(command), Timer(command.NewTimer())
{
    Timer->OnTimer = [this] { Read(); };
}

TUploadProcessItems::~TUploadProcessItems()
{
    Timer->Stop();
}

void TUploadProcessItems::Enter()
{
    Read();
}

void TUploadProcessItems::Read()
{
    Timer->Stop();
    // Built anew for each read, since pairs already reported have left ProcessItems.
    Objects->Clear();
    for (TEditableRealTimeObject* item : Command.ProcessItems)
        item->AddProcessObjects(*Objects);
    ReadObjects(*Objects);
}

void TUploadProcessItems::ResponseOK()
{
    bool retry = false;
    TRealTimePairs& items = Command.ProcessItems;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TEditableRealTimeObject* item = items[i];
        if (item->IsProcessed()) {
            // Taken off the list before the handler runs, so the pair is no longer listed when it
            // is reported.
            items.removeAt(i);
            Command.ItemSet(*item);
        } else if (RetriesLeft <= 0) {
            // RetriesLeft starts at 2: the first answer sees 2 and the second 1, and both may
            // retry. The third sees 0 and rejects what is still unconfirmed, so no pair is left
            // for a fourth read.
            items.removeAt(i);
            Command.ItemRejected(*item);
        } else {
            retry = true;
        }
    }
    if (!retry) {
        Command.ChangeState<TRTLogout>();
        return;
    }
    Command.Trace.Write(QStringLiteral("UploadProcessItems: retry"));
    --RetriesLeft;
    Timer->Start(kCheckIntervalMs);
}

void TUploadProcessItems::Cancel()
{
    Timer->Stop();
    CancelRequest();
}

void TRTLogout::Enter()
{
    // The command completes in the normal way even when every pair was refused; a refusal is told
    // only through OnItemRejected.
    LogoutThen(&TRpsPendingChangeRTCommand::CommandComplete);
}

}  // namespace ovd
