/*
 * Lays captions and controls side by side in a grid, and finds a caption again through the buddy
 * link set with its row.
 */
#include "app/pages/CaptionedRows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace ovd {

TCaptionedRows::TCaptionedRows(QWidget* panel, QGridLayout* grid, Qt::Alignment captionAlignment)
    : FPanel(panel), FGrid(grid), FCaptionAlignment(captionAlignment)
{
}

QLabel* TCaptionedRows::AddRow(const char* caption, QWidget* control)
{
    auto* label = new QLabel(QString::fromLatin1(caption), FPanel);
    if (FCaptionAlignment)
        label->setAlignment(FCaptionAlignment);
    label->setBuddy(control);
    QGridLayout* grid = CurrentGrid();
    // A new QGridLayout already counts one row, so its first caption lands in row 1.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    return label;
}

QGroupBox* TCaptionedRows::BeginGroup(const char* caption)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), FPanel);
    FGroupGrid = new QGridLayout(group);
    FGrid->addWidget(group, FGrid->rowCount(), 0, 1, 2);
    return group;
}

QLabel* TCaptionedRows::FindCaption(const QWidget* control) const
{
    // Adding a label to a group's grid reparents it to the group box; the recursive search still
    // reaches it.
    for (QLabel* label : FPanel->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label;
    return nullptr;
}

}  // namespace ovd
