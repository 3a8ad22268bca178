#pragma once
// Drives real-time outputs of a device: log-in where the device asks for it, the outputs' present
// state read, pairs that may not be driven now reported rejected, the requested values written
// (outside any configuration-database lock), the outputs read once a second until the device
// shows them set (nine reads at most), a confirmation read (three at most), every pair reported
// once as set or rejected, log-out.

#include "comms/base/CommTimer.h"
#include "polling/CommandStep.h"
#include "devices/framework/OvdCommand.h"
#include "polling/Trace.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TEditableRealTimeObject;
class TRpsPendingChangeRTCommand;

using TRpsPendingChangeRTCommandState = TCommandStep<TRpsPendingChangeRTCommand>;
using TRealTimePairs = QList<TEditableRealTimeObject*>;

class TRpsPendingChangeRTCommand : public TOvdCommand {
public:
    using TItemEvent = std::function<void(TCommandHandle handle, TEditableRealTimeObject& item)>;

    // The pairs are not owned; timers come from the factory (the program's timers when none).
    explicit TRpsPendingChangeRTCommand(const TRealTimePairs& items, TCommTimerFactory timers = nullptr);
    ~TRpsPendingChangeRTCommand() override;

    void Execute() override;
    void Cancel() override;
    void SessionError(const QString& errorText) override;
    void ItemRejected(TEditableRealTimeObject& item);
    void ItemSet(TEditableRealTimeObject& item);
    std::unique_ptr<ICommTimer> NewTimer() const;

    // Makes the new step current and runs its entry; the old one goes afterwards.
    template <class TNext>
    void ChangeState()
    {
        FSteps.Change<TNext>(State, *this, Trace);
    }

    const TTrace Trace{QStringLiteral("Rps Pending Change RT Command")};
    std::unique_ptr<TRpsPendingChangeRTCommandState> State;
    TRealTimePairs Items;
    // Set by the device, waiting for confirmation.
    TRealTimePairs ProcessItems;
    TItemEvent OnItemRejected;
    TItemEvent OnItemSet;
    const TCommTimerFactory Timers;

private:
    TStepChanges<TRpsPendingChangeRTCommandState> FSteps;
};

class TRTLogin : public TLoginCommandStep<TRpsPendingChangeRTCommand> {
public:
    using TLoginCommandStep::TLoginCommandStep;
    const char* Name() const override { return "TRTLogin"; }
    void Enter() override;
};

// The base of the steps that read or write an object list of their own.
class TRTObjectsStep : public TRpsPendingChangeRTCommandState {
public:
    explicit TRTObjectsStep(TRpsPendingChangeRTCommand& command);
    ~TRTObjectsStep() override;

protected:
    std::unique_ptr<TMibObjectList> Objects;
};

class TUploadOldRTValues : public TRTObjectsStep {
public:
    using TRTObjectsStep::TRTObjectsStep;
    const char* Name() const override { return "TUploadOldRTValues"; }
    void Enter() override;
    void ResponseOK() override;
};

class TDownloadPendingRTValues : public TRTObjectsStep {
public:
    using TRTObjectsStep::TRTObjectsStep;
    const char* Name() const override { return "TDownloadPendingRTValues"; }
    void Enter() override;
    void ResponseOK() override;
};

class TWaitUntilSet : public TRTObjectsStep {
public:
    explicit TWaitUntilSet(TRpsPendingChangeRTCommand& command);
    ~TWaitUntilSet() override;
    const char* Name() const override { return "TWaitUntilSet"; }
    void Enter() override;
    void ResponseOK() override;
    void Cancel() override;

    int ReadCount = 0;
    TRealTimePairs SetItems;

private:
    void Tick();
    void Finish();

    std::unique_ptr<ICommTimer> Timer;
};

class TUploadProcessItems : public TRTObjectsStep {
public:
    explicit TUploadProcessItems(TRpsPendingChangeRTCommand& command);
    ~TUploadProcessItems() override;
    const char* Name() const override { return "TUploadProcessItems"; }
    void Enter() override;
    void ResponseOK() override;
    void Cancel() override;

    int RetriesLeft = 2;

private:
    void Read();

    std::unique_ptr<ICommTimer> Timer;
};

class TRTLogout : public TLoginCommandStep<TRpsPendingChangeRTCommand> {
public:
    using TLoginCommandStep::TLoginCommandStep;
    const char* Name() const override { return "TRTLogout"; }
    void Enter() override;
};

}  // namespace ovd
