#pragma once
// The Gelvo family's alarm element and its two logs, as far as they are built yet.

#include "devices/ryndo/gelvo/GelvoAlarmElement.h"
#include "devices/ryndo/common/RyndoLogElement.h"

namespace ovd {

class TGelvo;

// Bound from interface version 15. The device numbers its log anew when it restarts: the time of
// the last stored record tells a restart since.
class TGelvoEventlog : public TRyndoEventlog {
public:
    explicit TGelvoEventlog(TGelvo& rps);

    void DestroyMibObjects() override;
    void LogDatabaseChanged() override;
    int GetOutstandingCount() const override;
    void ProcessEntry(const TRyndoLogEntry& entry) override;
    // True when the device restarted after the last stored record: its stored record numbers are
    // cleared and the upload starts again from the earliest record.
    bool CheckLogReset();
    TDateTime GetEntryTime(const TRyndoLogEntry& entry) const;
    // The name of the event id in the interface; empty for none.
    QString GetEventName(int eventId) const;

    TDateTime FLastTime = 0;

protected:
    bool LogSupported() const override;
    TIndexNames IndexNames() const override;
    QStringList Columns() const override;
    bool ChecksDevice() const override { return false; }
    void BeforeUpload() override { CheckLogReset(); }
    bool EntryMayBeStored() override { return !CheckLogReset(); }
    void EntryStored(const TRyndoLogEntry& entry) override { FLastTime = GetEntryTime(entry); }

    TGelvo& Gelvo;
};

// Local rows only.
class TGelvoDatalog : public TRyndoLogElement {
public:
    explicit TGelvoDatalog(TGelvo& rps);
    void LogLocalValues() override;

    TGelvo& Gelvo;
};

}  // namespace ovd
