#pragma once
// The date-restriction dialog of the log views ("Previous days..."): no restriction, the previous
// days, or between two date-times. It works on its own copy; OK and Apply call OnApply, and the
// opening view takes the copy from there.

#include "app/browser/ViewServices.h"
#include "forms/MultilingualFrm.h"

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QWidget;

namespace ovd {

class TDBRestrictionsForm : public TMultilingualForm {
    Q_OBJECT
public:
    TDBRestrictionsForm(QWidget* owner, const TRestrictionState& restriction);

    const TRestrictionState& Restriction() const { return FRestriction; }
    std::function<void(TDBRestrictionsForm& dialog)> OnApply;

    QRadioButton* NoRestrictionRadio = nullptr;
    QRadioButton* PreviousDaysRadio = nullptr;
    QRadioButton* BetweenDatesRadio = nullptr;
    QLineEdit* DaysEdit = nullptr;
    QLabel* DaysLabel = nullptr;
    QWidget* DatesPanel = nullptr;
    QLabel* FromLabel = nullptr;
    QLabel* ToLabel = nullptr;
    QDateEdit* FromDatePicker = nullptr;
    QTimeEdit* FromTimePicker = nullptr;
    QDateEdit* ToDatePicker = nullptr;
    QTimeEdit* ToTimePicker = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;

    void OKClick();
    void ApplyClick();

protected:
    bool event(QEvent* e) override;
    void SetHelpContexts() override;

private:
    void LoadControls();
    void EnableControls();
    // The controls into the copy; false (after the warning) for a bad Days value.
    bool ReadControls();

    TRestrictionState FRestriction;
};

}  // namespace ovd
