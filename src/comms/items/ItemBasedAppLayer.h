#pragma once
// Carries out one Get or Set of a MIB object list over a link, one request per item, command or
// block column. The replies of a Get are held until the last one has passed its checks and only
// then written into the objects, so a failed Get changes nothing. A Set of part of a command or
// block column reads the whole of it first, patches it and writes it back. Protocol subclasses
// build the requests and check the reply status. One class per state (ItemBasedAppLayerStates.h).

#include "comms/base/CommException.h"
#include "comms/base/Protocol.h"
#include "comms/base/StateMachine.h"
#include "comms/items/ItemTranslator.h"
#include "core/ByteString.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace ovd {

class TItemBasedAppLayerState;
class TMibObject;

class TItemBasedAppLayer : public TProtocol {
public:
    static constexpr int kErrorDataFormat = 101;
    static constexpr int kErrorNothingToSend = 115;

    // translator is shared, not owned; raise throws the subclass's exception class.
    TItemBasedAppLayer(TConnection& connection, TItemTranslator& translator, TCodedRaiser raise);
    ~TItemBasedAppLayer() override;

    void Get(const QString& address, TMibObjectList& objects) override;
    void Set(const QString& address, TMibObjectList& objects) override;
    void Cancel() override;
    void Reset() override;
    virtual void FrameReceived(const TByteString& data);

    virtual TMibObject* CurrentItem() const;
    bool IsSet() const { return FIsSet; }
    int Position() const { return FPosition; }
    int CurrentDataId() const { return FCurrentDataId; }
    const QString& Address() const { return FAddress; }
    TMibObjectList& Objects() const { return *FObjects; }
    TItemTranslator& Translator() const { return FTranslator; }

    // Used by the states.
    void Prepare(const QString& address, TMibObjectList& objects, bool isSet);
    // Consumes objects up to the next one not yet covered by a command or block column sent
    // before, and makes it current; false when none is left.
    bool AdvanceToNextItem();
    // The current item's command or block column as AdvanceToNextItem collected it, handed over
    // once (a reply checked is held with it until it is written).
    TCollectedItems TakeTogether();
    // Replies of a Get with the object each belongs to and the objects that travel with it, in
    // the order received, held until the command's last reply came. The layer keeps them, so that
    // the room of a poll's few replies serves the next command; Prepare empties them.
    struct THeldReply {
        TByteString Bytes;
        TMibObject* Item = nullptr;
        TCollectedItems Together;
    };
    std::vector<THeldReply>& HeldReplies() { return FHeld; }
    // A command ended: what it covered and its list's positions are let go, so that an idle line
    // keeps no room of the longest list it carried.
    void ReleaseCommandRoom();
    // AdvanceToNextItem, then sends the current item's request.
    bool NextRequest();
    // A Set whose current item is part of a command or block column the list does not complete.
    bool NeedsPreGet() const;
    // Sends the current item's request again.
    void Resend() { SendCurrentItem(FIsSet); }
    [[noreturn]] void RaiseAtCurrentItem(int code) const;
    TStateMachine<TItemBasedAppLayerState>& Machine() { return FMachine; }
    virtual void SendCurrentItem(bool isSet) = 0;
    virtual void SendWrite(std::uint16_t dataId, const TByteString& value) = 0;
    // Strips the reply's status from data; a bad status raises a coded exception.
    virtual void CheckResponseStatus(TByteString& data) = 0;
    virtual void ResponseReceived(const TByteString& data) {}
    virtual bool ShouldReportLinkError(int code) { return true; }

protected:
    // The link's events, routed here by the subclass.
    void LinkError(int code, const QString& text);
    void NoResponse();

    void SetCurrentDataId(int dataId) { FCurrentDataId = dataId; }

private:
    using TCoveredKey = std::pair<int, QString>;
    static TCoveredKey CoveredKey(const TMibObject& item);
    bool IsCovered(const TMibObject& item) const;
    void Cover(const TMibObject& item);

    TItemTranslator& FTranslator;
    TCodedRaiser FRaise;
    TStateMachine<TItemBasedAppLayerState> FMachine;
    bool FIsSet = false;
    // The keys of the objects that a command or block column sent before carried, in order; a
    // sorted array kept from request to request, as a request rarely covers more than a few
    // dozen objects.
    std::vector<TCoveredKey> FCovered;
    TDataIdPositions FDataIds;
    TCollectedItems FTogether;
    std::vector<THeldReply> FHeld;
    TMibObjectList* FObjects = nullptr;
    int FPosition = 0;
    int FCurrentDataId = 0;
    QString FAddress;
};

}  // namespace ovd
