#pragma once
// The check that brings the Rps and Pontals tables into line with the RPS list, in one transaction on
// the synchronous executor, at start-up and after a database reset: rows of devices that are gone
// or changed kind are deleted, missing devices are added as their kind, every row takes its
// device's name and location, every device takes the note stored for it, and each Pontal's channel
// rows follow its channel list.
//
// Deleting is refused unless this run's RPS list and node tree both loaded cleanly: a list emptied
// or thinned by a file that did not read would otherwise take the rows, and every log row with them.

#include "db/DBQueueItem.h"

#include <set>

namespace ovd {

class TRps;

// What the Pontal model does inside the check: brings one Pontal's channel rows in line with its
// channel list on the check's statement. The Pontal model registers it; without it no channel row
// is touched.
class IPontalChannelSync {
public:
    virtual ~IPontalChannelSync() = default;
    virtual void SyncPontalChannelsToDatabase(TRps& pontal, TIBSQL& sql) = 0;
};
// Not owned; returns the previous one. Null unregisters.
IPontalChannelSync* SetPontalChannelSync(IPontalChannelSync* sync);

class TCheckRpsListQI : public TDBQIWriter {
public:
    explicit TCheckRpsListQI(bool mayDelete) : MayDelete(mayDelete) {}
    // Whether rows of devices missing from the list may be deleted.
    const bool MayDelete;

protected:
    void DoQuery(TIBSQL& sql) override;

private:
    void Check(TIBSQL& sql);
};

}  // namespace ovd
