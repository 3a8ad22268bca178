#pragma once
// The rows of the RPS list view: one per device, built from the RPS list in memory. Each row
// observes its device, so a status, alarm, property or value change moves or repaints that row
// alone, and a device that is destroyed takes its row with it.

#include "devices/framework/Rps.h"
#include "views/InMemoryQuery.h"

namespace ovd {

class TRpsQuery;

// A data age in days as "days:hh:mm:ss"; empty for -1 (no data yet).
QString FormatDataAge(double days);

class TRpsRec : public TDataRecord, public IRpsObserver {
public:
    TRpsRec(TRps* device, TRpsQuery& query);
    ~TRpsRec() override;

    // Null once the device has been destroyed.
    TRps* Device() const { return FDevice; }
    void UpdateAlarmCounts();

    QString GetFieldText(int column) const override;
    int GetFieldInteger(int column) const override;
    int GetSortOrdinal(int column) const override;
    double GetFieldFloat(int column) const override { (void)column; return 0; }
    int GetImageIndex(int column) const override { (void)column; return -1; }
    int GetNoteKey() const override;
    std::unique_ptr<TDataRecord> Clone() const override;

    // IRpsObserver
    void RpsMessage(TMessage& message) override;
    QString ObserverClassName() const override { return QStringLiteral("TRpsRec"); }

    int AcknowledgedCount = 0;
    int UnacknowledgedCount = 0;

private:
    void Observe(TRps* device);

    TRps* FDevice = nullptr;
    TRpsQuery& FQuery;
};

class TRpsQuery : public TInMemoryQuery {
public:
    explicit TRpsQuery(HWND form = kNoWindow);

    TNoteKind GetNoteKind() const override { return TNoteKind::Rps; }
    // The user's sort keys, then RpsID ascending to part equal rows.
    void BuildSortFields() override;

    void AddRps(TRps& device);
    void RecordChanged(const TRps& device);
    // Frees the row (a listed one or a selected copy) and shows the rest again.
    void RemoveRecord(TRpsRec& row);
};

}  // namespace ovd
