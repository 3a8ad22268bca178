#pragma once
// The list of a Pontal data-log page: the manager's records in sorted order, asked for cell by
// cell as the list paints them, under the columns' captions, alignments and sort images.

#include <QAbstractTableModel>
#include <vector>

namespace ovd {

class TPontalDataLogForm;
struct TColumnDef;

class TPontalDataLogModel : public QAbstractTableModel {
public:
    explicit TPontalDataLogModel(const TPontalDataLogForm& page) : FPage(page) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FItemCount; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetColumns(std::vector<TColumnDef*> columns);
    const std::vector<TColumnDef*>& Columns() const { return FColumns; }
    TColumnDef* Column(int section) const { return FColumns.at(std::size_t(section)); }

    // -1 for none.
    void SetHeaderImages(std::vector<int> images);
    int HeaderImage(int section) const { return FImages.at(std::size_t(section)); }

    // Rows come and go at the end, so the selection keeps its places as a list of items would;
    // every row repaints, since new ones take their sorted places.
    void SetItemCount(int count);
    int ItemCount() const { return FItemCount; }
    void Repaint();

private:
    Qt::Alignment Alignment(int section) const;

    const TPontalDataLogForm& FPage;
    std::vector<TColumnDef*> FColumns;
    std::vector<int> FImages;
    int FItemCount = 0;
};

}  // namespace ovd
