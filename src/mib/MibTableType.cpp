/*
 * Turns a table's column names into pointers to column specifications, then orders and captions
 * them. ResolveColumns must come first, since sorting and captioning work on Columns, which it
 * fills. Captioning treats the first column as the table's index, so a sort that moves that column
 * has to come before it.
 */
#include "mib/MibTableType.h"

#include "core/FilerError.h"
#include "core/Format.h"
#include "mib/DisplayName.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObjectSpec.h"

#include <algorithm>

namespace ovd {

namespace {

QString WithoutPrefix(const QString& name)
{
    return name.mid(name.indexOf(QLatin1Char('-')) + 1);
}

}  // namespace

QString TMibTableType::GetColumnName(int index) const
{
    return GetColumn(index)->ComponentName;
}

// Columns keep the order of the names. A missing name raises before ColumnNames is cleared, so the
// names are still there afterwards.
void TMibTableType::ResolveColumns(const TMibColumnLookup& columns)
{
    for (const QString& name : ColumnNames) {
        TMibTableColumnSpec* column = columns(name);
        if (!column)
            throw EFilerError(Format("Table type %s names the missing column %s", {Name, name}));
        Columns.push_back(column);
    }
    ColumnNames.clear();
}

// A negative result puts a first; columns that compare as equal keep their order.
void TMibTableType::SortColumns(const std::function<int(const TMibTableColumnSpec*, const TMibTableColumnSpec*)>& compare)
{
    std::stable_sort(Columns.begin(), Columns.end(),
                     [&](const TMibTableColumnSpec* a, const TMibTableColumnSpec* b) { return compare(a, b) < 0; });
}

void TMibTableType::AssignColumnCaptions()
{
    if (Columns.empty())
        return;
    // Names, without their prefixes, of the caption-less columns from index 1 on.
    std::vector<std::pair<TMibTableColumnSpec*, QString>> uncaptioned;
    for (size_t i = 1; i < Columns.size(); ++i)
        if (!Columns[i]->HasCaption)
            uncaptioned.emplace_back(Columns[i], WithoutPrefix(Columns[i]->ComponentName));
    if (!uncaptioned.empty()) {
        // The words every caption-less name shares are cut off at the last "-" inside them.
        const QString& first = uncaptioned.front().second;
        qsizetype common = first.size();
        for (size_t k = 1; k < uncaptioned.size(); ++k) {
            const QString& other = uncaptioned[k].second;
            qsizetype n = 0;
            while (n < common && n < other.size() && other[n] == first[n])
                ++n;
            common = n;
        }
        // Cutting after a "-" keeps words whole. "x-Alarm-High" and "x-Alarm-Hold" lose "x-" and
        // then share "Alarm-H", 7 characters; the last "-" in it is at 5, so cut is 6 and the
        // captions come from "High" and "Hold". A single name shares all of itself and keeps its
        // last word.
        const qsizetype cut = first.left(common).lastIndexOf(QLatin1Char('-')) + 1;
        for (auto& [column, name] : uncaptioned)
            column->SetCaption(MakeDisplayName(name.mid(cut), cut == 0));
    }
    // The index column is captioned last and regardless of HasCaption.
    TMibTableColumnSpec* index = Columns.front();
    if (const auto* enumeration = index->GetEnumeratedType())
        index->SetCaption(MakeDisplayName(enumeration->Name, false));
    else
        index->SetCaption(QStringLiteral("Num"));
}

}  // namespace ovd
