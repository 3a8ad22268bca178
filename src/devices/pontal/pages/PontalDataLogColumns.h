#pragma once
// The columns of a Pontal data-log page without the list: how a header click changes their sort,
// the header image each one shows, and the Date and Time columns' widths and sort handed to and
// taken from the device data-log view's saved state, so that both views keep them alike.

#include <QString>
#include <Qt>
#include <functional>
#include <vector>

class QTableView;

namespace ovd {

class TDataLogFormState;
class TPontalDataLogFormState;
struct TColumnDef;

enum class TSortClick {
    // Every other column leaves the sort; this one comes first.
    Only,
    // Shift: this column becomes the last sort column.
    Append,
    // Ctrl: this column leaves the sort.
    Remove,
};
TSortClick SortClickOf(Qt::KeyboardModifiers modifiers);

// columns: the list's, in list order. A sorted column's direction toggles; an unsorted one's
// becomes ascending.
void ClickColumnSort(const std::vector<TColumnDef*>& columns, TColumnDef& clicked, TSortClick click);
// The header image of each column (-1 for none), from the columns' sort positions and directions.
std::vector<int> SortHeaderImages(const std::vector<TColumnDef*>& columns);

// The layout's Date and Time widths become the old state's under their captions; a single sort
// key of the old state follows the Date or Time column when that one sorts first here.
// firstSortKey: the key of the layout's first sort column, empty without one.
void GiveDateAndTimeToDataLogState(const TPontalDataLogFormState& layout, const QString& firstSortKey,
                                   TDataLogFormState& old);
// The old state's Date and Time widths become the layout's; its single sort key on Date or Time
// makes that column the only sort column.
void TakeDateAndTimeFromDataLogState(TPontalDataLogFormState& layout, const TDataLogFormState& old);
// The Date column's state as a new layout has it: first sort column, ascending.
void MakeFirstAscending(TPontalDataLogFormState& layout, const QString& key);

// From now on, once an event loop pass after rows arrive or change, each column of the list
// widens to its header and to the rows in sight, and its state takes the width: a new column's
// width is where it starts, not where its texts are cut. A column is never narrowed, and one the
// user dragged keeps the user's width. columns: the list's, in list order.
void FitColumnsToRows(QTableView& list, std::function<std::vector<TColumnDef*>()> columns);
// The width a column of the list needs for its header and for the rows in sight.
int ColumnContentWidth(const QTableView& list, int section);

}  // namespace ovd
