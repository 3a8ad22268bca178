#pragma once
// The system page of models whose device's root node shows the power system as a schematic: the
// AC feed and room temperature, the DC bus with its load and battery currents, the battery string
// with its capacity edited here, the model's rack panel on the bus, and a column of buttons to the
// control-process pages with each process's state as an LED (TSystemControlButtons). The rack
// panel's show-load choice is the page's view state.
//
// The schematic kind (TSchematicFormOf) with the Mini models' drawing: a template over the model's
// page base (whose Device holds Voltages, Load and Batteries), its rack panel and its view-state
// class. A model's page gives its differences as a design table (captions, buttons, and which
// objects give the room temperature, the AC values and the switches of AC metering and fast
// charge) and where its panels and rack stand.

#include "app/controls/RackFrame.h"
#include "app/pages/ElementParts.h"
#include "app/pages/SchematicControls.h"
#include "app/pages/SchematicForm.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/SystemControlButtons.h"
#include "core/TemperatureScale.h"
#include "mib/EditableMibObject.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace ovd {

class TNode;

template <class TModelForm, class TRackLayout, class TFormState>
class TSchematicSystemFormOf : public TSchematicFormOf<TModelForm, TFormState>, public TSchematicControls {
public:
    using TDevice = std::remove_pointer_t<std::remove_const_t<decltype(TModelForm::Device)>>;

    // The pictures of ArrowImages by index: the arrow of a negative battery current, of one of 0
    // or more. 0 and 1 are not used on these pages.
    static constexpr int kArrowNegative = 2;
    static constexpr int kArrowPositive = 3;

    using TButton = TSystemButtonOf<std::function<int(const TDevice&)>>;
    // One of the device's objects, null where it has none.
    using TObjectOf = std::function<const TMibObject*(const TDevice&)>;
    struct TDesign {
        const char* FormName;
        const char* PanelName;
        TSchematicBatteryCaptions Captions;
        std::vector<TButton> Buttons;
        // Where a button click's faults are reported.
        const char* ClickWhere;
        // While the device is not registered the AC values are hidden, or read "?" where they stand.
        bool HidesACUnregistered;
        TObjectOf RoomTemperature;
        TObjectOf ACMeteringSwitch;
        TObjectOf ACVoltage;
        TObjectOf ACCurrent;
        TObjectOf FastChargeSwitch;
    };

    TSchematicSystemFormOf(QWidget* owner, TNode& node, QWidget* parentControl, TDesign design)
        : TSchematicFormOf<TModelForm, TFormState>(owner, node, parentControl), FDesign(std::move(design))
    {
        this->setObjectName(QString::fromLatin1(FDesign.FormName));
        auto* content = new QWidget(this->ScrollPanel);
        content->setObjectName(QString::fromLatin1(FDesign.PanelName));
        // The wires first: the panels and the racks stand on them.
        BuildSchematicControls(content, FDesign.Captions);
        ArrowImages[kArrowNegative] = BatteryArrowPicture(true, kArrowSize);
        ArrowImages[kArrowPositive] = BatteryArrowPicture(false, kArrowSize);
        // The design-time picture: a current of 0 or more.
        BatteryCurrentArrowImage->setPixmap(ArrowImages[kArrowPositive]);

        std::vector<TSystemControlButtons::TButton> buttons;
        for (const TButton& def : FDesign.Buttons) {
            std::function<int()> state;
            if (def.State)
                state = [this, get = def.State] { return get(*this->Device); };
            buttons.push_back({def.Name, def.Caption, def.Target, std::move(state)});
        }
        FButtons = std::make_unique<TSystemControlButtons>(*this, content, std::move(buttons), FDesign.ClickWhere);
        ControlPanel = FButtons->Panel;
        this->WireEditControl(BatteryCapacityValue);
    }

    void FixDegreeSigns() override
    {
        // The stored unit "dC" reads as the user's temperature unit.
        for (QLabel* units : {XUnitAuxTemp, XBatteryPanelUnitsTemp})
            units->setText(this->FixDegreeSign(WithTemperatureUnit(units->text())));
    }

    // The captions, below the device's node, of the page a button leads to.
    QStringList TargetOf(int button) const { return FButtons->TargetOf(button); }
    void ControlButtonClick(int button) { FButtons->GoToTarget(button); }
    TOurSpeedButton* Button(int button) const { return FButtons->Button(button); }
    // The LED state a button shows; 0 for one without an LED.
    std::uint8_t LedState(int button) const { return FButtons->LedState(button); }
    TRackLayout* RackLayout() const { return FRackLayout; }
    bool ACValuesShown() const { return FACShown; }
    // The picture index the battery-current arrow shows.
    int ArrowPicture() const { return ArrowNegative() ? kArrowNegative : kArrowPositive; }

    std::array<QPixmap, 4> ArrowImages;

protected:
    // Where the model's panels, wires and rack stand, laid out from the translated texts.
    struct TPlacement {
        // The left edge of the button column, which stands at the top.
        int ControlX;
        // The lowest bottom edge of the panels and rack.
        int Bottom;
    };
    virtual TPlacement PlaceSchematic() = 0;

