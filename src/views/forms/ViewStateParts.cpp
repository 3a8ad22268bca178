/*
 * Moves column widths and sort keys between streams, views and plain containers for the list
 * views' saved states. Widths are stored as bare integers, so reader and writer must use spans of
 * equal size; sort keys stand between list markers and may be of any number.
 */
#include "views/forms/ViewStateParts.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "views/ColumnCatalogue.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <algorithm>

namespace ovd {

void ReadColumnWidths(TReader& reader, std::span<int> widths)
{
    for (int& width : widths)
        width = reader.ReadInteger();
}

void WriteColumnWidths(TWriter& writer, std::span<const int> widths)
{
    for (int width : widths)
        writer.WriteInteger(width);
}

// Appends to spec without clearing it, so pass an empty one to get just the stored keys.
void ReadSortSpec(TReader& reader, TIntStringList& spec)
{
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // Read in a statement of its own, because C++ does not fix the order in which two reads in
        // one argument list would run.
        const QString text = reader.ReadString();
        spec.AddInteger(text, reader.ReadInteger());
    }
    reader.ReadListEnd();
}

void WriteSortSpec(TWriter& writer, const TIntStringList& spec)
{
    writer.WriteListBegin();
    for (int i = 0; i < spec.Count(); ++i) {
        writer.WriteString(spec.GetString(i));
        writer.WriteInteger(spec.GetInteger(i));
    }
    writer.WriteListEnd();
}

// The target is emptied first, so from and to must be different objects.
void CopySortSpec(const TIntStringList& from, TIntStringList& to)
{
    to.Clear();
    for (int i = 0; i < from.Count(); ++i)
        to.AddInteger(from.GetString(i), from.GetInteger(i));
}

void DefaultColumnWidths(int queryKind, std::span<int> widths)
{
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
        const TColumnInfo* info = FindColumnInfo(LayoutColumnId(queryKind, i));
        widths[static_cast<std::size_t>(i)] = info ? info->Width : 0;
    }
}

void TakeColumnWidths(const QTableView& view, std::span<int> widths)
{
    // A view without a model counts as having no columns, and nothing is copied.
    const int columns = view.model() ? view.model()->columnCount() : 0;
    for (int i = 0; i < std::min(columns, static_cast<int>(widths.size())); ++i)
        widths[static_cast<std::size_t>(i)] = view.columnWidth(i);
}

void ApplyColumnWidths(QTableView& view, std::span<const int> widths)
{
    const int columns = view.model() ? view.model()->columnCount() : 0;
    for (int i = 0; i < std::min(columns, static_cast<int>(widths.size())); ++i)
        view.setColumnWidth(i, widths[static_cast<std::size_t>(i)]);
}

}  // namespace ovd
