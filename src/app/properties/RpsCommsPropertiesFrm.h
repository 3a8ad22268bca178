#pragma once
// The Comms page of a device, the first tab of its properties dialog: the comms settings frame over
// a copy of the device's settings that the page keeps for its life, the protocols and help topic of
// the device's model, and for a Morra whether it is attached to a monitor.

#include "app/properties/RPSPropertiesFrm.h"

#include <memory>

class QCheckBox;

namespace ovd {

class TCommsSettingsFrame;
struct TRpsNodeProperties;

class TRPSCommsPropertiesForm : public TRPSPropertiesForm {
    Q_OBJECT
public:
    explicit TRPSCommsPropertiesForm(TRpsNode& node, QWidget* parent = nullptr);
    ~TRPSCommsPropertiesForm() override;

    QString GetPageCaption() const override;
    void LoadPage() override;
    bool ValidatePage() override;
    void StorePage() override;
    void UpdateCommsControls() override;

    // The settings as the frame last stored them.
    const TRpsNodeProperties& KeptProperties() const { return *FProperties; }

    TCommsSettingsFrame* CSFrame = nullptr;
    QCheckBox* FyrnaAttachedToMorraCB = nullptr;

protected:
    void SetHelpContexts() override;

private:
    std::unique_ptr<TRpsNodeProperties> FreshWithKeptSettings() const;

    std::unique_ptr<TRpsNodeProperties> FProperties;
    int FHelpContext = 0;
    // The user changed the connection since it was loaded or last stored.
    bool FSettingsEdited = false;
};

}  // namespace ovd
