/*
 * Implements one page for four device models as a template over the model's form class. The
 * constructor binds each setting to a function that finds its object in the device, and adds plain
 * value texts below the status. UpdateDisplay shows settings, state and readings when the device
 * is registered and has a BCL element, and unknown values otherwise.
 */
#include "devices/ryndo/pages/RyndoBatteryCurrentLimitFrm.h"

#include "core/Translations.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/common/RyndoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

namespace ovd {

template <class TBase>
TRyndoBatteryCurrentLimitFormOf<TBase>::TRyndoBatteryCurrentLimitFormOf(QWidget* owner, TNode& node,
                                                                        QWidget* parentControl, int helpContext,
                                                                        bool hasEngineRunEnable)
    : TRyndoProcessFormOf<TBase>(owner, node, parentControl, "BCLPanel"), FHelpContext(helpContext)
{
    // The stated return type turns each model's own element pointer into the common TRyndoBCL, so
    // the same getters compile for all four devices. The conversion needs the full element types,
    // hence the control element headers above.
    const auto bcl = [](auto& device) -> TRyndoBCL* { return device.BCL; };
    // The getter looks the element up again whenever it is called and gives null while there is
    // none, so no object pointer is kept in the page.
    BCLCombo = this->AddCombo("Battery Current Limit", "BCLCombo",
                              [bcl](auto& d) { return bcl(d) ? bcl(d)->EnableObject : nullptr; });
    CurrentLimitValue = this->AddEdit("Current Limit (A)", "CurrentLimitValue",
                                      [bcl](auto& d) { return bcl(d) ? bcl(d)->CurrentLimit : nullptr; });
    // Kept because UpdateDisplay rewrites this caption with the units of the device's object.
    CurrentLimitLabel = this->CaptionOf(CurrentLimitValue);
    // Without the enable the member stays null, so code that uses EngineRunCombo must test it
    // first.
    if (hasEngineRunEnable)
        EngineRunCombo = this->AddCombo("Engine Run", "EngineRunCombo",
                                        [bcl](auto& d) { return bcl(d) ? bcl(d)->EngineRunEnable : nullptr; });
    EngineRunLimitValue = this->AddEdit("Engine Run Limit (%)", "EngineRunLimitValue",
                                        [bcl](auto& d) { return bcl(d) ? bcl(d)->EngineRunLimit : nullptr; });
    // Rows appear in the order of these calls: settings above the status, measured values below
    // it.
    this->FPanel.AddStatus();
    EngineRunStatusValue = this->AddValue("Engine Run Status", "EngineRunStatusValue");
    OffsetVoltageValue = this->AddValue("Offset Voltage (V)", "OffsetVoltageValue");
    BatteryCurrentValue = this->AddValue("Battery Current (A)", "BatteryCurrentValue");
    OperatingVoltageValue = this->AddValue("Operating Voltage (V)", "OperatingVoltageValue");
}

template <class TBase>
void TRyndoBatteryCurrentLimitFormOf<TBase>::SetHelpContexts()
{
    SetHelpContext(this, FHelpContext);
    SetHelpContext(this->ContentPanel(), FHelpContext);
}

template <class TBase>
void TRyndoBatteryCurrentLimitFormOf<TBase>::UpdateDisplay()
{
    auto& device = this->Device();
    TRyndoBCL* bcl = device.BCL;
    if (device.Registered && bcl) {
        this->FPanel.ShowStatus(bcl->GetProcessState());
        this->FPanel.ShowSettings();
        this->ShowValue(EngineRunStatusValue, bcl->EngineRunState);
        this->ShowValue(OffsetVoltageValue, bcl->OffsetVoltage);
        // The current and the voltage come from other elements than the limit. Either may be
        // missing while the limit is there, so each is tested by itself and passed on as null.
        this->ShowValue(BatteryCurrentValue, device.Batteries ? device.Batteries->BatteryCurrent : nullptr);
        this->ShowValue(OperatingVoltageValue, device.Voltages ? device.Voltages->OperatingVoltage : nullptr);
        // An interface that names no units leaves the caption as it was rather than "()".
        const QString units =
            bcl->CurrentLimit && bcl->CurrentLimit->GetSpec() ? bcl->CurrentLimit->GetSpec()->GetUnitsText() : QString();
        // Units "A" give "Current Limit (A)".
        if (!units.isEmpty())
            CurrentLimitLabel->setText(TranslateFormat(QStringLiteral("Current Limit (%s)"), {units}));
    } else {
        // The caption keeps the units it showed last.
        this->FPanel.ShowUnknown();
    }
    // Runs after both branches, so the fields follow the user's right whether or not the device is
    // registered.
    this->FPanel.Edits.EnableByRight();
}

// The member definitions are in this file only, so the page classes in the header link against
// these four instantiations.
template class TRyndoBatteryCurrentLimitFormOf<TGelvoForm>;
template class TRyndoBatteryCurrentLimitFormOf<THestaForm>;
template class TRyndoBatteryCurrentLimitFormOf<TKembaForm>;
template class TRyndoBatteryCurrentLimitFormOf<TJarolForm>;

}  // namespace ovd
