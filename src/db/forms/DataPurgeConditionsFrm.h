#pragma once
// The embedded form that edits one set of purge conditions: for the data logs, the event log and
// the discharge logs, whether they are purged and from how many days and hours old on.

#include "forms/MultilingualFrm.h"

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace ovd {

class TDataPurgeCondition;
class TIntegerEditWatcher;
class TPurgeConditionState;

class TDataPurgeConditionsForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TDataPurgeConditionsForm(QWidget* parent = nullptr);

    // Keeps the condition (not owned) and fills the controls from it without reporting a change.
    void SetCondition(TDataPurgeCondition* condition);
    // The integer check of the six edits in panel order; False at the first failure.
    bool ValidateEdits();
    bool NoConditionSelected() const;
    // Copies the controls into the condition kind by kind; the first value out of range stops the
    // copy with a warning and answers False.
    bool SaveToCondition();
    void SetCancelButton(QWidget* button);

    QString KindCaption;
    bool Loading = false;
    TDataPurgeCondition* Condition = nullptr;
    std::function<void()> OnChange;
    QWidget* CancelButton = nullptr;

    // One panel per kind, in the order data log, event log, discharge log.
    struct TPanel {
        QFrame* Panel = nullptr;
        QCheckBox* AgeCB = nullptr;
        QLineEdit* DaysE = nullptr;
        QLineEdit* HoursE = nullptr;
        QLabel* DaysLabel = nullptr;
        QLabel* HoursLabel = nullptr;
    };
    TPanel DatalogPurgePanel;
    TPanel EventlogPurgePanel;
    TPanel DischargelogPurgePanel;

private:
    TPanel MakePanel(const QString& name, const QString& checkName, const QString& caption, const QString& daysName,
                     const QString& hoursName);
    QList<TPanel*> Panels();
    void UpdatePanel(const TPanel& panel);
    void Changed();
    TIntegerEditWatcher* FWatcher;
};

}  // namespace ovd
