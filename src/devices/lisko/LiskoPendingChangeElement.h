#pragma once
// The Lisko model's pending-change element: the device's pending changes, downloaded in up to
// three commands: a battery-test change (with the test's real-time objects), the callback-table
// items (through the device's set-alarm-table command) and the rest. A command that failed with a
// reason marks its changes failed with it (they stay to be sent again); once none runs any more
// the device's data is polled.

#include "devices/lisko/LiskoElement.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "polling/RpsPendingChangeCommand.h"
#include "polling/RpsPendingChangeList.h"
#include "mib/MibObjectList.h"

#include <array>
#include <functional>
#include <memory>

namespace ovd {

class TEditableMibObject;

class TLiskoPendingChangeElement : public TLiskoElement {
public:
    enum TPart { lpMain, lpCallback, lpBatteryTest };

    explicit TLiskoPendingChangeElement(ILiskoDevice& device);
    ~TLiskoPendingChangeElement() override;

    void PollingDisabled() override;
    void DestroyMibObjects() override;

    TRpsPendingChangeList& GetPendingChangeList() { return PendingList; }
    void WritePendingChanges();
    bool IsWriting() const;

    // One of the three downloads: its objects, its command's handle, whether it runs.
    struct TDownload {
        TMibObjectList List;
        TCommandHandle Handle = 0;
        bool Active = false;
        std::shared_ptr<TWrittenValues> Written;
        int Serial = 0;
    };

    TRpsPendingChangeList PendingList;
    std::array<TDownload, 3> Downloads;
    bool Destroying = false;

private:
    void Queue(TPart part, std::unique_ptr<TOvdCommand> command);
    // The changes of the download's list: every editable object but a battery test's real-time ones.
    void ForEachChange(TPart part, const std::function<void(TEditableMibObject&)>& call);
    void Succeeded(TPart part);
    void Failed(TPart part, const QString& reason);
    void Ended(TPart part);

    TLifeToken FLife;
};

}  // namespace ovd
