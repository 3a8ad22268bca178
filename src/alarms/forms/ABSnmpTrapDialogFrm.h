#pragma once
// The SNMP trap part of a behaviour, on one sheet: whether traps are sent, to which of the shared
// SNMP managers, the user defined strings and third number, and the repeat delay (the managers'
// default or the part's own). "More..." opens the manager list and the list here follows it.

#include "alarms/forms/ABDialogFrm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace ovd {

class TABSnmpTrapDialogForm : public TABDialogForm {
    Q_OBJECT
public:
    static constexpr int kMaxRepeatDelay = 1440;

    TABSnmpTrapDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour);

    // The shared managers, ticked when the working copy sends to them.
    void FillManagerList();
    void UpdateEnabledState();
    void UpdateRepeatDelayState();

    QWidget* TrapSheet = nullptr;
    QCheckBox* EnableCKB = nullptr;
    QTreeWidget* ManagersLV = nullptr;
    QLineEdit* String1E = nullptr;
    QLineEdit* String2E = nullptr;
    QLineEdit* String3E = nullptr;
    QLineEdit* Number1E = nullptr;
    QLineEdit* Number2E = nullptr;
    QLineEdit* Number3E = nullptr;
    QCheckBox* UseDefaultCKB = nullptr;
    QLabel* RepeatDelayLabel = nullptr;
    QLineEdit* RepeatDelayE = nullptr;
    QLabel* MinutesLabel = nullptr;

protected:
    void SetHelpContexts() override;
    void showEvent(QShowEvent* e) override;
    bool ValidateInput() override;
    bool StoreBehaviour() override;
    void LoadBehaviour() override;

private:
    void MoreClick();

    // Everything of the sheet that the enable box switches.
    QList<QWidget*> FSwitched;
};

}  // namespace ovd
