#pragma once
// The command-line part of a behaviour, on one sheet: whether a command runs, the program, its
// parameters (quoted or not), its directory, which severities start it, whether deactivation
// starts it again, and the activation delay.

#include "alarms/forms/ABDialogFrm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ovd {

class TABCmdLineDialogForm : public TABDialogForm {
    Q_OBJECT
public:
    static constexpr int kMaxDelay = 1440;

    TABCmdLineDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour);

    void UpdateEnabledState();
    // The folder browser for the directory field.
    void BrowseDirectory();

    QWidget* CommandSheet = nullptr;
    QCheckBox* EnableCKB = nullptr;
    QLineEdit* CommandEdit = nullptr;
    QLineEdit* ParametersEdit = nullptr;
    QPushButton* EditParametersBTN = nullptr;
    QCheckBox* QuoteParametersCKB = nullptr;
    QLineEdit* DirectoryEdit = nullptr;
    QPushButton* BrowseBTN = nullptr;
    QComboBox* AlarmSeverityCB = nullptr;
    QComboBox* FrequencyCB = nullptr;
    QLineEdit* DelayEdit = nullptr;

protected:
    void SetHelpContexts() override;
    void showEvent(QShowEvent* e) override;
    bool ValidateInput() override;
    bool StoreBehaviour() override;
    void LoadBehaviour() override;

private:
    void FillLists();

    // Everything of the sheet that the enable box switches.
    QList<QWidget*> FSwitched;
};

}  // namespace ovd
