#pragma once
// The alarm notification options: how e-mail and SMS messages are sent (the [Notifications] keys
// of the configuration), the SNMP managers that traps go to and the trap defaults (the shared
// manager list and its file). The managers are edited on a copy that replaces the shared list only
// when every value has passed its check.

#include "core/Exception.h"
#include "forms/MultilingualFrm.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovd {

class TMainForm;
class TPagerMessageSender;
class TSnmpManager;
class TSnmpManagers;

// One invalid option; Sheet is the page that holds it.
class EABOptionsError : public Exception {
public:
    EABOptionsError(QString message, QWidget* sheet) : Exception(std::move(message)), Sheet(sheet) {}
    QWidget* Sheet;
};

class TABOptionsForm : public TMultilingualForm {
    Q_OBJECT
public:
    static constexpr int kRefreshInterval = 1000;

    // Owned by owner when given (a behaviour dialog's "More..."), else by the main window.
    explicit TABOptionsForm(TMainForm& mainForm, QWidget* owner = nullptr);
    // Shows the dialog modally over owner with the given sheet active, and releases it; nothing
    // without a main window.
    static void ShowSheet(QWidget* owner, QWidget* TABOptionsForm::*sheet);
    ~TABOptionsForm() override;

    // Checks every value, then writes the keys, the managers, their file and the heartbeats; on a
    // failure nothing is written, the message is shown and the failing sheet made active.
    bool ApplyChanges();
    bool StoreOptions();
    void UpdateEnabledState();
    void RefreshServiceList();
    void FillManagerList();
    void ShowTrapSettings();
    bool UpdateManagerControls();
    void ShowSelectedManager();
    void NewManagerClick();
    void DeleteManagerClick();
    // The copy the sheets edit.
    TSnmpManagers& Managers() const { return *FManagers; }
    TSnmpManager* SelectedManager() const;

    QTabWidget* PageControl = nullptr;
    QWidget* EmailSheet = nullptr;
    QWidget* SmsSheet = nullptr;
    QWidget* ManagersSheet = nullptr;
    QWidget* TrapSheet = nullptr;
    QRadioButton* DisableEmailRB = nullptr;
    QRadioButton* MapiRB = nullptr;
    QRadioButton* SmtpRB = nullptr;
    QLineEdit* ProfileNameE = nullptr;
    QLineEdit* PasswordE = nullptr;
    QLineEdit* SmtpHostE = nullptr;
    QLineEdit* UserIdE = nullptr;
    QLineEdit* ReplyToE = nullptr;
    QRadioButton* smsDisableRB = nullptr;
    QRadioButton* smsHTTPRB = nullptr;
    QRadioButton* smsTAPRB = nullptr;
    QLineEdit* smsUrlE = nullptr;
    QComboBox* ServiceNameCB = nullptr;
    QPushButton* ServiceConfigBtn = nullptr;
    QTreeWidget* SnmpManagerLV = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QLineEdit* NameE = nullptr;
    QLineEdit* IPAddressE = nullptr;
    QComboBox* SystemAlarmsCB = nullptr;
    QComboBox* RectifierAlarmsCB = nullptr;
    QComboBox* FrequencyCB = nullptr;
    QCheckBox* HeartbeatChkBox = nullptr;
    QLineEdit* DefaultRepeatDelayE = nullptr;
    QLineEdit* RemotePortE = nullptr;
    QLineEdit* CommunityE = nullptr;
    QLineEdit* HeartbeatStringE = nullptr;
    QLineEdit* HeartbeatRepeatE = nullptr;
    QComboBox* AgentIPcb = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QTimer* ServiceListRefreshTimer = nullptr;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void SetHelpContexts() override;

private:
    void FormShow();
    bool CanEdit() const;
    bool PagerWorks() const;
    TPagerMessageSender& Pager() const;
    // The pager link's test when TAP is chosen: a failed link is reported and SMS disabled.
    void CheckPagerLink();
    void Changed();
    void EmailRadioClick();
    void SmsRadioClick();
    void ServiceConfigurationClick();
    void RefreshTimerFired();
    void DetailChanged();
    QTreeWidgetItem* AddManagerRow(const TSnmpManager& manager);
    // Raises EABOptionsError for the first invalid value.
    void CheckOptions() const;
    // False when the settings could not be saved (the failure has been reported).
    bool WriteOptions();

    TMainForm& FMainForm;
    std::unique_ptr<TSnmpManagers> FManagers;
    bool FLoading = false;
    bool FShown = false;
    QButtonGroup* FEmailGroup = nullptr;
    QButtonGroup* FSmsGroup = nullptr;
    QList<QWidget*> FDisableEmailControls;
    QList<QWidget*> FMapiControls;
    QList<QWidget*> FSmtpControls;
    QList<QWidget*> FDisableSmsControls;
    QList<QWidget*> FHttpControls;
    QList<QWidget*> FTapControls;
    QList<QWidget*> FManagerDetailControls;
    QList<QWidget*> FTrapControls;
};

}  // namespace ovd
