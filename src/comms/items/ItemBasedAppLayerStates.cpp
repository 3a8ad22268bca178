/*
 * Carries a Get or Set of the item layer from state to state, driven by the link's frames, errors
 * and timeouts. TALSIdle prepares the command and starts it; TALSProcessingCommand takes each
 * reply and sends the next request until the objects run out. A Set that lacks part of a command
 * or column passes through TALSPerformingPreGet, which patches the reply and writes it back.
 * TALSCommandCancelled waits out the reply still due. OnComplete, OnError and OnNoResponse run
 * after the change to TALSIdle, so a handler can start another command.
 */
#include "comms/items/ItemBasedAppLayerStates.h"

#include "comms/base/CommException.h"
#include "comms/items/ItemBasedAppLayer.h"
#include "comms/items/ItemTranslator.h"
#include "core/Translations.h"
#include "core/Exception.h"
#include "core/VexUtils.h"
#include "mib/MibObjectList.h"

namespace ovd {

// Runs work and ends the command if it throws. A coded error reaches OnError with its code, any
// other standard exception with code 0, both after the held replies are dropped, so a failed check
// leaves the objects unwritten. Other ECommException errors pass to the caller with state and
// replies as they were.
template <class F>
void TItemBasedAppLayerState::EndOnFailure(F&& work)
{
    TItemBasedAppLayer& layer = FLayer;
    try {
        work();
        return;
    } catch (const ECommCodedException& e) {
        layer.HeldReplies().clear();
        EndWithProtocolError(e);
    } catch (const ECommException&) {
        throw;
    } catch (const std::exception& e) {
        layer.HeldReplies().clear();
        layer.Machine().ChangeTo<TALSIdle>(layer);
        if (layer.OnError)
            layer.OnError(0, AsProtocolError(ExceptionText(e)));
    }
}

void TItemBasedAppLayerState::StartPreparedCommand()
{
    TItemBasedAppLayer& layer = FLayer;
    bool nothingToSend = false;
    EndOnFailure([&] {
        if (!layer.AdvanceToNextItem()) {
            nothingToSend = true;
            return;
        }
        // The state changes before the request goes out: the link may answer it at once.
        if (layer.NeedsPreGet())
            layer.Machine().ChangeTo<TALSPerformingPreGet>(layer);
        else
            layer.Machine().ChangeTo<TALSProcessingCommand>(layer);
        layer.SendCurrentItem(layer.IsSet());
    });
    // Reported out here so that an exception from the OnError handler is not taken for a failure
    // of the command.
    if (!nothingToSend)
        return;
    layer.Machine().ChangeTo<TALSIdle>(layer);
    if (layer.OnError)
        layer.OnError(TItemBasedAppLayer::kErrorNothingToSend, TranslateText(QStringLiteral("Packet Contained no legal objects")));
}

void TItemBasedAppLayerState::EndWithProtocolError(const ECommCodedException& e)
{
    TItemBasedAppLayer& layer = FLayer;
    layer.Machine().ChangeTo<TALSIdle>(layer);
    if (layer.OnError)
        layer.OnError(e.ErrorCode(), ProtocolErrorText(e.ErrorCode(), TruncateExceptionMessage(e.Message())));
}

TALSIdle::TALSIdle(TItemBasedAppLayer& layer) : TItemBasedAppLayerState(layer)
{
    // Each entry to idle frees the list positions and covered keys, but not the held replies,
    // which WriteHeldReplies still needs after the change.
    layer.ReleaseCommandRoom();
}

void TALSIdle::Get(const QString& address, TMibObjectList& objects)
{
    Layer().Prepare(address, objects, false);
    StartPreparedCommand();
}

void TALSIdle::Set(const QString& address, TMibObjectList& objects)
{
    Layer().Prepare(address, objects, true);
    StartPreparedCommand();
}

bool TALSProcessingCommand::SendNextRequest()
{
    TItemBasedAppLayer& layer = Layer();
    if (!layer.AdvanceToNextItem())
        return false;
    if (layer.NeedsPreGet())
        layer.Machine().ChangeTo<TALSPerformingPreGet>(layer);
    layer.SendCurrentItem(layer.IsSet());
    return true;
}

void TALSProcessingCommand::FrameReceived(const TByteString& data)
{
    TItemBasedAppLayer& layer = Layer();
    TByteString reply = data;
    bool done = false;
    EndOnFailure([&] {
        layer.ResponseReceived(reply);
        layer.CheckResponseStatus(reply);
        TMibObject& item = *layer.CurrentItem();
        if (!layer.IsSet()) {
            // Taken before the next request goes out, as AdvanceToNextItem empties the collected
            // items.
            TCollectedItems together = layer.TakeTogether();
            layer.Translator().Check(item, reply, together);
            layer.HeldReplies().push_back({reply, &item, std::move(together)});
        } else if (reply.GetLength() > 0) {
            // A write is answered by its status alone; bytes left after it are a format error.
            layer.RaiseAtCurrentItem(TItemBasedAppLayer::kErrorDataFormat);
        }
        if (SendNextRequest())
            return;
        layer.Machine().ChangeTo<TALSIdle>(layer);
        WriteHeldReplies();
        done = true;
    });
    if (done && layer.OnComplete)
        layer.OnComplete();
}

void TALSProcessingCommand::WriteHeldReplies()
{
    TItemBasedAppLayer& layer = Layer();
    // In the order received; those after a refused one are dropped with it.
    std::vector<TItemBasedAppLayer::THeldReply> held = std::move(layer.HeldReplies());
    // Moving the list out keeps it whole if a command begun while it is written calls Prepare,
    // which clears HeldReplies.
    layer.HeldReplies().clear();
    for (const TItemBasedAppLayer::THeldReply& reply : held)
        layer.Translator().Decode(*reply.Item, reply.Bytes, reply.Together);
    // The room of a poll's few replies goes back for the next command (unless one began while
    // these were written); a long read's is freed, not kept by every line.
    constexpr std::size_t kKeptReplies = 8;
    // Clearing keeps the capacity: a Get of 20 objects reserved at least 20, above 8, so its room
    // is freed on return.
    held.clear();
    if (held.capacity() <= kKeptReplies && layer.HeldReplies().empty())
        layer.HeldReplies().swap(held);
}

void TALSProcessingCommand::LinkError(int code, const QString& text)
{
    TItemBasedAppLayer& layer = Layer();
    if (!layer.ShouldReportLinkError(code))
        return;
    layer.Machine().ChangeTo<TALSIdle>(layer);
    if (layer.OnError)
        layer.OnError(code, TranslateFormat(QStringLiteral("Link Error: %d %s"), {code, text}));
}

void TALSProcessingCommand::NoResponse()
{
    TItemBasedAppLayer& layer = Layer();
    // Replies held by a Get are left unwritten; the next Prepare empties them.
    layer.Machine().ChangeTo<TALSIdle>(layer);
    if (layer.OnNoResponse)
        layer.OnNoResponse();
}

void TALSProcessingCommand::Cancel()
{
    // The request already sent may still be answered, and that answer has to be taken off the link
    // before another request goes out.
    Layer().Machine().ChangeTo<TALSCommandCancelled>(Layer());
}

void TALSPerformingPreGet::FrameReceived(const TByteString& data)
{
    TItemBasedAppLayer& layer = Layer();
    TByteString reply = data;
    EndOnFailure([&] {
        layer.CheckResponseStatus(reply);
        TMibObject& item = *layer.CurrentItem();
        const TItemTranslator& translator = layer.Translator();
        if (TItemTranslator::IsBlockColumnCell(item)) {
            translator.PatchBlockColumn(item, layer.Objects(), reply);
        } else {
            translator.PatchCommand(item, layer.Objects(), reply);
            if (TItemTranslator::IsPerCellColumnCell(item))
                translator.AppendIndex(item, reply);
        }
        // The reply to the write belongs to TALSProcessingCommand, so the state changes before
        // SendWrite.
        layer.Machine().ChangeTo<TALSProcessingCommand>(layer);
        layer.SendWrite(static_cast<std::uint16_t>(item.GetSpec()->DataId), reply);
    });
}

void TALSCommandCancelled::FrameReceived(const TByteString&)
{
    Layer().Machine().ChangeTo<TALSIdle>(Layer());
}

void TALSCommandCancelled::LinkError(int, const QString&)
{
    Layer().Machine().ChangeTo<TALSIdle>(Layer());
}

void TALSCommandCancelled::NoResponse()
{
    Layer().Machine().ChangeTo<TALSIdle>(Layer());
}

void TALSCommandCancelled::Get(const QString& address, TMibObjectList& objects)
{
    // Only prepared, not sent: the cancelled request's reply is still due and could be taken for
    // the new command's.
    Layer().Prepare(address, objects, false);
    Layer().Machine().ChangeTo<TALSWaitingToProcessNewCommand>(Layer());
}

void TALSCommandCancelled::Set(const QString& address, TMibObjectList& objects)
{
    Layer().Prepare(address, objects, true);
    Layer().Machine().ChangeTo<TALSWaitingToProcessNewCommand>(Layer());
}

}  // namespace ovd
