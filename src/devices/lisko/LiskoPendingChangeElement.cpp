/*
 * Sends the device's pending changes as separate downloads and settles each by its result.
 * WritePendingChanges sorts the changes into the lists and queues a command for each part that has
 * any; the command's callbacks lead to Succeeded or Failed, and both finish in Ended. Each part
 * has its own list, active flag and serial, so one can fail while another succeeds.
 */
#include "devices/lisko/LiskoPendingChangeElement.h"

#include "polling/PendingChangeWriter.h"
#include "devices/framework/Rps.h"
#include "mib/EditableMibObject.h"

namespace ovd {

TLiskoPendingChangeElement::TLiskoPendingChangeElement(ILiskoDevice& device) : TLiskoElement(device) {}

TLiskoPendingChangeElement::~TLiskoPendingChangeElement()
{
    // From here on DestroyMibObjects returns at once and leaves the pending list alone.
    Destroying = true;
}

bool TLiskoPendingChangeElement::IsWriting() const
{
    for (const TDownload& download : Downloads) {
        if (download.Active)
            return true;
    }
    return false;
}

void TLiskoPendingChangeElement::WritePendingChanges()
{
    TMibObjectList& main = Downloads[lpMain].List;
    for (int i = 0; i < PendingList.GetCount(); ++i)
        main.Add(&PendingList.GetItem(i));

    TMibObject* test = Device.GetBatteryTestObject();
    int index = 0;
    if (test && main.FindMibObject(*test, index)) {
        // The test object leaves the main list so that it is not written twice. The flags and
        // state objects travel with it but are not committed as changes, see ForEachChange.
        main.Remove(test);
        TMibObjectList& list = Downloads[lpBatteryTest].List;
        list.Add(test);
        for (TMibObject* obj : {Device.GetBatteryTestFlagsObject(), Device.GetBatteryTestStateObject()}) {
            if (obj)
                list.Add(obj);
        }
        Queue(lpBatteryTest, std::make_unique<TRpsPendingChangeCommand>(list));
    }

    TMibObjectList& callback = Downloads[lpCallback].List;
    // Walks backwards so that removing an object does not shift those still to be looked at.
    for (int i = main.Count() - 1; i >= 0; --i) {
        TMibObject* obj = main.GetMibObject(i);
        if (Device.IsCallbackTableItem(*obj)) {
            callback.Add(obj);
            main.Remove(obj);
        }
    }
    if (callback.Count() > 0)
        Queue(lpCallback, Device.CreateSetAlarmTableCommand());

    if (main.Count() > 0)
        Queue(lpMain, std::make_unique<TRpsPendingChangeCommand>(main));
    Rps.NotifyValuesChanged();
}

void TLiskoPendingChangeElement::Queue(TPart part, std::unique_ptr<TOvdCommand> command)
{
    TDownload& download = Downloads[part];
    command->SessionKind = skConnectNow;
    // Tells this command from an earlier one of the same part. If command 1 is given up when
    // polling stops and command 2 is queued, a late answer to 1 finds the part active but serial
    // 2, and is ignored. The life token is tested first, so an answer after the element's end
    // touches no member.
    const int serial = ++download.Serial;
    const std::weak_ptr<int> life = FLife.Watch();
    auto current = [this, life, part, serial] {
        return !life.expired() && Downloads[part].Active && Downloads[part].Serial == serial;
    };
    command->SetOnSuccess([this, current, part](TCommandHandle) {
        if (current())
            Succeeded(part);
    });
    command->SetOnFailure([this, current, part](TCommandHandle, const QString& reason) {
        if (current())
            Failed(part, reason);
    });
    // The written values are shared now because the command is moved away below. A command of
    // another type leaves Written null.
    if (auto* writing = dynamic_cast<TRpsPendingChangeCommand*>(command.get()))
        download.Written = writing->Written;
    // Set before the command is handed over, so a callback arriving during AddCommand is not taken
    // for an outdated one.
    download.Active = true;
    download.Handle = Rps.AddCommand(std::move(command));
}

void TLiskoPendingChangeElement::ForEachChange(TPart part, const std::function<void(TEditableMibObject&)>& call)
{
    const TMibObjectList& list = Downloads[part].List;
    for (int i = 0; i < list.Count(); ++i) {
        auto* editable = dynamic_cast<TEditableMibObject*>(list.GetMibObject(i));
        // Of a battery test only the configuration object is a change of its own.
        if (editable && (part != lpBatteryTest || editable == Device.GetBatteryTestObject()))
            call(*editable);
    }
}

void TLiskoPendingChangeElement::Succeeded(TPart part)
{
    // Holds its own share of the written values until all objects are committed; Ended then drops
    // the download's share.
    const std::shared_ptr<TWrittenValues> written = Downloads[part].Written;
    ForEachChange(part, [&](TEditableMibObject& obj) { CommitWritten(Rps, obj, written.get()); });
    Ended(part);
}

void TLiskoPendingChangeElement::Failed(TPart part, const QString& reason)
{
    // A download refused before it was sent (a change in conflict) shows through its objects;
    // any other failure is told on the changes it leaves, which can be sent again.
    if (!reason.isEmpty()) {
        ForEachChange(part, [&](TEditableMibObject& obj) { obj.ChangeFailed(reason); });
        Rps.NotifyValuesChanged();
    }
    Ended(part);
}

void TLiskoPendingChangeElement::Ended(TPart part)
{
    TDownload& download = Downloads[part];
    download.List.Clear();
    download.Written.reset();
    download.Active = false;
    // Only the last download to end asks for the poll: with three running, the first two endings
    // leave it to the third.
    if (!IsWriting() && Rps.IsCommsActive())
        Rps.PollDataNow();
}

// Ends the running downloads without committing their changes or marking them failed. Clearing
// Active also makes later callbacks of their commands ineffective.
void TLiskoPendingChangeElement::PollingDisabled()
{
    for (TPart part : {lpMain, lpCallback, lpBatteryTest}) {
        if (Downloads[part].Active)
            Ended(part);
    }
}

void TLiskoPendingChangeElement::DestroyMibObjects()
{
    if (Destroying)
        return;
    CancelAllChanges(PendingList);
    Downloads[lpMain].List.Clear();
    Downloads[lpCallback].List.Clear();
}

}  // namespace ovd
