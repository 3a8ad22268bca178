#pragma once
// The Polling page of a device: the application's rates, or the device's own alarm-poll and
// data-poll intervals (the data interval in minutes or minutes:seconds).

#include "app/properties/RPSPropertiesFrm.h"

class QCheckBox;
class QGroupBox;

namespace ovd {

class TRPSPollingPropertiesForm : public TRPSPropertiesForm {
    Q_OBJECT
public:
    explicit TRPSPollingPropertiesForm(TRpsNode& node, QWidget* parent = nullptr);

    QString GetPageCaption() const override;
    void LoadPage() override;
    bool ValidatePage() override;
    void StorePage() override;
    void AfterStore() override;
    void UpdateCommsControls() override;

    QLabel* Label1 = nullptr;
    QCheckBox* UseGlobalSettingsCB = nullptr;
    QGroupBox* NonDialUpGroupBox = nullptr;
    QLabel* AlarmPollIntervalLabel = nullptr;
    QLineEdit* AlarmPollIntervalEdit = nullptr;
    QLabel* AlarmPollingUnitsLabel = nullptr;
    QGroupBox* DataPollingGroupBox = nullptr;
    QCheckBox* DataPollCheckBox = nullptr;
    QLabel* DataPollLabel = nullptr;
    QLineEdit* DataPollIntervalEdit = nullptr;
    QLabel* DataPollUnitsLabel = nullptr;

protected:
    void SetHelpContexts() override;

private:
    void CheckBoxClick();
    bool FLoadedUseGlobal = true;
};

}  // namespace ovd
