#pragma once
// One loaded interface file of a device model and interface version: its types, its MIB tree of
// branches, items and tables, the table columns, the configuration components and the rule
// specifications; TMibSpec makes MIB objects and table cells from it.

#include "core/Exception.h"
#include "core/MonitorType.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/RuleSpec.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace ovd {

// A name that the specification holds no item or column of.
class EMibSpecError : public Exception {
public:
    using Exception::Exception;
};

// Releases an item's counted reference, deletes a branch.
struct TMibComponentReleaser {
    void operator()(TMibComponentSpec* component) const;
};

using TMibComponentRef = std::unique_ptr<TMibComponentSpec, TMibComponentReleaser>;

class TIMibSpec {
public:
    TIMibSpec();
    virtual ~TIMibSpec();
    TIMibSpec(const TIMibSpec&) = delete;
    TIMibSpec& operator=(const TIMibSpec&) = delete;

    // The collections keep their entries sorted by name, ignoring case.
    TMibType* AddType(std::unique_ptr<TMibType> type);
    TMibComponentSpec* AddComponent(TMibComponentRef component);
    TMibComponentSpec* AddComponent(std::unique_ptr<TMibBranchSpec> branch);
    template <class T>
    T* AddComponent(TMibSpecRef<T> item)
    {
        T* raw = item.get();
        AddComponent(TMibComponentRef(item.release()));
        return raw;
    }
    TMibTableColumnSpec* AddColumn(TMibSpecRef<TMibTableColumnSpec> column);
    // The component must be one of Components.
    void AddConfigurationComponent(TMibComponentSpec* component);
    // Gives an item or column of the specification another name, keeping its collection in name order.
    void RenameItem(TMibObjectSpec& item, const QString& name);
    // An empty entry is kept as such.
    void AddRuleSpec(std::unique_ptr<TRuleSpec> spec);

    TMibType* FindMibType(const QString& name) const;
    TMibComponentSpec* FindMibComponent(const QString& name) const;
    TMibTableColumnSpec* FindMibTableColumn(const QString& name) const;
    bool HasMibComponent(const QString& name) const { return FindMibComponent(name) != nullptr; }
    bool HasMibTableColumn(const QString& name) const { return FindMibTableColumn(name) != nullptr; }
    // The item or column named; EMibSpecError when there is none (a branch is no item).
    TMibObjectSpec& GetItemSpec(const QString& name) const;
    TMibTableColumnSpec& GetColumnSpec(const QString& name) const;
    // The first component in name order whose object id is exactly objectId.
    TMibComponentSpec* FindMibComponentByObjectId(const QString& objectId) const;

    int GetMibTypeCount() const { return static_cast<int>(FTypes.size()); }
    TMibType* GetMibType(int index) const { return FTypes.at(static_cast<size_t>(index)).get(); }
    int GetMibComponentCount() const { return static_cast<int>(FComponents.size()); }
    TMibComponentSpec* GetMibComponent(int index) const { return FComponents.at(static_cast<size_t>(index)).get(); }
    int GetConfigurationComponentCount() const { return static_cast<int>(FConfigurationComponents.size()); }
    TMibComponentSpec* GetConfigurationComponent(int index) const { return FConfigurationComponents.at(static_cast<size_t>(index)); }
    std::vector<TMibComponentSpec*>& ConfigurationComponents() { return FConfigurationComponents; }
    int GetMibTableColumnCount() const { return static_cast<int>(FColumns.size()); }
    TMibTableColumnSpec* GetMibTableColumn(int index) const { return FColumns.at(static_cast<size_t>(index)).get(); }
    int GetRuleSpecCount() const { return static_cast<int>(FRuleSpecs.size()); }
    TRuleSpec* GetRuleSpec(int index) const { return FRuleSpecs.at(static_cast<size_t>(index)).get(); }

    // Gives the items that share one data item their places in it: the item layout pass over the
    // components, then over the columns.
    void ComputeItemLayouts();
    // The layout pass over one collection, in collection order.
    static void ComputeItemLayout(const std::vector<TMibObjectSpec*>& collection);
    // Names once, when the interface is loaded, what every device's objects of it are named by:
    // each item's one instance and the cells of the tables of a few rows (a log's numbered
    // records name themselves as they come).
    void ShareInstanceKeys() const;

    // The file's name without directory.
    QString FileName;
    int SubtypeCounter = 0;
    int MajorVersion = 0;
    int MinorVersion = 0;
    TMonitorType MonitorType = TMonitorType::Fyrna;

private:
    std::vector<std::unique_ptr<TMibType>> FTypes;
    std::vector<TMibComponentRef> FComponents;
    // Not owned: each is also one of FComponents.
    std::vector<TMibComponentSpec*> FConfigurationComponents;
    std::vector<TMibSpecRef<TMibTableColumnSpec>> FColumns;
    std::vector<std::unique_ptr<TRuleSpec>> FRuleSpecs;
};

class TMibSpec : public TIMibSpec {
public:
    // The item named must exist (EMibSpecError otherwise); the caller owns the new object.
    std::unique_ptr<TMibObject> CreateMibObject(const QString& name) const;
    std::unique_ptr<TMibObject> CreateMibObjectOfClass(const QString& name, const TMibObjectClass& mibObjectClass) const;
    // The column named must exist (EMibSpecError otherwise).
    std::unique_ptr<TMibObject> CreateTableCell(const QString& name, const QList<int>& indices) const;
    std::unique_ptr<TMibObject> CreateTableCellOfClass(const QString& name, const TMibObjectClass& mibObjectClass,
                                                       const QList<int>& indices) const;
    // A cell of a log record read from a device (see TMibObject::TRecordCell).
    std::unique_ptr<TMibObject> CreateRecordCell(const QString& name, const QList<int>& indices) const;
    bool ComponentExists(const QString& name) const { return HasMibComponent(name); }
    bool TableColumnExists(const QString& name) const { return HasMibTableColumn(name); }
};

}  // namespace ovd
