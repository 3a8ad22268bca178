#pragma once
// The communication options dialog: the global polling and comms settings of the configuration
// file, and the place where the operator suspends and resumes all communications. The settings
// change only for a user with the communications right and only while communications are
// suspended.

#include "forms/MultilingualFrm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace ovd {

class TMainForm;

class TCommsOptionsForm : public TMultilingualForm {
    Q_OBJECT
public:
    static constexpr int kActiveItem = 0;
    static constexpr int kSuspendedItem = 1;

    // modems: the machine's modems, offered for callbacks.
    TCommsOptionsForm(TMainForm& mainForm, QStringList modems);

    bool Applying() const { return FApplying; }
    void ApplyClick();
    void OKClick();
    void EnableControls();
    // Range and format checks in their fixed order; raises the first failure's validation error.
    void ValidateSettings() const;
    // False when the settings could not be saved (the failure has been reported).
    bool StoreSettings();

    QComboBox* CommsEnableComboBox = nullptr;
    QTabWidget* PageControl = nullptr;
    QLineEdit* AlarmPollIntervalEdit = nullptr;
    QListWidget* AvailableForCallBackListBox = nullptr;
    QCheckBox* TrapPollingCheckBox = nullptr;
    QCheckBox* DataPollCheckBox = nullptr;
    QLineEdit* DataPollIntervalEdit = nullptr;
    QLineEdit* ControlStateChangeTimeOutEdit = nullptr;
    QLineEdit* BatteryTestPollIntervalEdit = nullptr;
    QCheckBox* UpdateRpsClockCheckBox = nullptr;
    QLineEdit* RpsClockAccuracyEdit = nullptr;
    QLineEdit* TarselPRetriesEdit = nullptr;
    QLineEdit* TarselPTimeoutEdit = nullptr;
    QLineEdit* RetryIntervalEdit = nullptr;
    QLineEdit* CommsLostRetriesEdit = nullptr;
    QLineEdit* MaxAttemptsEdit = nullptr;
    QLineEdit* RetryWaitEdit = nullptr;
    QLineEdit* ModemConnectRetriesEdit = nullptr;
    QLineEdit* AutoDisconnectTimeoutEdit = nullptr;
    QLineEdit* ModemScriptTimeoutEdit = nullptr;
    QLineEdit* ModemCallbackTimeoutEdit = nullptr;
    QLineEdit* HangUpDelayEdit = nullptr;
    QLineEdit* ModemCarrierPauseEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void SetHelpContexts() override;

private:
    struct TEditRow;
    QLineEdit* AddEdit(QWidget* page, QGridLayout* grid, const TEditRow& row);
    QWidget* NewPage(const char* name, const char* caption);
    void FillSettings();
    bool SuspendedSelected() const;
    void Changed();

    TMainForm& FMainForm;
    QStringList FModems;
    // Each setting's controls: its edit or box with its labels.
    QList<QList<QWidget*>> FSettingControls;
    QList<QWidget*> FDataIntervalControls;
    QList<QWidget*> FClockAccuracyControls;
    bool FApplying = false;
    bool FLoading = false;
    bool FFilled = false;
    bool FCallbackChoiceChanged = false;
};

}  // namespace ovd
