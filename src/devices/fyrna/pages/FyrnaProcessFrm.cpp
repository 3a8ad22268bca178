/*
 * Supplies what the Fyrna process pages share: the panel's widgets under the page's own names, and
 * the float voltage, elapsed time and offset readings. A page gets its elapsed text from ElapsedOf
 * and passes it to ShowElapsedAndOffset together with its charging voltage.
 */
#include "devices/fyrna/pages/FyrnaProcessFrm.h"

#include "core/Format.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaControlFunction.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QLabel>
#include <cmath>

namespace ovd {

TFyrnaProcessForm::TFyrnaProcessForm(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName)
    : TProcessPageOf(owner, node, parentControl, panelName)
{
    ContentPanel = FPanel.ContentPanel;
    StatusText = FPanel.StatusText;
    ControlFunctionsButton = FPanel.ControlFunctionsButton;
}

const TMibObject* TFyrnaProcessForm::FloatVoltage() const
{
    return GetFyrna().Voltages ? GetFyrna().Voltages->Object(TFyrnaVoltages::voFloatVoltage) : nullptr;
}

QString TFyrnaProcessForm::ElapsedOf(const TFyrnaFunction* function) const
{
    // A null function or one that is not timed fails the cast and gives an empty text, so callers
    // need no check of their own. Whether the process is active is not tested here.
    const auto* timed = dynamic_cast<const TFyrnaTimedFunction*>(function);
    if (!timed || !timed->IsStartTimeValid())
        return QString();
    const float secondsOn = FyrnaNumericValue(timed->Object(TFyrnaTimedFunction::tfSecondsOn));
    if (!std::isfinite(secondsOn))
        return QString();
    return FyrnaElapsedMinutes(secondsOn, timed->GetStartTime());
}

void TFyrnaProcessForm::ShowElapsedAndOffset(QLabel* elapsed, QLabel* offset, bool active, const QString& activeElapsed,
                                             const TMibObject* voltage)
{
    // An inactive process keeps the offset at zero while its elapsed time reads "N/A". An active
    // one charging at 56.4 over a float voltage of 54.2 shows 2.2.
    double value = 0;
    if (active) {
        SetStaticText(elapsed, activeElapsed);
        value = FyrnaDisplayValue(voltage) - FyrnaDisplayValue(FloatVoltage());
    } else {
        SetStaticText(elapsed, TranslateText(QStringLiteral("N/A")));
    }
    // The offset shows as precisely as the float voltage it is taken from.
    const TMibObject* floatVoltage = FloatVoltage();
    // Without a float voltage object there is no spec to format by, so two decimals are used.
    SetStaticText(offset, floatVoltage ? floatVoltage->GetSpec()->FormatReal(static_cast<float>(value))
                                       : FloatToStrFixed(value, 2));
}

}  // namespace ovd
