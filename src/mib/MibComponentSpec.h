#pragma once
// The components of a device's MIB tree: branches (groups), items and tables.

#include "mib/MibTypes.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace ovd {

class TMibObjectSpec;
class TWriter;

// An instance's name and the item (or column) it is of: what a MIB object is made from and found by.
// A shared key (an item's one instance, a column's cell) serves the instances of every device and
// has a number, by which an object refers to it in a few bits of its word; a cell past the names
// its column shares owns its key.
struct TMibInstanceKey {
    // The largest number a shared key takes (numbers are reused once a key goes).
    static constexpr int kNumberBits = 26;

    TMibInstanceKey() = default;
    TMibInstanceKey(QString name, TMibObjectSpec* spec, bool cell, bool owned)
        : Name(std::move(name)), Spec(spec), Cell(cell), Owned(owned)
    {
    }
    // Gives back its number.
    ~TMibInstanceKey();
    TMibInstanceKey(const TMibInstanceKey&) = delete;
    TMibInstanceKey& operator=(const TMibInstanceKey&) = delete;

    // Numbers a key that every device shares, once its name and item are set.
    void Share();
    // The shared key of that number; null for 0.
    static const TMibInstanceKey* OfNumber(std::uint32_t number);

    QString Name;
    // Null for a branch's name.
    TMibObjectSpec* Spec = nullptr;
    // 0 until shared.
    std::uint32_t Number = 0;
    // A table cell's (not an item's one instance).
    bool Cell = false;
    // An object's own, freed with it.
    bool Owned = false;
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
    // has shared as many names as it keeps, whose cells then name themselves. A log record's
    // cells never take one (TMibObject::TRecordCell).
    const QString* SharedCellInstanceName(const QList<int>& indices) const;
    const TMibInstanceKey* SharedCellInstanceKey(const QList<int>& indices) const;
    // The shared name of a row the table declares (ShareRowCellNames); none for other cells.
    const TMibInstanceKey* DeclaredRowInstanceKey(const QList<int>& indices) const;
    // Makes the shared names of a one-index column's rows 1 to rows at once, in one block, when the
    // interface is loaded: every device's cells of the column are named by them.
    void ShareRowCellNames(int rows) const;
    // How many names of cells past the declared rows the component keeps.
    std::size_t SharedCellNameCount() const;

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
