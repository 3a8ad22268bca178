#pragma once
// The read-only pages of the Gelvo, Hesta, Kemba and Jarol that list values beside their captions
// (identity, battery) on the kit's value panel: each model's page gives only its rows, and each row
// how to read its text off the device. Until the device is registered every value reads "?" and
// each memo the single line "?"; a kept row holds its last text instead.

#include "app/pages/IdentityForm.h"
#include "devices/ryndo/pages/RyndoFrm.h"
#include "devices/ryndo/pages/RyndoPageParts.h"

#include <QSize>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace ovd {

template <class TBase>
class TRyndoValuePageOf : public TIdentityFormOf<TBase> {
public:
    // The page's content panel of that name and least size, under the help topic.
    TRyndoValuePageOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName, QSize panelSize,
                      int helpContext, int valueWidth);

    QWidget* ContentPanel;
    QPushButton* GoToSystemSummary = nullptr;
    // The value text or memo of that name; null when the page has none.
    QLabel* Value(const QString& name) const { return FPanel.Value(name); }
    QPlainTextEdit* Memo(const QString& name) const { return FPanel.Memo(name); }
    // The caption of the value of that name; null when it has none.
    QLabel* Caption(const QString& name) const;

protected:
    using TIdentityFormOf<TBase>::FPanel;

    // The button back to the schematic, under the rows.
    void AddGoToSystemSummary();
    bool ValuesKnown() const override { return this->GetRps().Registered; }
    // Every row's text, or "?" unless registered.
    void ShowRows(bool registered) { FPanel.UpdateDisplay(registered); }
};

extern template class TRyndoValuePageOf<TGelvoForm>;
extern template class TRyndoValuePageOf<THestaForm>;
extern template class TRyndoValuePageOf<TKembaForm>;
extern template class TRyndoValuePageOf<TJarolForm>;

}  // namespace ovd
