#pragma once
// The page of a Belko device's root node: the power system drawn as a schematic, the AC side on
// the left, the DC bus with its load and battery currents on the right, the battery string, the
// room temperature, and the racks (the rack layout panel) drawn on the DC bus; a column of
// buttons leads to the control-process pages, each with its process's state as an LED. The
// battery capacity is edited here. The rack panel's show-load choice is the page's view state.

#include "app/pages/SchematicControls.h"
#include "app/pages/ShowLoadFormState.h"
#include "devices/belko/pages/BelkoFrm.h"

#include <array>
#include <memory>
#include <vector>

namespace ovd {

class TBelkoRackLayoutForm;
class TLedSpeedButtonState;
class TOurSpeedButton;

class TBelkoSystemFormState : public TShowLoadFormState<TBelkoSystemFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TBelkoSystemFormState");
    using TShowLoadFormState::TShowLoadFormState;
};

class TBelkoSystemForm : public TBelkoForm, public TSchematicControls {
    Q_OBJECT
public:
    // The control buttons in the order of their LEDs.
    enum TControlButton {
        cbControlSummary, cbAVC, cbFC, cbTC, cbBCL, cbME, cbBT, cbPE, cbLVD, cbLVD2, cbLVDS1, cbLVDS2, cbLVDS3,
        cbCount
    };
    // The battery-current arrow's pictures.
    enum TArrowPicture { apDischarge, apCharge };

    TBelkoSystemForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TBelkoSystemForm() override;

    void SetEditMode(bool value) override;
    void FixDegreeSigns() override;
    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;

    // The captions, below the device's node, of the page a button leads to.
    static QStringList TargetOf(TControlButton button);
    void ControlButtonClick(TControlButton button);
    TOurSpeedButton* Button(TControlButton button) const { return FButtons[button]; }
    // The LED state a button shows; 0 for the control summary, which has none.
    std::uint8_t LedState(TControlButton button) const;
    TBelkoRackLayoutForm* RackLayout() const { return FRackLayout; }
    bool ACValuesShown() const { return FACValuesShown; }
    bool DischargeArrowShown() const { return ArrowNegative(); }

    QWidget* BelkoSystemPanel = nullptr;
    QWidget* RackHolder = nullptr;
    std::array<QPixmap, 2> ArrowImages;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void BeginEdit() override;
    void StoreEdit() override;

private:
    void FormCreate();
    void ShowLeds();
    void ShowACValues(bool shown);
    void StackSlaveButtons();

    TBelkoRackLayoutForm* FRackLayout = nullptr;
    std::array<TOurSpeedButton*, cbCount> FButtons{};
    std::vector<std::unique_ptr<TLedSpeedButtonState>> FLeds;
    bool FACValuesShown = true;
};

// The reader of the page's view state, for the window-layout file.
void RegisterBelkoSystemForm();

}  // namespace ovd
