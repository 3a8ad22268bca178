// Every page of a Lisko drawn to pictures where OVD_RENDER_DIR asks for them: the tree
// registered and not, the schematic with each lamp state, and in Fahrenheit.

#include "LiskoPagesWorld.h"
#include "app/pages/PageRender.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/TemperatureScale.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "devices/lisko/pages/LiskoLvdFrm.h"
#include "devices/lisko/pages/LiskoTempCompFrm.h"
#include "devices/lisko/pages/LiskoSchematicFrm.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <QScopeGuard>
#include <tuple>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class LiskoPagesRender : public LiskoPagesWorld {
protected:
    void Grab(const char* name)
    {
        QCoreApplication::processEvents();
        Panels.back()->grab().save(PageRenderDir() + QStringLiteral("/Lisko-") + QLatin1String(name) +
                                   QStringLiteral(".png"));
    }
};

TEST_F(LiskoPagesRender, EveryPageOfTheTreeDraws)
{
    if (PageRenderDir().isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR names no folder";
    Enable(QStringLiteral("LK-1"));
    RenderPageTree(*Node, QStringLiteral("LiskoUnregistered"));
    Online();
    AlarmPolledValues(54.25f, 12.5f, 25.0f, -3.5f);
    const int drawn = RenderPageTree(*Node, QStringLiteral("Lisko"));
    EXPECT_GE(drawn, 2);
    {
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        const auto back = qScopeGuard([] { ResetTemperatureScale(); });
        RenderPageTree(*Node, QStringLiteral("LiskoFahrenheit"));
    }

    TLiskoSchematicForm& page = Open<TLiskoSchematicForm>({}, {900, 700});
    auto* urgent = new TSystemAlarm(*Rps, 15);
    urgent->SetUrgent(true);
    auto* minor = new TSystemAlarm(*Rps, 16);
    {
        TAlarmUpdateBatch batch;
        urgent->Activate(false, -1, true);
        minor->Activate(false, -1, true);
    }
    page.UpdateAlarmIndicators();
    Grab("SchematicAlarmsLit");
    page.Timer1Timer();
    Grab("SchematicAlarmsDark");
    urgent->Acknowledge();
    minor->Acknowledge();
    page.UpdateAlarmIndicators();
    Grab("SchematicAlarmsAcknowledged");

    // The disconnect cycle of each system voltage.
    TLiskoLowVoltsDisconnect& lvd = *Rps->LowVoltsDisconnect;
    lvd.Enable->SetIntegerValue(255);
    for (const auto& [voltage, threshold, name] :
         {std::tuple{sv48VSystem, 42.0f, "Lvd48V"}, std::tuple{sv24VSystem, 21.0f, "Lvd24V"}}) {
        lvd.SystemVoltage = voltage;
        lvd.ThresholdVoltage->SetRealValue(threshold);
        lvd.Hysteresis->SetRealValue(4.0f);
        Open<TLiskoLowVoltsDisconnectForm>({"Control Processes", "LVD"}, {900, 700});
        Grab(name);
    }

    // The compensation curve of each slope sign, in either scale.
    TLiskoTemperatureCompensation& tc = *Rps->TemperatureCompensation;
    tc.Enable->SetIntegerValue(255);
    tc.ReferenceTemperature->SetRealValue(25.0f);
    for (const auto& [slope, scale, name] :
         {std::tuple{-72.0f, TTemperatureScale::kCelsius, "TempCompFallingC"},
          std::tuple{12.0f, TTemperatureScale::kCelsius, "TempCompRisingC"},
          std::tuple{-72.0f, TTemperatureScale::kFahrenheit, "TempCompFallingF"},
          std::tuple{12.0f, TTemperatureScale::kFahrenheit, "TempCompRisingF"}}) {
        GetTemperatureScale().SetScale(scale);
        const auto back = qScopeGuard([] { ResetTemperatureScale(); });
        tc.Slope->SetRealValue(slope);
        Open<TLiskoTempCompForm>({"Control Processes", "Temperature Compensation"}, {900, 760});
        Grab(name);
    }
}

}  // namespace
}  // namespace ovd::test
