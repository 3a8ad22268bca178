#pragma once
// The Lisko's "Active Alarm Callback" page: the callback's state and enable switch above two
// sheets, "Configuration" with the settings of one call drawn as the flow of a call, and "Callback
// Alarm Table" with a tick (True or False) per alarm that makes the controller call, edited in
// place from a list; and the button that writes the device's default callback settings.

#include "app/pages/AlarmThresholdGrid.h"
#include "app/pages/CommandCheck.h"
#include "app/pages/EditCells.h"
#include "app/pages/TabFormState.h"
#include "devices/lisko/pages/LiskoFrm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace ovd {

class TOurComboBox;

// The sheet the page showed: 0 "Configuration", 1 "Callback Alarm Table".
class TLiskoCallbackFormState : public TTabFormStateOf<TLiskoCallbackFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TLiskoCallbackFormState");
    explicit TLiskoCallbackFormState(std::int32_t activeSheet = 0) : ActiveSheet(activeSheet) {}
    std::int32_t Index() const { return ActiveSheet; }
    std::int32_t ActiveSheet;
};

class TLiskoCallbackForm : public TLiskoForm {
    Q_OBJECT
public:
    static constexpr int kPhoneNumberLength = 23;
    static constexpr int kConfigurationSheet = 0;
    static constexpr int kTableSheet = 1;

    TLiskoCallbackForm(QWidget* owner, TNode& node, QWidget* parentControl);

    bool CanEdit() const override;
    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;
    void PropertiesChanged() override {}

    TCommandCheck DefaultCheck() const;
    void DefaultButtonClick();
    // What a table cell (row 0 the header row) shows.
    TAlarmGridCell Cell(int col, int row) const;

    QWidget* ContentPanel;
    QLabel* StatusText;
    TOurComboBox* CBCombo;
    QTabWidget* PageControl;
    QWidget* ConfigurationSheet;
    QWidget* TableSheet;
    QLineEdit* PhoneNumberValue;
    QLineEdit* WaitingForCarrierTimeOutValue;
    QLineEdit* RetriesValue;
    QLineEdit* RetryIntervalValue;
    QLineEdit* AttemptsValue;
    QLineEdit* AttemptsIntervalValue;
    QPushButton* DefaultButton;
    QPushButton* GoToControlSummary;
    TAlarmThresholdGrid* Grid;
    QTableWidget* CallbackTable;
    TOurComboBox* TableComboBox;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;
    void BeginEdit() override;
    void StoreEdit() override;
    void EndEdit() override;
    void CommitEdit(QWidget* control) override;

private:
    bool NotAvailable() const;
    void ShowEnableCombo();
    void ShowUnknownEnable();
    void StorePhoneNumber();
    void ShowAttemptInterval();
    void StoreAttemptInterval();
    QWidget* NewHeader();
    void FillConfigurationSheet();
    // The flow of a call with the edits of its settings.
    QWidget* NewFlowChart();
    void FillTableSheet();

    TEditCells FEdits;
    bool FComboFilled = false;
};

// Registers the page's state class.
void RegisterLiskoCallbackForm();

}  // namespace ovd
