#pragma once
// The application layer of TarselP and of its RCP and pass-through variants: requests carry the
// item's data id (with the write bit, or as an RCP opcode), table indices and the value; every
// reply starts with the slave's status, and a pass-through reply with the pass-through device's
// status and the target's answer flag first.

#include "comms/items/ItemBasedAppLayer.h"

namespace ovd {

class TTarselLinkLayer;

class TTarselAppLayer : public TItemBasedAppLayer {
public:
    // A slave that stays busy longer fails the request with code 307 instead of holding its line.
    static constexpr int kMaxBusyResends = 10;
    // The item id that pass-through errors quote.
    static constexpr int kPassThroughItemId = 32766;

    explicit TTarselAppLayer(TTarselLinkLayer& link);
    // The link may outlive the layer: its events are unhooked.
    ~TTarselAppLayer() override;

    void StartWriteTracking() override;
    void StopWriteTracking() override;
    bool WasWritten() const override { return FTrackedWrite; }
    void Get(const QString& address, TMibObjectList& objects) override;
    void Set(const QString& address, TMibObjectList& objects) override;
    void FrameReceived(const TByteString& data) override;
    void SendCurrentItem(bool isSet) override;
    void SendWrite(std::uint16_t dataId, const TByteString& value) override;
    void CheckResponseStatus(TByteString& data) override;

    // Appends a request's leading data id bytes.
    static void AppendDataId(TByteString& bytes, std::uint16_t dataId, bool write, bool rcp);

private:
    // A busy status: ESlaveBusy, or 307 once the slave has been asked often enough.
    [[noreturn]] void RaiseBusy(bool passThrough);
    // Sends the data id and body as the request, which becomes the last request.
    void SendNewRequest(std::uint16_t dataId, bool write, const TByteString& body);

    TTarselLinkLayer& FLink;
    bool FTracking = false;
    bool FTrackedWrite = false;
    int FBusyReplies = 0;
    // What a busy slave is asked again: after a pre-get this is the write, not the read.
    TByteString FLastRequest;
};

}  // namespace ovd
