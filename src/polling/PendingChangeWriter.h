#pragma once
// What the pending-change elements of the Fyrna and Mini models share: the device's pending-change
// list, the editable objects and their rules, and the download of the pending changes in one
// configuration pending-change command, whose outcome commits or fails every written object.

#include "core/MonitorType.h"
#include "devices/framework/EditableItemRc.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "polling/PendingChangeRecord.h"
#include "polling/RpsPendingChangeCommand.h"
#include "polling/RpsPendingChangeList.h"
#include "mib/MibObjectList.h"

#include <memory>

namespace ovd {

class TEditableMibObject;
class TIMibSpec;
class TPendingChangeWriter;
class TRps;

// One configuration-change event for a committed object.
void LogChange(const TRps& rps, const TEditableMibObject& obj);
// The event of a change an interrupted download made: the device holds the new value; the old one
// as recorded, unknown when the record did not say.
void LogRecoveredChange(const TRps& rps, const TEditableMibObject& obj, const std::optional<QString>& oldValue);
// After a successful write: an object whose new value is still the one written commits it and is
// logged; one edited again meanwhile keeps its new change pending, over the value the device now
// holds. Without a record of the write every object commits.
void CommitWritten(const TRps& rps, TEditableMibObject& obj, const TWrittenValues* written);
// Cancels every change of the list.
void CancelAllChanges(TRpsPendingChangeList& list);
// Drops one of the device's references to the object; when that was the last, the writer (if any)
// lets go of the object, which may be in its lists as an editable or a rule object, and the poll
// lists forget it (a rule object the writer registered for polling), before it is freed. obj
// becomes null.
void ReleaseDeviceObject(TRps& rps, TPendingChangeWriter* writer, TMibObject*& obj);

class TPendingChangeWriter {
public:
    // rulesBeforeNotify: after a success the rules run before the pages hear of it.
    TPendingChangeWriter(TRps& rps, bool rulesBeforeNotify);
    ~TPendingChangeWriter();
    TPendingChangeWriter(const TPendingChangeWriter&) = delete;
    TPendingChangeWriter& operator=(const TPendingChangeWriter&) = delete;

    void AddEditableObject(TMibObject& obj) { EditableList.Add(&obj); }
    // The interface is known: the rules over the editable objects, built by AdoptRuleObjects.
    void CreateRules(TMonitorType model, TIMibSpec& spec);
    // After every element has made its objects: the objects the rules need join the device and
    // its configuration poll, then the rules are made.
    void AdoptRuleObjects();
    void Config2Available();
    void CheckRules();
    // Once the device's interface is known: a record of a download that never ended (the program
    // was ended while it ran) has its changes offered again once the configuration has been read,
    // and its lock released at the next session when the record says the lock was taken.
    void FindInterruptedDownload();
    void RestoreInterruptedChanges();
    void WritePendingChanges();
    void CancelWrite();
    void CancelPendingChanges() { CancelAllChanges(PendingList); }
    void PollingDisabled();
    void DestroyMibObjects();
    // An object the device frees now: it leaves the object lists and the rules first, whoever
    // added it to them.
    void ForgetMibObject(TMibObject& obj);

    TRps& Rps;
    const bool RulesBeforeNotify;
    bool Destroying = false;
    TRpsPendingChangeList PendingList;
    TMibObjectList WriteList;
    TMibObjectList EditableList;
    std::unique_ptr<TEditableItemRc> Rules;
    TCommandHandle CommandHandle = 0;
    bool Writing = false;
    bool WriteStarted = false;
    // What the running download wrote.
    std::shared_ptr<TWrittenValues> Written;

private:
    void WriteSucceeded();
    // leftLocked: the session was lost inside the device's lock.
    void WriteFailed(const QString& reason, bool leftLocked);
    void ClearWrite();
    void DetachRules();
    void ClearObjectLists();
    void RecordDownload();
    void DownloadEnded();
    void QueueLockRelease();

    TLifeToken FLife;
    bool FRecordChecked = false;
    // The changes of the interrupted download, until they are offered again; its update was asked for.
    std::vector<TRecordedChange> FInterrupted;
    bool FInterruptedUpdateAsked = false;
    bool FReleasingLock = false;
    // The device answered the running download's lock; and its writes, its update asked for next.
    bool FLockTaken = false;
    bool FUpdateAsked = false;
    // Tells the events of a withdrawn or forgotten download from those of the current one.
    int FDownload = 0;
};

// The element of a model that downloads through a pending-change writer: TBase is the model's
// element base, whose device and notifications the writer serves.
template <class TBase>
class TWriterPendingChangeElement : public TBase {
public:
    template <class TDevice>
    TWriterPendingChangeElement(TDevice& device, TRps& rps, bool rulesBeforeNotify)
        : TBase(device), Writer(rps, rulesBeforeNotify)
    {
    }
    // The changes go while the element and its device can still answer the views that hear of it.
    ~TWriterPendingChangeElement() override
    {
        Writer.Destroying = true;
        Writer.PendingList.ReleaseChanges();
    }

    void PollingDisabled() override { Writer.PollingDisabled(); }
    void DestroyMibObjects() override { Writer.DestroyMibObjects(); }
    void Config2Available() override
    {
        Writer.Config2Available();
        Writer.RestoreInterruptedChanges();
    }
    void Config2Changed() override
    {
        Writer.CheckRules();
        Writer.RestoreInterruptedChanges();
    }

    void AddEditableObject(TMibObject& obj) { Writer.AddEditableObject(obj); }
    // An editable object its element releases before the interfaces go.
    void RemoveEditableObject(TMibObject& obj) { Writer.EditableList.Release(&obj); }
    TRpsPendingChangeList& GetPendingChangeList() { return Writer.PendingList; }
    void AdoptRuleObjects() { Writer.AdoptRuleObjects(); }
    void WritePendingChanges() { Writer.WritePendingChanges(); }
    virtual bool IsWriting() const { return Writer.Writing; }
    virtual bool IsWriteStarted() const { return Writer.WriteStarted; }
    virtual void CancelPendingChanges() { Writer.CancelPendingChanges(); }
    virtual void CancelWrite() { Writer.CancelWrite(); }

    TPendingChangeWriter Writer;
};

}  // namespace ovd
