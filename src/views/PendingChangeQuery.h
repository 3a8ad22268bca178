#pragma once
// The rows of the pending-change view: one per edited device value not yet written, built from
// the global pending-change list in memory. Each row observes the value's device so that its
// state and texts follow the device.

#include "devices/framework/Rps.h"
#include "views/InMemoryQuery.h"

namespace ovd {

class TEditableMibObject;
class TPendingChangeQuery;

class TPendingChangeRec : public TDataRecord, public IRpsObserver {
public:
    TPendingChangeRec(TEditableMibObject& change, TPendingChangeQuery& query);
    ~TPendingChangeRec() override;

    TEditableMibObject& Change() const { return FChange; }
    // Null once the device has been destroyed.
    TRps* Device() const { return FDevice; }

    QString GetFieldText(int column) const override;
    int GetFieldInteger(int column) const override { (void)column; return 0; }
    int GetSortOrdinal(int column) const override { (void)column; return 0; }
    double GetFieldFloat(int column) const override;
    int GetImageIndex(int column) const override { (void)column; return -1; }
    std::unique_ptr<TDataRecord> Clone() const override;

    // IRpsObserver
    void RpsMessage(TMessage& message) override;
    QString ObserverClassName() const override { return QStringLiteral("TPendingChangeRec"); }

private:
    TEditableMibObject& FChange;
    TPendingChangeQuery& FQuery;
    TRps* FDevice = nullptr;
};

class TPendingChangeQuery : public TInMemoryQuery {
public:
    explicit TPendingChangeQuery(HWND form = kNoWindow);

    void AddChange(TEditableMibObject& change);
    void ChangeChanged(TEditableMibObject& change);
    void RemoveChange(TEditableMibObject& change);
    TPendingChangeRec* FindChange(const TEditableMibObject& change) const;
};

}  // namespace ovd
