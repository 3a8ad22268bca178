#pragma once
// How wide a list's column must be for its header and for the rows in sight.

class QTableView;

namespace ovd {

// A hidden list's rows in sight are those its viewport would show from the top. The view's own
// measure of a column takes every row of a hidden list, whatever its header's precision: a list
// may hold a million rows, and a page's values may have to be read from the database to be
// measured.
int ColumnWidthInSight(const QTableView& list, int section);

}  // namespace ovd
