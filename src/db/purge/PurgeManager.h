#pragma once
// The purge manager runs every purge: it queues the purge and sweep items on the background writer
// behind one another, then an end marker whose return brings it back to idle. It records when and
// by whom purges ran and how long they took, deletes a device's data when the browser removes the
// device, and tells the open Data Logging dialog of every change of its state. Main thread only.

#include "core/DateTime.h"
#include "db/purge/PurgeDatabase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

enum TPurgeManagerState : std::uint8_t {
    pmsIdle = 0,
    pmsManualPurge = 1,  // also a purge of selected records
    pmsAutomaticPurge = 2,
    pmsDeleting = 3,     // an RPS's or a Pontal's data
};

// The open Data Logging dialog, as the manager sees it.
class IPurgeForm {
public:
    virtual ~IPurgeForm() = default;
    virtual void UpdatePurgeState() = 0;
};

using TPurgeClock = std::function<TDateTime()>;

class TPurgeManager {
public:
    // The facade's view and the wall clock unless a test gives its own.
    explicit TPurgeManager(IPurgeDatabase* database = nullptr, TPurgeClock clock = {});
    TPurgeManager(const TPurgeManager&) = delete;
    TPurgeManager& operator=(const TPurgeManager&) = delete;
    ~TPurgeManager();

    TPurgeManagerState State() const { return FState; }
    int PendingDeletions() const { return FPendingDeletions; }
    TDateTime StartTime() const { return FStartTime; }
    IPurgeDatabase& Database() const;
    TDateTime Now() const { return FClock(); }

    // Set by the automatic purger while it waits; called once when the manual purge ends.
    std::function<void()> OnManualPurgeEnded;

    void StartManualPurge();
    void StartAutomaticPurge();
    // Rows the user selected in a log view; the data-log and event-log rows go in batches of 500.
    void PurgeSelectedPontalData(std::unique_ptr<TPontalRPurgeData> purgeData);
    void PurgeSelectedDataLogRecords(const std::vector<TSelectedLogRecord>& records);
    void PurgeSelectedEventLogRecords(const std::vector<int>& eventIds);
    void DeleteRpsData(int rpsId);
    void DeletePontalData(int pontalId);
    // The dialog registers itself, and null when it closes.
    void SetPurgeForm(IPurgeForm* form) { FForm = form; }
    IPurgeForm* PurgeForm() const { return FForm; }

    // Where the end marker's callbacks lead.
    void PurgeEnded();

private:
    void SetState(TPurgeManagerState state);
    void StartManual();
    void QueueEndMarker();
    void QueueDataLogSweeps();
    void QueueEventLogSweeps();
    void QueueAllSweeps();
    void DeleteDevice(const std::function<void(IPurgeDatabase&)>& deletion);

    IPurgeDatabase* FDatabase;
    TPurgeClock FClock;
    TPurgeManagerState FState = pmsIdle;
    IPurgeForm* FForm = nullptr;
    TDateTime FStartTime = 0;
    int FPendingDeletions = 0;
    // The end marker's callbacks reach only the manager that queued it.
    std::shared_ptr<TPurgeManager*> FSelf;
};

// The program's manager, made on first use; the node tree reads its state from then on.
TPurgeManager& GetPurgeManager();
bool PurgeManagerExists();
// Frees the program's automatic purger first.
void FreePurgeManager();

}  // namespace ovd
