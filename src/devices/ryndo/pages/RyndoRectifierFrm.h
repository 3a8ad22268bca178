#pragma once
// The "Rectifiers" pages of the Gelvo, Hesta, Kemba and Jarol: a read-only grid with one row per
// present rectifier in display order (state, serial number, measured values, limits, status
// text). The four pages differ only in their columns; the Kemba also swaps its AC column for three
// phase columns on a three-phase system.

#include "devices/ryndo/pages/RyndoFrm.h"

#include <vector>

class QPushButton;
class QTableView;

namespace ovd {

class TRectifier;
class TRectifierCollection;
class TRyndoRectifierModel;

enum class TRyndoRectifierColumn : std::uint8_t {
    Number, State, SerialNumber, ACVoltage, Phase1, Phase2, Phase3, Voltage, Current, Power,
    HeatsinkTemp, CurrentLimit, PowerLimit, Status
};

// A column of a model's grid: its width in pixels at 96 dots per inch, negative while hidden.
struct TRyndoRectifierColumnDef {
    TRyndoRectifierColumn Kind;
    int Width;
    // Its cells read "?" while what decides their meaning is unknown.
    bool Unknown = false;
};

// The column's header: its words translated one by one, then its unit suffix.
QString RyndoRectifierHeader(TRyndoRectifierColumn kind);
// The text of a present rectifier's cell.
QString RyndoRectifierCellText(const TRectifier& rectifier, TRyndoRectifierColumn kind);

// The grid, its button panel and the panel holding both, sized from the column widths.
class TRyndoRectifierGrid {
public:
    TRyndoRectifierGrid(TRPSForm& form, const std::vector<TRyndoRectifierColumnDef>& columns);
    ~TRyndoRectifierGrid();

    // Rows, headers, sizes and the repaint for the device's present state; rectifiers may be null.
    void Update(bool registered, TRectifierCollection* rectifiers);
    // Shows or hides a column; a column shown again gets the default width.
    void ShowColumn(TRyndoRectifierColumn kind, bool shown);
    bool IsColumnShown(TRyndoRectifierColumn kind) const;
    // The column's cells read "?" (the rest of each row its values) while unknown.
    void SetColumnUnknown(TRyndoRectifierColumn kind, bool unknown);
    // The factor applied once to every width and row height.
    double Scale() const { return FScale; }

    QWidget* RectifiersPanel;
    QTableView* rectGrid;
    QWidget* ButtonPanel;
    QPushButton* GoToSystemSummary;

    static constexpr int kDefaultColumnWidth = 55;
    static constexpr int kDefaultRowHeight = 24;

private:
    int ColumnOf(TRyndoRectifierColumn kind) const;
    void Relayout();

    TRPSForm& FForm;
    std::vector<TRyndoRectifierColumnDef> FColumns;
    double FScale;
    TRyndoRectifierModel* FModel;
};

template <class TBase>
class TRyndoRectifiersFormOf : public TBase {
public:
    TRyndoRectifiersFormOf(QWidget* owner, TNode& node, QWidget* parentControl,
                           const std::vector<TRyndoRectifierColumnDef>& columns, int helpContext)
        : TBase(owner, node, parentControl), Grid(*this, columns), FHelpContext(helpContext)
    {
    }

    TRyndoRectifierGrid Grid;

protected:
    void SetScrollPanel() override;
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    const int FHelpContext;
};

class TGelvoRectifiersForm : public TRyndoRectifiersFormOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoRectifiersForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class THestaRectifiersForm : public TRyndoRectifiersFormOf<THestaForm> {
    Q_OBJECT
public:
    THestaRectifiersForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TKembaRectifiersForm : public TRyndoRectifiersFormOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaRectifiersForm(QWidget* owner, TNode& node, QWidget* parentControl);

protected:
    void UpdateDisplay() override;
};

class TJarolRectifiersForm : public TRyndoRectifiersFormOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolRectifiersForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
