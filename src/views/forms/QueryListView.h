#pragma once
// The owner-data list of a log or list tab: a table view over a query's model. A click on a
// column header sorts by that column (Shift adds a key, Ctrl removes one), the header shows the
// sort arrows with their key numbers, and the selection is the one the query copies.

#include <QTableView>

namespace ovd {

class TDataQuery;

class TQueryListView : public QTableView {
    Q_OBJECT
public:
    TQueryListView(TDataQuery& query, QWidget* parent = nullptr);

    // Column widths from the catalogue, for the views that keep no saved widths.
    void SetDefaultColumnWidths();
    // Arrow of a sort image: 1 to 11 ascending, 12 to 22 descending; with its key number for
    // the numbered ones (2 to 10 and 13 to 21: keys 1 to 9; 11 and 22: every later key).
    static QPixmap SortImage(int image);

private:
    void HeaderClicked(int section);

    TDataQuery& FQuery;
};

}  // namespace ovd
