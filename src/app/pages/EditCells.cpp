/*
 * Keeps a list of controls, each with a kind and a function that finds its MIB object, and turns
 * page-wide steps into a pass over that list. Bind fills the list; showing and enabling walk it,
 * while BeginEdit and StoreEdit look up one control and leave the work to the form. Objects are
 * found anew on each call and not kept, so a replaced device object is picked up the next time.
 */
#include "app/pages/EditCells.h"

#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "app/pages/RPSFrm.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/Translations.h"
#include "mib/EditableMibObject.h"

#include <QLineEdit>

namespace ovd {

void TEditCells::Bind(QWidget* control, TKind kind, TObjectOf object)
{
    FForm.WireEditControl(control);
    FCells.push_back({control, kind, std::move(object)});
}

void TEditCells::ShowObjects()
{
    for (const TCell& cell : FCells) {
        // Null both when the device has no such object and when the object is not an editable one;
        // the two cases show alike.
        auto* obj = dynamic_cast<TEditableMibObject*>(cell.Object());
        switch (cell.Kind) {
        case TKind::Combo:
            if (obj)
                FForm.ShowMibObjectInComboBox(static_cast<TOurComboBox*>(cell.Control), *obj);
            else
                FForm.ResetComboBox(static_cast<TOurComboBox*>(cell.Control));
            break;
        case TKind::Text:
            if (obj)
                FForm.ShowMibObjectInEdit(cell.Control, *obj);
            else if (FForm.CanUpdateControl(cell.Control))
                static_cast<QLineEdit*>(cell.Control)->setText(TranslateText(QStringLiteral("N/A")));
            break;
        // A picker keeps its time until the object has a value to show.
        case TKind::Date:
            if (obj && obj->GetValueIsSet())
                FForm.ShowMibObjectInDatePicker(static_cast<TOurDateTimePicker*>(cell.Control), *obj);
            break;
        case TKind::Time:
            if (obj && obj->GetValueIsSet())
                FForm.ShowMibObjectInTimePicker(static_cast<TOurDateTimePicker*>(cell.Control), *obj);
            break;
        }
    }
}

// Asks no cell for its object, so it does not depend on the device having any.
void TEditCells::ShowUnknown()
{
    for (const TCell& cell : FCells) {
        if (cell.Kind == TKind::Combo)
            FForm.ResetComboBox(static_cast<TOurComboBox*>(cell.Control));
        else if (cell.Kind == TKind::Text && FForm.CanUpdateControl(cell.Control))
            static_cast<QLineEdit*>(cell.Control)->setText(TUnknownValueTexts::Unknown());
    }
}

bool TEditCells::AnyEdited() const
{
    for (const TCell& cell : FCells) {
        const auto* obj = dynamic_cast<const TEditableMibObject*>(cell.Object());
        // A cell without an editable object counts as unedited.
        if (obj && obj->GetState() != TEditableItemState::pcsNormal)
            return true;
    }
    return false;
}

void TEditCells::EnableByRight()
{
    const bool canEdit = FForm.CanEdit();
    for (const TCell& cell : FCells)
        cell.Control->setEnabled(canEdit);
}

// The result points into FCells, and a later Bind may move the cells, so use it at once and do not
// store it.
const TEditCells::TCell* TEditCells::Find(const QWidget* control) const
{
    for (const TCell& cell : FCells)
        if (cell.Control == control)
            return &cell;
    return nullptr;
}

// True means that the control is a cell, not that an edit began: a cell without an editable object
// also returns true.
bool TEditCells::BeginEdit(QWidget* control)
{
    const TCell* cell = Find(control);
    if (!cell)
        return false;
    if (auto* obj = dynamic_cast<TEditableMibObject*>(cell->Object()))
        FForm.EditMibObject(*obj);
    return true;
}

bool TEditCells::StoreEdit(QWidget* control)
{
    const TCell* cell = Find(control);
    if (!cell)
        return false;
    // The form's store calls are given neither the control nor its object; the cell's kind alone
    // picks the call.
    switch (cell->Kind) {
    case TKind::Combo: FForm.StoreEditText2(); break;
    case TKind::Text: FForm.StoreEditText3(); break;
    case TKind::Date: FForm.StoreEditDate(); break;
    case TKind::Time: FForm.StoreEditTime(); break;
    }
    return true;
}

}  // namespace ovd
