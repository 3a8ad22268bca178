#pragma once
// The page of a Caspe device's root node: the power system as a schematic, the AC side on the
// left, the rack drawn on the DC bus, the bus, load and battery currents, and the battery drawn
// either as trays (with their values and alarm lamps) or as a string (with the room temperature),
// as the device reports its battery. The trays move down as the rack grows.

#include "app/pages/SchematicForm.h"
#include "devices/caspe/pages/CaspeFrm.h"

#include <QPixmap>
#include <array>

class QFrame;
class QGroupBox;
class QLabel;

namespace ovd {

class TCaspeRackLayoutForm;

class TCaspeSystemForm : public TSchematicFormOf<TCaspeForm> {
    Q_OBJECT
public:
    static constexpr int kTrayHelp = 7001;
    static constexpr int kStringHelp = 7002;
    // Battery capacity per tray, in Ah.
    static constexpr int kTrayCapacity = 16;
    // The battery-current arrow's pictures.
    enum TArrowPicture { apDischarge = 2, apCharge = 3 };

    TCaspeSystemForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void SetEditMode(bool value) override;

    TCaspeRackLayoutForm* RackLayout() const { return FRackLayout; }
    bool ACValuesShown() const { return FACShown; }
    bool ArrowNegative() const { return FArrowNegative; }
    // Moves the trays down by the rack's extra height and grows the content panel with it.
    void RackResized();

    QWidget* CaspeSystemPanel = nullptr;
    QFrame* XWireACHorizontal = nullptr;
    QFrame* XWireACVertical = nullptr;
    QFrame* XWireDCHorizontal = nullptr;
    QFrame* XWireDCVertical = nullptr;
    QGroupBox* PanelAC = nullptr;
    QLabel* ACVoltageValue = nullptr;
    QLabel* ACCurrentValue = nullptr;
    QLabel* XUnitACV = nullptr;
    QLabel* XUnitACA = nullptr;
    QWidget* BusPanel = nullptr;
    QLabel* BusVoltageValue = nullptr;
    QLabel* TotalRectifierCurrentValue = nullptr;
    QLabel* DistributionImage = nullptr;
    QGroupBox* PanelDC = nullptr;
    QWidget* LoadPanel = nullptr;
    QLabel* LoadCurrentValue = nullptr;
    QWidget* BatteryCurrentPanel = nullptr;
    QLabel* BatteryCurrentValue = nullptr;
    QLabel* BatteryCurrentArrowImage = nullptr;
    QLabel* TrayImage = nullptr;
    QLabel* BlankTray = nullptr;
    QLabel* TrayUrgent = nullptr;
    QLabel* TrayNonUrgent = nullptr;
    QGroupBox* TrayPanel = nullptr;
    QFrame* XWireTrayLower = nullptr;
    QFrame* XWireTrayUpper = nullptr;
    QLabel* NumberOfTraysValue = nullptr;
    QLabel* TrayTemperatureValue = nullptr;
    QLabel* dCLabel1 = nullptr;
    QLabel* BatteryCapacityValue = nullptr;
    QLabel* StateOfChargeValue = nullptr;
    QLabel* ReserveTimeValue = nullptr;
    QLabel* StateOfHealthValue = nullptr;
    QGroupBox* StringPanel = nullptr;
    QLabel* StringTemperatureValue = nullptr;
    QLabel* BatteryPaneldCLabel = nullptr;
    QLabel* BatteryCellsPerStringValue = nullptr;
    QLabel* C10CapacityValue = nullptr;
    QLabel* BatteryDischargeConditionValue = nullptr;
    QGroupBox* RoomPanel = nullptr;
    QLabel* ImageAuxTemperature = nullptr;
    QLabel* RoomTempValue = nullptr;
    QLabel* XUnitAuxTemp = nullptr;
    // Indexed by TArrowPicture.
    std::array<QPixmap, 4> ArrowImages;

protected:
    void FormCreate() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    void UpdateACValues();
    void ShowACValues(bool shown);
    void ShowBatteryLayout();
    void ShowBatteryArrow();
    void ShowUnregistered();

    TCaspeRackLayoutForm* FRackLayout = nullptr;
    bool FACShown = true;
    bool FArrowNegative = false;
    // Design-time places, which the rack's growth offsets.
    int FStringWireHeight = 0;
    int FTrayWireBaseHeight = 0;
    int FTrayWireHeight = 0;
    int FTrayImageTop = 0;
    int FBlankTrayTop = 0;
    int FTrayPanelTop = 0;
    int FTrayLowerWireTop = 0;
    int FTrayLampsTop = 0;
    int FPanelHeight = 0;
};

}  // namespace ovd
