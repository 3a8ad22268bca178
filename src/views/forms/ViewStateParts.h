#pragma once
// The pieces of the list views' saved states in their stream form: column widths by list
// position, the sort keys as a list of (text, integer) pairs, and the widths taken from or
// given to a list view.

#include "core/IntList.h"

#include <span>

class QTableView;

namespace ovd {

class TReader;
class TWriter;

void ReadColumnWidths(TReader& reader, std::span<int> widths);
void WriteColumnWidths(TWriter& writer, std::span<const int> widths);
// Between list-begin and list-end markers.
void ReadSortSpec(TReader& reader, TIntStringList& spec);
void WriteSortSpec(TWriter& writer, const TIntStringList& spec);
void CopySortSpec(const TIntStringList& from, TIntStringList& to);

// The catalogue's widths of a query kind's columns by list position; 0 where it has none.
void DefaultColumnWidths(int queryKind, std::span<int> widths);
// The widths of the columns the view shows; a position beyond them keeps its value.
void TakeColumnWidths(const QTableView& view, std::span<int> widths);
void ApplyColumnWidths(QTableView& view, std::span<const int> widths);

}  // namespace ovd
