#include "views/forms/ColumnWidthInSight.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace ovd {

int ColumnWidthInSight(const QTableView& list, int section)
{
    const int width = list.horizontalHeader()->sectionSizeHint(section);
    const QAbstractItemModel* model = list.model();
    if (!model)
        return width;
    const QHeaderView& rows = *list.verticalHeader();
    const int height = list.viewport()->height();
    const int top = std::max(0, rows.visualIndexAt(0));
    int bottom = rows.visualIndexAt(height);
    // No row at the bottom edge: fewer rows than fill the viewport, or a hidden list.
    if (!list.isVisible() || bottom < 0)
        bottom = std::min(model->rowCount(list.rootIndex()) - 1, top + height / std::max(1, rows.minimumSectionSize()));
    int hint = 0;
    for (int at = top; at <= bottom; ++at) {
        const int row = rows.logicalIndex(at);
        if (!rows.isSectionHidden(row))
            hint = std::max(hint, list.sizeHintForIndex(model->index(row, section, list.rootIndex())).width());
    }
    // The grid line takes a pixel, as the view counts it.
    if (list.showGrid())
        ++hint;
    return std::max(width, hint);
}

}  // namespace ovd
