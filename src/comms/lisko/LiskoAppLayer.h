#pragma once
// The Lisko application layer: turns the current item of a Get or Set into a Lisko command with
// its data, and answers some refusals itself: a missing option reads as zero or "Disabled", a
// busy device is asked again (a bounded number of times).

#include "comms/items/ItemBasedAppLayer.h"

namespace ovd {

class TLiskoConnection;

class TLiskoAppLayer : public TItemBasedAppLayer {
public:
    explicit TLiskoAppLayer(TLiskoConnection& connection);
    ~TLiskoAppLayer() override;

    void Get(const QString& address, TMibObjectList& objects) override;
    void Set(const QString& address, TMibObjectList& objects) override;
    // A command member stands for the "Flag" item that heads it, when there is one.
    TMibObject* CurrentItem() const override;
    void SendCurrentItem(bool isSet) override;
    // The write of a command or block column read whole and patched with the list's values.
    void SendWrite(std::uint16_t dataId, const TByteString& value) override;
    // The link has checked the return code; this is where a read's reply is completed: the
    // "Enabled" flag put in front, short replies of data id 32 padded.
    void CheckResponseStatus(TByteString& data) override;
    bool ShouldReportLinkError(int code) override;

private:
    // A per-cell column cell's request starts with its row; other requests have no index.
    static TByteString RowIndexOf(const TMibObject& item);
    void Send(int dataId, const TByteString& body, bool write);
    // Hands a reply made here to the layer as if the device had sent it.
    void Deliver(const QByteArray& reply);
    // The integer of the flag item's enumeration value; false when the type has no such value.
    static bool FlagValue(const TMibObject& item, const QString& name, std::int32_t& value);
    static bool IsZero(const TMibObject& item);

    TLiskoConnection& FConnection;
    bool FWriting = false;
    bool FErrorSeen = false;
    int FBusyRepeats = 0;
};

}  // namespace ovd
