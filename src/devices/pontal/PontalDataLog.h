#pragma once
// The Pontal's data log: the manager keeps the database's channel rows and value-table columns in
// step with the logged channels (at once, or, for removals, at the end of an edit of the map
// layout), and the element samples a member's logged channel values into one row of the table.

#include "db/PontalChannelQI.h"
#include "devices/pontal/PontalChannelLog.h"
#include "devices/pontal/PontalElement.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace ovd {

class IChannel;
class TIBSQL;
class IPontalChannelSource;
class TPontalChannel;

class TPontalDataLogManager : public IPontalChannelLog {
public:
    explicit TPontalDataLogManager(TPontalParts& pontal) : Pontal(pontal) {}
    TPontalDataLogManager(const TPontalDataLogManager&) = delete;
    TPontalDataLogManager& operator=(const TPontalDataLogManager&) = delete;

    void ChannelLogged(TPontalChannel& channel) override;
    void ChannelUnlogged(TPontalChannel& channel) override;
    void UpdateChannel(TPontalChannel& channel) override;
    void UpdateChannelStatus(TPontalChannel& channel) override;

    // The map layout enters edit mode: the logged channels as they are now.
    void BeginEdit();
    // The edit was saved (removals applied, the channels of deleted devices dropped) or discarded
    // (the columns made during the edit dropped, the statuses restored).
    void EndEdit(bool commit, const QStringList& deletedRpsIds);
    // The start-up check, on the check's statement and transaction: the logged channels and the
    // database's rows brought in line both ways.
    void CheckChannelTable(TIBSQL& sql);

    // Each sorted by field name.
    const std::vector<TPontalChannelCompleteRecord>& GetSnapshot() const { return Snapshot; }
    const std::vector<TPontalChannelCompleteRecord>& GetAddedInEdit() const { return AddedInEdit; }
    const std::vector<TPontalChannelCompleteRecord>& GetRemovedInEdit() const { return RemovedInEdit; }

    TPontalParts& Pontal;

private:
    TPontalChannelCompleteRecord RecordOf(const TPontalChannel& channel) const;

    std::vector<TPontalChannelCompleteRecord> Snapshot;
    std::vector<TPontalChannelCompleteRecord> AddedInEdit;
    std::vector<TPontalChannelCompleteRecord> RemovedInEdit;
};

// The state code a Hesta, Eskel or Kemba input or analogue state is logged as.
int MapStateCode(int value);

class TPontalDatalogElement : public TPontalElement {
public:
    using TPontalElement::TPontalElement;
    // One row of the member's logged, enabled and available channel values; none without any.
    virtual void LogMemberValues(IPontalChannelSource& member);
};

// The main window re-reads the channel columns of its open Pontal data-log views; the shell
// registers it.
void SetPontalDataLogViewsRefresher(std::function<void()> refresher);
void RefreshPontalDataLogViews();

}  // namespace ovd
