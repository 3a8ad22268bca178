// The Lisko's process pages: every caption that names a unit names the unit of the item its
// control shows, as the project's interface file gives it.

#include "LiskoPagesWorld.h"

#include "devices/lisko/LiskoBatteryTest.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "devices/lisko/pages/LiskoBatteryTestFrm.h"
#include "devices/lisko/pages/LiskoEqualiseFrm.h"
#include "devices/lisko/pages/LiskoLvdFrm.h"
#include "devices/lisko/pages/LiskoTempCompFrm.h"
#include "mib/FreeRangingEditableMibObject.h"
#include "mib/MibObjectSpec.h"

#include <QLabel>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// One spelling for each unit, whichever way a caption or an interface file writes it.
QString Unit(QString text)
{
    // Collapsing the blanks first lets the whole-text comparison below match a unit written with
    // stray spaces, such as "( mins )".
    text = text.simplified();
    // These replace inside the text, so a compound unit is unified as well: "mV/°C" and
    // "mV/degrees C" both become "mV/dC".
    text.replace(QStringLiteral("degrees C"), QStringLiteral("dC")).replace(QStringLiteral("°C"), QStringLiteral("dC"));
    static const std::pair<const char*, const char*> kSpellings[] = {
        {"mins", "min"}, {"minutes", "min"}, {"hrs", "h"}, {"hours", "h"}, {"hr", "h"}, {"secs", "s"}, {"seconds", "s"},
    };
    // The whole text has to equal a spelling, case included. "hours" becomes "h", but a compound
    // that merely contains "hr" is returned as it stands.
    for (const auto& [spelling, unit] : kSpellings)
        if (text == QLatin1String(spelling))
            return QLatin1String(unit);
    return text;
}

// The unit in brackets at the end of the caption of control; empty for none.
QString CaptionUnit(const QWidget& page, const QWidget* control)
{
    // Anchored to the end of the caption, and the inner class excludes brackets, so "Limit (high)
    // (mins)" yields "mins" and not the earlier group.
    static const QRegularExpression bracketed(QStringLiteral(R"(\(([^()]*)\)\s*$)"));
    // A label belongs to a control through its buddy, not its position, so a caption without the
    // buddy link counts as missing.
    for (const QLabel* label : page.findChildren<QLabel*>())
        if (label->buddy() == control) {
            const QRegularExpressionMatch match = bracketed.match(label->text());
            // A caption without brackets gives an empty string, which equals the units text of an
            // item that has no unit.
            return match.hasMatch() ? Unit(match.captured(1)) : QString();
        }
    // The non-fatal form is used because gtest's fatal assertions cannot return from a function
    // that has a result. The test goes on to compare the empty unit.
    ADD_FAILURE() << "no caption for " << control->objectName().toStdString();
    return {};
}

class LiskoCaptionUnits : public LiskoPagesWorld {};

// All six pages are opened first and compared afterwards, so the references taken here must stay
// valid until the loop at the end has run.
TEST_F(LiskoCaptionUnits, EveryCaptionNamesTheUnitOfItsItem)
{
    Online();
    TLisko& d = *Rps;
    // Pairs a widget with the item whose value it shows. The pairing is written out by hand, so a
    // new control with a unit needs its own row in the table below.
    struct TShown {
        QWidget* Control;
        const TMibObject* Object;
    };
    const QStringList processes{QStringLiteral("Control Processes")};
    const QStringList equalise = processes + QStringList{QStringLiteral("Equalise")};
    auto& e = Open<TLiskoEqualiseForm>(equalise);
    auto& pe = Open<TLiskoPeriodicEqualiseForm>(equalise + QStringList{QStringLiteral("Periodic Equalise")});
    auto& fc = Open<TLiskoFastChargeForm>(equalise + QStringList{QStringLiteral("Fast Charge")});
    auto& bt = Open<TLiskoBatteryTestForm>(processes + QStringList{QStringLiteral("Battery Test")});
    auto& lvd = Open<TLiskoLowVoltsDisconnectForm>(processes + QStringList{QStringLiteral("LVD")});
    auto& tc = Open<TLiskoTempCompForm>(processes + QStringList{QStringLiteral("Temperature Compensation")});
    // The periodic page takes its duration and increment from Equalise, not from PeriodicEqualise:
    // both pages edit the same two items.
    const std::pair<QWidget*, std::vector<TShown>> pages[] = {
        {&e, {{e.DurationValue, d.Equalise->Duration.get()}, {e.VoltageIncrementValue, d.Equalise->VoltageIncrement.get()}}},
        {&pe,
         {{pe.IntervalValue, d.PeriodicEqualise->Interval.get()},
          {pe.DurationValue, d.Equalise->Duration.get()},
          {pe.VoltageIncrementValue, d.Equalise->VoltageIncrement.get()}}},
        {&fc,
         {{fc.VoltsThresholdValue, d.FastCharge->StartVoltage.get()},
          {fc.StartCurrentValue, d.FastCharge->StartCurrent.get()},
          {fc.FailTimeValue, d.FastCharge->MinimumMainsFailTime.get()},
          {fc.RechargeValue, d.FastCharge->ChargeRatio.get()}}},
        {&bt,
         {{bt.TerminationVoltageValue, d.BatteryTest->TerminationVoltage.get()},
          {bt.DurationValue, d.BatteryTest->Duration.get()}}},
        {&lvd,
         {{lvd.DisconnectVoltageValue, d.LowVoltsDisconnect->ThresholdVoltage.get()},
          {lvd.HysteresisValue, d.LowVoltsDisconnect->Hysteresis.get()}}},
        {&tc, {{tc.SlopeValue, d.TemperatureCompensation->Slope.get()}}},
    };
    for (const auto& [page, shown] : pages)
        for (const TShown& s : shown) {
            // Fatal, because the comparison and its message both dereference the spec.
            ASSERT_TRUE(s.Object && s.Object->GetSpec()) << s.Control->objectName().toStdString();
            // Both sides go through Unit, so "(mins)" on the page agrees with "minutes" in the
            // specification, while a real difference such as "min" against "h" still fails.
            EXPECT_EQ(CaptionUnit(*page, s.Control), Unit(s.Object->GetSpec()->GetUnitsText()))
                << page->objectName().toStdString() << " " << s.Control->objectName().toStdString() << " of "
                << s.Object->GetSpec()->ComponentName.toStdString();
        }
}

}  // namespace
}  // namespace ovd::test
