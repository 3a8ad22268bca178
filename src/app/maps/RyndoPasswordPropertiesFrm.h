#pragma once
// The Password page of the devices that log in with a password (the Gelvo, Hesta, Kemba and Jarol
// and the models derived from them): the password the program logs in with before control
// processes and edits. Each of those models registers its monitor type.

#include "app/properties/RPSPropertiesFrm.h"
#include "core/MonitorType.h"

class QLineEdit;

namespace ovd {

class TRps;

void RegisterPasswordModel(TMonitorType monitorType);
// Empties the registrations (tests).
void ResetPasswordModels();

class TRyndoPasswordPropertiesForm : public TRPSPropertiesForm {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 9952;

    explicit TRyndoPasswordPropertiesForm(TRpsNode& node, QWidget* parent = nullptr);

    // The device's model has registered for the page.
    static bool IsForRps(const TRps& rps);

    QString GetPageCaption() const override;
    void LoadPage() override;
    void UpdateCommsControls() override;
    bool ValidatePage() override { return true; }
    void StorePage() override;
    void AfterStore() override {}

    QLabel* PasswordLabel = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void SetHelpContexts() override;

private:
    QString ModelName() const;
};

}  // namespace ovd
