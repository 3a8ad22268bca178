#include "polling/PendingChangeWriter.h"

#include "core/DateTime.h"
#include "core/FaultReporter.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "mib/EditableMibObject.h"
#include "polling/ReleaseOwnLockCommand.h"

#include <algorithm>

namespace ovd {
namespace {

// The change came from this system.
constexpr std::uint8_t kInitiatedFromSystem = 3;

void SetRaw(TMibObject& obj, const std::optional<QByteArray>& raw)
{
    if (raw)
        obj.SetRawValue(raw->constData(), static_cast<int>(raw->size()));
    else
        obj.SetRawValue(nullptr, 0);
}

}  // namespace

void LogChange(const TRps& rps, const TEditableMibObject& obj)
{
    GetDeviceEventLog().LogConfigChange(rps.RpsId, kInitiatedFromSystem, NowDateTime(), obj.GetVariableCaption(),
                                        obj.GetOldValueAsString(), obj.GetPolledValueAsString(), 0, nullptr, -1, true);
}

void LogRecoveredChange(const TRps& rps, const TEditableMibObject& obj, const std::optional<QString>& oldValue)
{
    GetDeviceEventLog().LogConfigChange(rps.RpsId, kInitiatedFromSystem, NowDateTime(), obj.GetVariableCaption(),
                                        oldValue.value_or(TranslateText(QStringLiteral("Unknown"))),
                                        obj.GetPolledValueAsString(), 0, nullptr, -1, true);
}

void CommitWritten(const TRps& rps, TEditableMibObject& obj, const TWrittenValues* written)
{
    if (written) {
        const auto it = std::find_if(written->begin(), written->end(), [&obj](const auto& w) { return w.first == &obj; });
        if (it != written->end() && it->second != obj.GetNewRawValue()) {
            // The device holds what was written: it becomes the old and the polled value, old
            // first so that the object does not take it for a conflict.
            SetRaw(obj.GetOldValueObject(), it->second);
            SetRaw(obj, it->second);
            return;
        }
    }
    obj.ChangeSucceeded();
    LogChange(rps, obj);
}

void CancelAllChanges(TRpsPendingChangeList& list)
{
    while (list.GetCount() > 0) {
        const int before = list.GetCount();
        list.GetItem(0).CancelChange();
        // An object that stays listed would hold the loop for ever.
        if (list.GetCount() == before) {
            Exception fault(QStringLiteral("A pending change of %1 could not be cancelled")
                                .arg(list.GetItem(0).GetVariableName()));
            WriteFaultReport(fault);
            return;
        }
    }
}

void ReleaseDeviceObject(TRps& rps, TPendingChangeWriter* writer, TMibObject*& obj)
{
    if (rps.MibObjects.Release(obj)) {
        if (writer)
            writer->ForgetMibObject(*obj);
        if (rps.PollingManager)
            rps.PollingManager->ForgetPolledObject(*obj);
        delete obj;
    }
    obj = nullptr;
}

TPendingChangeWriter::TPendingChangeWriter(TRps& rps, bool rulesBeforeNotify)
    : Rps(rps), RulesBeforeNotify(rulesBeforeNotify)
{
}

// The device has let the writer drop its rules (DestroyMibObjects) before its objects went; a
// container still held detaches its objects as it goes.
TPendingChangeWriter::~TPendingChangeWriter()
{
    Destroying = true;
    ClearObjectLists();
    Rules.reset();
}

void TPendingChangeWriter::CreateRules(TMonitorType model, TIMibSpec& spec)
{
    Rules = std::make_unique<TEditableItemRc>(model, EditableList, spec);
    FindInterruptedDownload();
}

void TPendingChangeWriter::FindInterruptedDownload()
{
    if (FRecordChecked)
        return;
    FRecordChecked = true;
    std::optional<TPendingChangeRecord> record = LoadPendingChangeRecord(Rps.RpsId);
    if (!record)
        return;
    if (!Rps.Identity || record->Model != MonitorTypeEnumName(Rps.Identity->MonitorType)) {
        RemovePendingChangeRecord(Rps.RpsId);
        return;
    }
    FInterrupted = std::move(record->Changes);
    FInterruptedUpdateAsked = record->UpdateAsked;
    // A model whose every session is opened locked takes its own lock over as it opens, and the
    // session ends without an update, which drops what the interrupted download wrote. A lock the
    // record does not prove ours is not taken over: it may be the front panel's.
    if (record->LockTaken && !Rps.UsesTransactionSession())
        QueueLockRelease();
}

void TPendingChangeWriter::QueueLockRelease()
{
    auto release = std::make_unique<TReleaseOwnLockCommand>();
    const std::weak_ptr<int> life = FLife.Watch();
    release->SetOnSuccess([this, life](TCommandHandle) {
        if (life.expired())
            return;
        FReleasingLock = false;
        // A download begun meanwhile, or changes still to be offered again, keep the record, which
        // no longer proves a lock of before.
        if (FInterrupted.empty() && !Writing)
            RemovePendingChangeRecord(Rps.RpsId);
        else
            RecordDownload();
    });
    // The session failed with it: the next session tries again.
    release->SetOnFailure([this, life](TCommandHandle, const QString&) {
        if (!life.expired() && !Destroying)
            QueueLockRelease();
    });
    FReleasingLock = true;
    Rps.AddCommand(std::move(release));
}

void TPendingChangeWriter::RestoreInterruptedChanges()
{
    if (FInterrupted.empty())
        return;
    const std::vector<TRecordedChange> changes = std::move(FInterrupted);
    FInterrupted.clear();
    // The changes offered again, which a record kept until the lock is released still holds.
    std::vector<TRecordedChange> offered;
    bool logged = false;
    for (const TRecordedChange& change : changes) {
        for (int i = 0; i < EditableList.Count(); ++i) {
            auto* editable = dynamic_cast<TEditableMibObject*>(EditableList.GetMibObject(i));
            if (!editable || editable->GetInstanceName() != change.Name)
                continue;
            // The program ended between the update and its answer, and the device took it: the
            // change was made, and its event is written now, once.
            if (FInterruptedUpdateAsked && change.Value && editable->GetPolledRawValue() == change.Value) {
                LogRecoveredChange(Rps, *editable, change.OldValue);
                logged = true;
                break;
            }
            offered.push_back(change);
            // One the user has changed again since keeps the user's change.
            if (editable->GetState() == TEditableItemState::pcsNormal) {
                editable->BeginEdit();
                if (change.Value)
                    editable->SetNewRawValue(change.Value->constData(), static_cast<int>(change.Value->size()));
                else
                    editable->SetNewRawValue(nullptr, 0);
            }
            break;
        }
    }
    FInterruptedUpdateAsked = false;
    if (!FReleasingLock && !Writing) {
        RemovePendingChangeRecord(Rps.RpsId);
    } else if (logged) {
        // The record that stays no longer holds a change logged: a program ended again before it
        // goes must not log it twice.
        FInterrupted = std::move(offered);
        RecordDownload();
        FInterrupted.clear();
    }
    Rps.NotifyValuesChanged();
}

// Before the lock is asked for, so that the changes are not lost should the program end, and
// again once the lock is answered: only then does the next run know the lock for its own. A lock
// of before still to be released stays known.
void TPendingChangeWriter::RecordDownload()
{
    TPendingChangeRecord record{.RpsId = Rps.RpsId,
                                .Model = Rps.Identity ? MonitorTypeEnumName(Rps.Identity->MonitorType) : QString(),
                                .Changes = {},
                                .LockTaken = FLockTaken || FReleasingLock,
                                .UpdateAsked = FUpdateAsked};
    for (int i = 0; i < WriteList.Count(); ++i) {
        if (auto* editable = dynamic_cast<TEditableMibObject*>(WriteList.GetMibObject(i)))
            record.Changes.push_back({.Name = editable->GetInstanceName(),
                                      .Value = editable->GetNewRawValue(),
                                      .OldValue = editable->GetOldValueAsString()});
    }
    // The changes that were still to be offered again stay in the record.
    for (const TRecordedChange& change : FInterrupted)
        record.Changes.push_back(change);
    try {
        SavePendingChangeRecord(record);
    } catch (Exception& e) {
        // The download goes on as it always did; only its recovery after a crash is lost.
        WriteFaultReport(e);
    }
}

void TPendingChangeWriter::DownloadEnded()
{
    if (!FReleasingLock && FInterrupted.empty())
        RemovePendingChangeRecord(Rps.RpsId);
}

void TPendingChangeWriter::AdoptRuleObjects()
{
    if (!Rules)
        return;
    std::vector<std::unique_ptr<TMibObject>> missing = Rules->CollectMissingRuleObjects();
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::unique_ptr<TMibObject>& made = *it;
        int index = 0;
        if (Rps.MibObjects.FindMibObject(*made, index)) {
            TMibObject* existing = Rps.MibObjects.GetMibObject(index);
            Rps.RegisterPolledObject(kPollConfig2, existing);
            if (made->GetRule())
                existing->AddRule(made->GetRule());
            EditableList.Add(existing);
            made->DropRules();
            made.reset();
        } else {
            TMibObject* adopted = made.release();
            Rps.MibObjects.Add(adopted);
            Rps.RegisterPolledObject(kPollConfig2, adopted);
            EditableList.Add(adopted);
        }
    }
    Rules->BuildRules();
    EditableList.Squeeze();
}

