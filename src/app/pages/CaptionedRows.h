#pragma once
// Rows of a device page, each a caption beside its control in a grid, optionally inside captioned
// groups. A model's page supplies the panel and grid the rows go into and, per row, its caption and
// control; the caption becomes the control's buddy, so that tests and help find one from the other.

#include <Qt>

class QGridLayout;
class QGroupBox;
class QLabel;
class QWidget;

namespace ovd {

class TCaptionedRows {
public:
    // Captions are made children of panel and aligned by captionAlignment.
    TCaptionedRows(QWidget* panel, QGridLayout* grid, Qt::Alignment captionAlignment = {});

    // A caption and its control in the next row of the current grid; returns the caption.
    QLabel* AddRow(const char* caption, QWidget* control);
    // Rows go into a new group box spanning both columns, until EndGroup.
    QGroupBox* BeginGroup(const char* caption);
    // Rows go into grid (another grid of the page) until EndGroup.
    void BeginRows(QGridLayout* grid) { FGroupGrid = grid; }
    void EndGroup() { FGroupGrid = nullptr; }
    // The caption of control's row; null when it has none.
    QLabel* FindCaption(const QWidget* control) const;

    QWidget* Panel() const { return FPanel; }
    QGridLayout* Grid() const { return FGrid; }

private:
    QGridLayout* CurrentGrid() const { return FGroupGrid ? FGroupGrid : FGrid; }

    QWidget* FPanel;
    QGridLayout* FGrid;
    QGridLayout* FGroupGrid = nullptr;
    Qt::Alignment FCaptionAlignment;
};

}  // namespace ovd
