#pragma once
// The states of the item-based application layer.
//
//   Idle            --Get/Set, request sent-->  ProcessingCommand (a partial Set: PerformingPreGet)
//   Idle            --Get/Set, nothing to send--> Idle, error 115
//   ProcessingCommand --reply, more to send--> itself (or PerformingPreGet for a partial Set item)
//   ProcessingCommand --last reply--> Idle, replies written, OnComplete
//   ProcessingCommand --coded error / link error / no response--> Idle, OnError / OnNoResponse
//   any state        --any other failure while a command is sent or its reply taken--> Idle, OnError
//   ProcessingCommand --Cancel--> CommandCancelled
//   PerformingPreGet --reply read, patched and written back--> ProcessingCommand
//   CommandCancelled --reply, link error, no response--> Idle
//   CommandCancelled --Get/Set--> WaitingToProcessNewCommand (the cancelled reply is still due)
//   WaitingToProcessNewCommand --reply (discarded), link error, no response--> starts the new command

#include "comms/items/ItemTranslator.h"
#include "core/ByteString.h"

#include <QString>
#include <utility>
#include <vector>

namespace ovd {

class ECommCodedException;
class TItemBasedAppLayer;
class TMibObject;
class TMibObjectList;

class TItemBasedAppLayerState {
public:
    explicit TItemBasedAppLayerState(TItemBasedAppLayer& layer) : FLayer(layer) {}
    virtual ~TItemBasedAppLayerState() = default;
    TItemBasedAppLayerState(const TItemBasedAppLayerState&) = delete;
    TItemBasedAppLayerState& operator=(const TItemBasedAppLayerState&) = delete;

    virtual void FrameReceived(const TByteString& data) = 0;
    virtual void LinkError(int code, const QString& text) = 0;
    virtual void NoResponse() = 0;
    virtual void Get(const QString& address, TMibObjectList& objects) {}
    virtual void Set(const QString& address, TMibObjectList& objects) {}
    virtual void Cancel() {}

protected:
    TItemBasedAppLayer& Layer() const { return FLayer; }
    // Starts the prepared command: its first state, then its first request.
    void StartPreparedCommand();
    // Ends the command with the coded exception as a protocol error.
    void EndWithProtocolError(const ECommCodedException& e);
    // Runs the work of a command; a coded error ends it as a protocol error, and so does any other
    // failure (its message as the error's text): the request above then ends, instead of waiting
    // for a reply that has already come. A comms signal for a layer above (a busy slave) passes on.
    template <class F>
    void EndOnFailure(F&& work);

private:
    TItemBasedAppLayer& FLayer;
};

class TALSIdle : public TItemBasedAppLayerState {
public:
    // The command before, if any, has ended.
    explicit TALSIdle(TItemBasedAppLayer& layer);
    void FrameReceived(const TByteString&) override {}
    void LinkError(int, const QString&) override {}
    void NoResponse() override {}
    void Get(const QString& address, TMibObjectList& objects) override;
    void Set(const QString& address, TMibObjectList& objects) override;
};

class TALSProcessingCommand : public TItemBasedAppLayerState {
public:
    using TItemBasedAppLayerState::TItemBasedAppLayerState;
    void FrameReceived(const TByteString& data) override;
    void LinkError(int code, const QString& text) override;
    void NoResponse() override;
    void Cancel() override;

protected:
    // Moves to the state the next request needs, then sends it; false when nothing is left.
    bool SendNextRequest();

private:
    void WriteHeldReplies();
};

class TALSPerformingPreGet : public TALSProcessingCommand {
public:
    using TALSProcessingCommand::TALSProcessingCommand;
    void FrameReceived(const TByteString& data) override;
};

class TALSCommandCancelled : public TItemBasedAppLayerState {
public:
    using TItemBasedAppLayerState::TItemBasedAppLayerState;
    void FrameReceived(const TByteString& data) override;
    void LinkError(int code, const QString& text) override;
    void NoResponse() override;
    void Get(const QString& address, TMibObjectList& objects) override;
    void Set(const QString& address, TMibObjectList& objects) override;
};

class TALSWaitingToProcessNewCommand : public TALSProcessingCommand {
public:
    using TALSProcessingCommand::TALSProcessingCommand;
    void FrameReceived(const TByteString& data) override { StartPreparedCommand(); }
    void LinkError(int code, const QString& text) override { StartPreparedCommand(); }
    void NoResponse() override { StartPreparedCommand(); }
};

}  // namespace ovd