void TPendingChangeWriter::Config2Available()
{
    CheckRules();
    for (int i = 0; i < EditableList.Count(); ++i) {
        auto* editable = dynamic_cast<TEditableMibObject*>(EditableList.GetMibObject(i));
        if (editable && editable->GetRule())
            editable->SetVariableName(QStringLiteral("v-") + editable->GetSpec()->ComponentName);
    }
}

void TPendingChangeWriter::CheckRules()
{
    if (Rules)
        Rules->CheckAllRules();
}

void TPendingChangeWriter::WritePendingChanges()
{
    for (int i = 0; i < PendingList.GetCount(); ++i)
        WriteList.Add(&PendingList.GetItem(i));
    auto command = std::make_unique<TRpsPendingChangeCommand>(WriteList);
    const int download = ++FDownload;
    const std::weak_ptr<int> life = FLife.Watch();
    auto current = [this, life, download] { return !life.expired() && Writing && download == FDownload; };
    command->SetOnSuccess([this, current](TCommandHandle) {
        if (current())
            WriteSucceeded();
    });
    command->SetOnFailure([this, current, leftLocked = command->LeftLocked](TCommandHandle, const QString& reason) {
        if (current())
            WriteFailed(reason, *leftLocked);
    });
    command->SetOnStarted([this, current](TCommandHandle) {
        if (current())
            WriteStarted = true;
    });
    command->OnLockTaken = [this, current] {
        if (current()) {
            FLockTaken = true;
            RecordDownload();
        }
    };
    command->OnUpdateAsked = [this, current] {
        if (current()) {
            FUpdateAsked = true;
            RecordDownload();
        }
    };
    Written = command->Written;
    FLockTaken = false;
    FUpdateAsked = false;
    RecordDownload();
    // Before the command is queued: a refusal may reach the events at once.
    Writing = true;
    CommandHandle = Rps.AddCommand(std::move(command));
    Rps.NotifyValuesChanged();
}

