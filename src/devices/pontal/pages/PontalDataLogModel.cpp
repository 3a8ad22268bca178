/*
 * Feeds the table from a row count set by the page, taking cell texts from the page and captions
 * and alignments from the column states. No text is stored here, so a new order or new values show
 * only once Repaint announces them. FImages runs parallel to FColumns, one sort image number per
 * column.
 */
#include "devices/pontal/pages/PontalDataLogModel.h"

#include "devices/pontal/pages/PontalDataLogFrm.h"
#include "views/PontalDisplayRecord.h"
#include "views/forms/QueryListView.h"

namespace ovd {

QVariant TPontalDataLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return FPage.CellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Alignment(index.column()) | Qt::AlignVCenter);
    return {};
}

QVariant TPontalDataLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return FColumns[std::size_t(section)]->State.Caption;
    // Zero and -1 both fall through to the empty result, so the header shows no image.
    if (role == Qt::DecorationRole && FImages[std::size_t(section)] > 0)
        return TQueryListView::SortImage(FImages[std::size_t(section)]);
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Alignment(section) | Qt::AlignVCenter);
    return {};
}

void TPontalDataLogModel::SetColumns(std::vector<TColumnDef*> columns)
{
    beginResetModel();
    FColumns = std::move(columns);
    // Gives headerData an entry for each new column until SetHeaderImages brings a list of the
    // same length.
    FImages.assign(FColumns.size(), -1);
    endResetModel();
}

void TPontalDataLogModel::SetHeaderImages(std::vector<int> images)
{
    FImages = std::move(images);
    if (!FColumns.empty())
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TPontalDataLogModel::SetItemCount(int count)
{
    if (count > FItemCount) {
        // Going from 3 rows to 5 announces rows 3 to 4 as inserted; going from 5 to 2 announces
        // rows 2 to 4 as removed.
        beginInsertRows({}, FItemCount, count - 1);
        FItemCount = count;
        endInsertRows();
    } else if (count < FItemCount) {
        beginRemoveRows({}, count, FItemCount - 1);
        FItemCount = count;
        endRemoveRows();
    }
    Repaint();
}

void TPontalDataLogModel::Repaint()
{
    if (FItemCount > 0 && !FColumns.empty())
        emit dataChanged(index(0, 0), index(FItemCount - 1, columnCount() - 1), {Qt::DisplayRole});
}

Qt::Alignment TPontalDataLogModel::Alignment(int section) const
{
    switch (FColumns.at(std::size_t(section))->State.Alignment) {
    case TColumnState::caRight:
        return Qt::AlignRight;
    case TColumnState::caCentre:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

}  // namespace ovd
