#pragma once
// The filter editor ("Data Filter") of the list views: it edits a working copy of a query's
// condition list (pick a field, an operator and a value; add, replace or remove criteria; all or
// any must match) and on OK replaces the query's list with it.

#include "forms/MultilingualFrm.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace ovd {

class TCondition;
class TConditionList;
class TDataQuery;

class TDataFilterForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TDataFilterForm(QWidget* owner = nullptr);
    ~TDataFilterForm() override;

    void LoadQuery(TDataQuery& query);

    const TConditionList& WorkingList() const { return *FWorking; }
    const TCondition& Criterion() const { return *FCriterion; }

    QListWidget* CriteriaList = nullptr;
    QRadioButton* AndRadio = nullptr;
    QRadioButton* OrRadio = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* RemoveAllBtn = nullptr;
    QComboBox* FieldCombo = nullptr;
    QComboBox* OperatorCombo = nullptr;
    QLineEdit* ValueEdit = nullptr;
    QComboBox* ValueCombo = nullptr;
    QDateEdit* DatePicker = nullptr;
    QTimeEdit* TimePicker = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* ReplaceBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void AddClick();
    void ReplaceClick();
    void RemoveClick();
    void RemoveAllClick();
    void CriteriaClick();
    void OKClick();

protected:
    bool event(QEvent* e) override;
    void SetHelpContexts() override;

private:
    void FieldChanged();
    void OperatorChanged();
    void ShowCriterion();
    // The value control into the criterion; false after a warning.
    bool ReadValue();
    void UpdateButtons();
    int Kind() const;
    bool HasPlaceholder() const;

    TDataQuery* FQuery = nullptr;
    std::unique_ptr<TConditionList> FWorking;
    std::unique_ptr<TCondition> FCriterion;
    bool FLoading = false;
};

}  // namespace ovd