void TPendingChangeWriter::WriteSucceeded()
{
    const std::shared_ptr<TWrittenValues> written = Written;
    for (int i = 0; i < WriteList.Count(); ++i) {
        if (auto* editable = dynamic_cast<TEditableMibObject*>(WriteList.GetMibObject(i)))
            CommitWritten(Rps, *editable, written.get());
    }
    ClearWrite();
    if (RulesBeforeNotify) {
        CheckRules();
        Rps.NotifyValuesChanged();
    } else {
        Rps.NotifyValuesChanged();
        CheckRules();
    }
}

void TPendingChangeWriter::WriteFailed(const QString& reason, bool leftLocked)
{
    // The link went while this system held the device's lock: the next session ends it without an
    // update, or every later download finds the device locked. Until then the record stays, so
    // that a run ended meanwhile still knows the lock for its own.
    if (leftLocked && !Rps.UsesTransactionSession() && !FReleasingLock)
        QueueLockRelease();
    for (int i = 0; i < WriteList.Count(); ++i) {
        if (auto* editable = dynamic_cast<TEditableMibObject*>(WriteList.GetMibObject(i)))
            editable->ChangeFailed(reason);
    }
    ClearWrite();
    Rps.NotifyValuesChanged();
}

void TPendingChangeWriter::ClearWrite()
{
    if (Writing)
        DownloadEnded();
    WriteList.Clear();
    Written.reset();
    Writing = false;
    WriteStarted = false;
    FLockTaken = false;
    FUpdateAsked = false;
}

void TPendingChangeWriter::CancelWrite()
{
    if (!Writing || WriteStarted)
        return;
    Rps.CancelCommand(CommandHandle);
    ClearWrite();
}

void TPendingChangeWriter::PollingDisabled()
{
    if (Writing && !WriteStarted)
        Rps.CancelCommand(CommandHandle);
    ClearWrite();
}

void TPendingChangeWriter::DestroyMibObjects()
{
    if (Destroying)
        return;
    DetachRules();
    ClearObjectLists();
    Rules.reset();
}

void TPendingChangeWriter::ForgetMibObject(TMibObject& obj)
{
    for (TMibObjectList* list : {&EditableList, &WriteList}) {
        int index = 0;
        while (list->FindMibObject(obj, index) && list->GetMibObject(index) == &obj && !list->Release(&obj)) {
        }
    }
    if (Rules)
        Rules->ForgetMibObject(obj);
}

void TPendingChangeWriter::DetachRules()
{
    // The single rules belong to the container; an object's compound rule goes with them, as it
    // would name freed rules.
    for (int i = 0; i < EditableList.Count(); ++i)
        EditableList.GetMibObject(i)->DropRules();
}

void TPendingChangeWriter::ClearObjectLists()
{
    WriteList.Clear();
    EditableList.Clear();
}

}  // namespace ovd
