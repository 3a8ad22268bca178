#pragma once
// The components of a device's MIB tree: branches (groups), items and tables.

#include "mib/MibTypes.h"

#include <QList>
#include <QString>
#include <memory>
#include <mutex>

namespace ovd {

class TMibObjectSpec;
class TWriter;

// An instance's name and the item (or column) it is of: what a MIB object is made from and found by,
// shared by the instances of every device. Aligned to 32 bytes (its size), so that an object that
// points to its key keeps five marks of its own in the pointer's low bits.
struct alignas(32) TMibInstanceKey {
    QString Name;
    // Null for a branch's name.
    TMibObjectSpec* Spec = nullptr;
};

class TMibComponentSpec {
public:
    TMibComponentSpec(QString name, QString objectId);
    virtual ~TMibComponentSpec();
    TMibComponentSpec(const TMibComponentSpec&) = delete;
    TMibComponentSpec& operator=(const TMibComponentSpec&) = delete;

    void SetCaption(const QString& s);
    // The translated caption, or the caption made from the component's name.
    virtual QString GetDisplayName() const;
    virtual TMibComponentKind GetComponentKind() const = 0;
    // The object-stream form of interface files: the class name, then the fields.
    virtual void Write(TWriter& writer) const = 0;

    bool HasCaption = false;
    QString Caption;
    // Unique within a specification.
    QString ComponentName;
    QString ObjectId;
    // Depth below the first configuration component.
    int Depth = 0;

    // The name of the component's one instance (its object id and ".0"), made once and shared by
    // the instances of every device.
    const QString& ScalarInstanceName() const { return ScalarInstanceKey().Name; }
    const TMibInstanceKey& ScalarInstanceKey() const;
    // The name of the component's cell at indices (its object id and each index, dots between).
    QString CellInstanceName(const QList<int>& indices) const;
    // The same name, made once and shared by the cells of every device; none once the component
    // has shared as many names as it keeps (a log's cells numbered by record), whose cells then
    // name themselves.
    const QString* SharedCellInstanceName(const QList<int>& indices) const;
    const TMibInstanceKey* SharedCellInstanceKey(const QList<int>& indices) const;

private:
    struct TCellNames;

    mutable TMibInstanceKey FScalarInstanceKey;
    mutable std::once_flag FScalarInstanceKeyMade;
    mutable std::unique_ptr<TCellNames> FCellNames;
};

class TMibBranchSpec : public TMibComponentSpec {
public:
    using TMibComponentSpec::TMibComponentSpec;
    TMibComponentKind GetComponentKind() const override { return TMibComponentKind::ckBranch; }
    void Write(TWriter& writer) const override;
};

}  // namespace ovd
