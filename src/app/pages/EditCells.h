#pragma once
// The edit cells of a device page: edits, combo boxes and date or time pickers each bound to the
// editable MIB object it shows. Bound once, every cell is shown in the colour and hint of its
// object's pending-change state, reads "?" until the device is registered, is enabled by the edit
// right, and takes part in the page's edit flow (which object an edit begins on, how the typed value
// is stored). A model's page supplies, per cell, the control and how to find its object on the
// current device (the device object may be replaced while the page is open).

#include <functional>
#include <vector>

class QWidget;

namespace ovd {

class TMibObject;
class TRPSForm;

class TEditCells {
public:
    // The cell's object on the page's current device; null while the device has none.
    using TObjectOf = std::function<TMibObject*()>;
    enum class TKind { Text, Combo, Date, Time };

    explicit TEditCells(TRPSForm& form) : FForm(form) {}

    // Binds control (a QLineEdit, TOurComboBox or TOurDateTimePicker by kind) and wires it to the
    // page's edit flow.
    void Bind(QWidget* control, TKind kind, TObjectOf object);

    // Every cell shows its object; a cell whose object is missing shows "N/A" (a combo box nothing).
    void ShowObjects();
    // Every edit "?" and every combo box emptied; pickers are left to their covers.
    void ShowUnknown();
    // Any cell's object in another edit state than normal: a command must wait for that change.
    bool AnyEdited() const;
    // Every cell enabled by the page's edit right.
    void EnableByRight();
    // The page's BeginEdit and StoreEdit for the control being edited; false when it is no cell.
    bool BeginEdit(QWidget* control);
    bool StoreEdit(QWidget* control);

private:
    struct TCell {
        QWidget* Control;
        TKind Kind;
        TObjectOf Object;
    };
    const TCell* Find(const QWidget* control) const;

    TRPSForm& FForm;
    std::vector<TCell> FCells;
};

// A page over TBase whose edits are all edit cells: the page's edit flow begins and stores through
// its cells.
template <class TBase>
class TEditCellsPageOf : public TBase {
protected:
    using TBase::TBase;

    virtual TEditCells& Cells() = 0;

    void BeginEdit() override { Cells().BeginEdit(this->EditControl()); }
    void StoreEdit() override
    {
        Cells().StoreEdit(this->EditControl());
        TBase::StoreEdit();
    }
};

}  // namespace ovd
