#pragma once
// The page of a Fyrna device's root node: the power system drawn with its live values (mean AC
// voltage, bus voltage, rectifier, load and battery currents, battery temperature and capacity),
// the urgent and non-urgent lamps, buttons to the alarm, control and summary pages, and the
// rectifier racks built from the device's rack layout. The page shows the first rack or all of
// them; the controls right of the racks (property "Tag" 1) move with the racks' right edge so
// that the drawing always fits. The page stands on the kit's schematic kind, whose saved choice is
// the show-all.

#include "app/pages/AlarmLamps.h"
#include "app/pages/SchematicForm.h"
#include "devices/fyrna/pages/FyrnaFrm.h"
#include "devices/fyrna/pages/FyrnaRack.h"

#include <QTimer>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace ovd {

struct TFyrnaSchematicChoice {
    bool ShowAllRacks = false;
};
class TFyrnaSchematicFormState
    : public TSchematicFormStateOf<TFyrnaSchematicFormState, TFyrnaSchematicChoice, &TFyrnaSchematicChoice::ShowAllRacks> {
public:
    static inline const QString kClassName = QStringLiteral("TFyrnaSchematicFormState");
    using TSchematicFormStateOf::TSchematicFormStateOf;
};

class TFyrnaSchematicForm : public TSchematicFormOf<TFyrnaForm, TFyrnaSchematicFormState> {
    Q_OBJECT
public:
    // The content panel's least size; the racks' controls were laid out for a rack this wide.
    static constexpr QSize kPanelSize{600, 457};
    static constexpr int kLaidOutRackWidth = 110;

    TFyrnaSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TFyrnaSchematicForm() override;

    void FixDegreeSigns() override;
    void PropertiesChanged() override;
    void UpdateAlarmIndicators() override;
    bool HasDataAge() const override { return true; }
    double GetDataAge() const override;
    void systemMenuPopup() override;

    void ExpandRackButtonClick();
    void AlarmFlashTimerTimer();
    void UpdateDataAgeTimerTimer();
    void GoToControlSummaryClick();
    void GoToAlarmsClick();
    void GoToSystemSummaryClick();
    void RackLayout1Click();

    void UpdateRacks();
    void UpdateRectifiers();
    void AdjustPanelHeight();
    void ShiftTaggedControls(int delta);
    void ShowRectifier(int rectifierNumber);

    int RackCount() const { return static_cast<int>(FRacks.size()); }
    // 1-based.
    TFyrnaRack& Rack(int index) const { return *FRacks.at(static_cast<std::size_t>(index - 1)); }
    bool ShowAllRacks() const { return FShowAllRacks; }
    bool AlarmsDirty() const { return FAlarmsDirty; }
    bool FlashPhase() const { return FFlashPhase; }

    QWidget* SchematicPanel = nullptr;
    QGroupBox* PanelAC = nullptr;
    QGroupBox* PanelDC = nullptr;
    QGroupBox* BatteryPanel = nullptr;
    QLabel* MeanACVoltsIn = nullptr;
    QLabel* MeanACPowerIn = nullptr;
    QLabel* MeanACPowerInUnit = nullptr;
    QLabel* Voltage = nullptr;
    QLabel* RectifierCurrent = nullptr;
    QLabel* LoadCurrent = nullptr;
    QLabel* BatteryCurrent = nullptr;
    QLabel* BatteryTemperature = nullptr;
    QLabel* Label111 = nullptr;
    QLabel* BatteryCapacity = nullptr;
    QLabel* BatteryCapacityRemaining = nullptr;
    QLabel* DCMetering = nullptr;
    QLabel* DCMeteringUnit = nullptr;
    QWidget* BusLine = nullptr;
    QWidget* ControlPanel = nullptr;
    QGroupBox* AlarmPanel = nullptr;
    QLabel* UrgentAlarmLED = nullptr;
    QLabel* NonUrgentAlarmLED = nullptr;
    QPushButton* GoToAlarms = nullptr;
    QWidget* SummaryBtnPanel = nullptr;
    QPushButton* GoToControlSummary = nullptr;
    QPushButton* GoToSystemSummary = nullptr;
    QWidget* ExpandRackButtonPanel = nullptr;
    QToolButton* ExpandRackButton = nullptr;
    QTimer AlarmFlashTimer;
    TDataAgeTimer UpdateDataAgeTimer{*this};
    QAction* RackLayout1 = nullptr;

protected:
    void FormCreate() override;
    bool SavedChoice() const override { return FShowAllRacks; }
    void ApplyChoice(bool showAllRacks) override;
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void RpsReplaced(TRps& next) override;

private:
    void GoToPage(const char* caption);
    void ShowLamps();
    // The racks' right edge: the last shown rack's.
    int RacksRight() const;
    std::unique_ptr<TFyrnaRack> NewRack(int rackNumber, int left);
    // Runs body with the page's updates held, then lets them go (even on failure).
    template <class F>
    void Locked(F body);

    std::vector<std::unique_ptr<TFyrnaRack>> FRacks;
    bool FShowAllRacks = false;
    bool FLargeRacks = false;
    bool FRacksReversed = false;
    bool FAlarmsDirty = false;
    bool FFlashPhase = false;
};

// The Fyrna root node's page and the reader of its view state.
void RegisterFyrnaSchematicForm();

}  // namespace ovd