    // The DC and battery panels one over the other right of the bus at busX, the battery no
    // higher than a gap below the bus at busY, the bus running down to both; the right edge of
    // the column.
    int PlaceDCColumn(int busX, int busY)
    {
        const int x = busX + kSchematicGap;
        const int width = std::max(DCPanel->width(), BatteryPanel->width());
        DCPanel->setGeometry(x, kSchematicMargin, width, DCPanel->height());
        BatteryPanel->setGeometry(x, std::max(DCPanel->geometry().bottom() + kSchematicGap, busY + kSchematicGap),
                                  width, BatteryPanel->height());
        const int loadY = DCPanel->geometry().center().y();
        const int batteryY = BatteryPanel->geometry().center().y();
        const int top = std::min(loadY, busY);
        XWireDCVertical->setGeometry(busX, top, kSchematicWireWidth, batteryY - top);
        XWireBattery->setGeometry(busX, batteryY, kSchematicGap, kSchematicWireWidth);
        XWireLoad->setGeometry(busX, loadY, kSchematicGap, kSchematicWireWidth);
        return x + width;
    }

    bool SavedChoice() const override { return FRackLayout->GetShowLoad(); }
    void ApplyChoice(bool showLoad) override { FRackLayout->SetShowLoad(showLoad); }

    void SetHelpContexts() override { SetSchematicHelpContexts(); }

    void SetScrollPanel() override { this->ScrollPanel->resize(SchematicPanel->size()); }

    void UpdateDisplay() override
    {
        BatteryCapacityValue->setEnabled(this->CanEdit());
        const bool registered = this->Device->Registered;
        FButtons->ShowLeds(registered);
        ShowACValues(registered);
        if (!registered) {
            ShowSchematicUnknown();
            if (this->CanUpdateControl(BatteryCapacityValue))
                BatteryCapacityValue->setText(QStringLiteral("?"));
            return;
        }
        using TVoltages = TProcessElementOf<decltype(TDevice::Voltages)>;
        using TLoad = TProcessElementOf<decltype(TDevice::Load)>;
        using TBatteries = TProcessElementOf<decltype(TDevice::Batteries)>;
        const TDevice& device = *this->Device;
        const auto& batteries = device.Batteries;
        ShowSchematicValues(
            {
                .BusVoltage = ProcessPartOf(device.Voltages, &TVoltages::BusVoltage),
                .LoadCurrent = ProcessPartOf(device.Load, &TLoad::LoadCurrent),
                .BatteryCurrent = ProcessPartOf(batteries, &TBatteries::BatteryCurrent),
                .BatteryTemperature = ProcessPartOf(batteries, &TBatteries::BatteryTemperature),
                .RoomTemp = FDesign.RoomTemperature(device),
                .CellsPerString = ProcessPartOf(batteries, &TBatteries::CellsPerString),
                .DischargeCondition = ProcessPartOf(batteries, &TBatteries::DischargeCondition),
                .FastChargeEnabled = batteries && SwitchedOn(FDesign.FastChargeSwitch(device)),
            },
            ArrowImages[kArrowNegative], ArrowImages[kArrowPositive]);
        if (const auto* capacity =
                dynamic_cast<const TEditableMibObject*>(ProcessPartOf(batteries, &TBatteries::TotalBatteryCapacity)))
            this->ShowMibObjectInEdit(BatteryCapacityValue, *capacity);
    }

    void BeginEdit() override
    {
        using TBatteries = TProcessElementOf<decltype(TDevice::Batteries)>;
        if (this->EditControl() != BatteryCapacityValue)
            return;
        if (auto* capacity = dynamic_cast<TEditableMibObject*>(
                ProcessPartOf(this->Device->Batteries, &TBatteries::TotalBatteryCapacity)))
            this->EditMibObject(*capacity);
    }

    void StoreEdit() override
    {
        if (this->EditControl() == BatteryCapacityValue)
            this->StoreEditText1();
        TModelForm::StoreEdit();
    }

    // Set by the model's page when it makes its rack panel.
    TRackLayout* FRackLayout = nullptr;
    std::unique_ptr<TSystemControlButtons> FButtons;

private:
    // The device's code for a process or a metering that is switched on.
    static constexpr int kEnabled = 20;
    static bool SwitchedOn(const TMibObject* onOff) { return CurrentIntegerOf(onOff) == kEnabled; }

    void FormCreate() override
    {
        FACShown = !ACVoltageValue->isHidden();
        for (QGroupBox* panel : {ACPanel, RoomPanel, DCPanel, BatteryPanel})
            panel->adjustSize();
        const TPlacement placed = PlaceSchematic();
        FButtons->LayOut({placed.ControlX, kSchematicMargin});
        SchematicPanel->resize(ControlPanel->geometry().right() + kSchematicMargin,
                               std::max(placed.Bottom, ControlPanel->geometry().bottom()) + kSchematicMargin);
        SetScrollPanel();
        FixDegreeSigns();
    }

    void ShowACValues(bool registered)
    {
        if (!registered && !FDesign.HidesACUnregistered) {
            for (QLabel* text : {ACVoltageValue, ACCurrentValue})
                text->setText(QStringLiteral("?"));
            return;
        }
        const TDevice& device = *this->Device;
        const bool shown = registered && SwitchedOn(FDesign.ACMeteringSwitch(device));
        // Shown or hidden only on a change: the flag follows what the controls show.
        if (shown != FACShown) {
            FACShown = shown;
            for (QWidget* w : std::array<QWidget*, 4>{ACVoltageValue, ACCurrentValue, XUnitACV, XUnitACA})
                w->setVisible(shown);
        }
        if (!shown)
            return;
        ACVoltageValue->setText(ValueTextOf(FDesign.ACVoltage(device)));
        ACCurrentValue->setText(ValueTextOf(FDesign.ACCurrent(device)));
    }

    const TDesign FDesign;
    bool FACShown = true;
};

}  // namespace ovd
