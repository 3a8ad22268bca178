#pragma once
// The page of an Abrin device's root node: the power system drawn as a schematic, the AC feed and
// room temperature under the rack, the DC bus with its load and battery currents on the right, the
// battery string, and the rack of rectifiers (the rack layout panel) on the DC bus; a column of
// buttons leads to the control-process pages, each with its process's state as an LED. The battery
// capacity is edited here. The rack panel's show-load choice is the page's view state.

#include "app/pages/ShowLoadFormState.h"
#include "app/pages/SchematicControls.h"
#include "devices/abrin/pages/AbrinFrm.h"

#include <array>
#include <memory>

namespace ovd {

class TAbrinRackLayoutForm;
class TLedSpeedButtonState;
class TOurSpeedButton;

class TAbrinSystemFormState : public TShowLoadFormState<TAbrinSystemFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TAbrinSystemFormState");
    using TShowLoadFormState::TShowLoadFormState;
};

class TAbrinSystemForm : public TAbrinForm, public TSchematicControls {
    Q_OBJECT
public:
    // The control buttons; all but the summary show their process's LED.
    enum TControlButton { cbControlSummary, cbME, cbFC, cbTC, cbBCL, cbAVC, cbLVD, cbCount };
    // The pictures of ArrowImages by index: the arrow of a negative battery current, of one of 0 or more.
    static constexpr int kArrowNegative = 2;
    static constexpr int kArrowPositive = 3;

    TAbrinSystemForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TAbrinSystemForm() override;

    void FixDegreeSigns() override;
    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;

    // The captions, below the device's node, of the page a button leads to.
    static QStringList TargetOf(TControlButton button);
    void ControlButtonClick(TControlButton button);
    TOurSpeedButton* Button(TControlButton button) const { return FButtons[button]; }
    // The LED state a button shows; 0 for the control summary, which has none.
    std::uint8_t LedState(TControlButton button) const;
    TAbrinRackLayoutForm* RackLayout() const { return FRackLayout; }
    // The picture index the battery-current arrow shows.
    int ArrowPicture() const { return ArrowNegative() ? kArrowNegative : kArrowPositive; }

    QWidget* AbrinSystemPanel = nullptr;
    // Indexes 2 and 3 are the battery-current arrows; 0 and 1 are not used on this page.
    std::array<QPixmap, 4> ArrowImages;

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
    void ShowACValues();

    TAbrinRackLayoutForm* FRackLayout = nullptr;
    std::array<TOurSpeedButton*, cbCount> FButtons{};
    std::array<std::unique_ptr<TLedSpeedButtonState>, cbCount> FLeds;
    bool FACShown = true;
};

// The reader of the page's view state, for the window-layout file.
void RegisterAbrinSystemForm();

}  // namespace ovd
