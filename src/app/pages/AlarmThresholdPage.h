#pragma once
// The base of a model's page that edits alarm thresholds in place in a TAlarmThresholdGrid: the
// grid's numeric threshold is the page's edit, typed in the grid's edit box; the grid's list closes
// when the edit ends, and the grid's cancel cancels the edit. The page gives the grid its cells.

#include "app/pages/AlarmThresholdGrid.h"
#include "mib/EditableMibObject.h"

#include <QLineEdit>
#include <QStringList>
#include <vector>

namespace ovd {

template <class TModelForm>
class TAlarmThresholdPageOf : public TModelForm {
public:
    TAlarmThresholdGrid* Grid = nullptr;

protected:
    using TModelForm::TModelForm;

    // The page's grid, in panel, with its columns' design widths and headers.
    TAlarmThresholdGrid* NewGrid(QWidget* panel, const std::vector<int>& designWidths, const QStringList& headers)
    {
        Grid = new TAlarmThresholdGrid(*this, panel, designWidths, headers, this->logicalDpiX());
        Grid->Cancel = [this] {
            if (this->Editing())
                this->CancelEdit();
            this->EndEdit();
        };
        return Grid;
    }

    void BeginEdit() override
    {
        if (TEditableMibObject* obj = Grid->NumericEditObject())
            this->EditMibObject(*obj);
    }
    void StoreEdit() override
    {
        if (Grid->NumericEditObject())
            this->StoreEditText(Grid->EditBox->text());
        TModelForm::StoreEdit();
    }
    void EndEdit() override
    {
        Grid->Closed();
        TModelForm::EndEdit();
    }
};

}  // namespace ovd
