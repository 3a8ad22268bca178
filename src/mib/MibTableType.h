#pragma once
// The type of a table item: its column names, resolved into the column specifications.

#include "mib/MibTypes.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace ovd {

class TMibTableColumnSpec;

// Finds a column specification of the specification by name; none when absent.
using TMibColumnLookup = std::function<TMibTableColumnSpec*(const QString& name)>;

class TMibTableType : public TMibType {
public:
    explicit TMibTableType(const QString& name) : TMibType(name) {}

    void AddColumnName(const QString& name) { ColumnNames.append(name); }
    int GetColumnCount() const { return static_cast<int>(Columns.size()); }
    TMibTableColumnSpec* GetColumn(int index) const { return Columns.at(static_cast<size_t>(index)); }
    QString GetColumnName(int index) const;
    // Every named column must exist (EFilerError otherwise); ColumnNames is emptied.
    void ResolveColumns(const TMibColumnLookup& columns);
    void SortColumns(const std::function<int(const TMibTableColumnSpec*, const TMibTableColumnSpec*)>& compare);
    // Captions for the columns that have none: the part of their names they do not share.
    void AssignColumnCaptions();
    std::unique_ptr<TMibType> Clone() const override { return nullptr; }
    // The column names are those of Columns once resolved.
    void Write(TWriter& writer) const override;

    // Emptied once resolved.
    QStringList ColumnNames;
    // Not owned: the specification's column collection owns them.
    std::vector<TMibTableColumnSpec*> Columns;
    int IndexColumnCount = 0;
    int RowCount = 0;
};

}  // namespace ovd
