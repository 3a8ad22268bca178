// The Fyrna summary and control-process pages in a language whose texts are longer than the
// program's own: every caption, label and button text of a page, lengthened, is still shown whole.
// With OVD_RENDER_DIR set each page is also saved there as a picture to look at.

#include "FyrnaPagesWorld.h"
#include "../../../i18n/forms/LongTexts.h"

#include "devices/fyrna/pages/FyrnaBatteryCurrentLimitFrm.h"
#include "devices/fyrna/pages/FyrnaControlSummaryFrm.h"
#include "devices/fyrna/pages/FyrnaFastChargeFrm.h"
#include "devices/fyrna/pages/FyrnaManualEqualiseFrm.h"
#include "devices/fyrna/pages/FyrnaPeriodicEqualiseFrm.h"
#include "devices/fyrna/pages/FyrnaSummaryGaugeFrm.h"
#include "devices/fyrna/pages/FyrnaTempCompFrm.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class FyrnaPagesLongTexts : public FyrnaPagesWorld {
protected:
    // Every text of the page's own language, lengthened, for the French the main window speaks.
    void SpeakLongerTexts(const QStringList& natives)
    {
        Main.reset();
        Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
        for (TUserAccessRights right : {ar_ConfigChanges, ar_ControlProcesses})
            Main->User.SetRight(right, true);
    }
    template <class TPage>
    void Check(std::initializer_list<const char*> path, const char* name)
    {
        SCOPED_TRACE(name);
        SpeakLongerTexts({});
        const QStringList natives = ShownTexts(Open<TPage>(path));
        Panel.reset();
        SpeakLongerTexts(natives);
        TPage& page = Open<TPage>(path);
        Node->Rps->NotifyValuesChanged();
        EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLongerText));
        EXPECT_EQ(ClippedTexts(page).filter(kLongerText), QStringList{});
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty()) {
            // Wide enough for the whole page: no scroll bars in the picture.
            Panel->resize(1500, 1000);
            QCoreApplication::processEvents();
            page.grab().save(out + QStringLiteral("/FyrnaLongTexts-%1.png").arg(QLatin1String(name)));
        }
        Panel.reset();
    }
};

TEST_F(FyrnaPagesLongTexts, EveryTextOfTheSummaryAndProcessPagesIsShownWhole)
{
    TFyrna& rps = Online();
    // The settings as a poll of the configuration leaves them: read, all 0.
    for (int i = 0; i < rps.MibObjects.Count(); ++i) {
        auto* setting = dynamic_cast<TEditableMibObject*>(rps.MibObjects.GetMibObject(i));
        if (setting && !setting->GetValueIsSet()) {
            setting->SetValueAsString(QStringLiteral("0"));
            setting->PolledValueChanged();
        }
    }
    Check<TFyrnaSummaryGaugeForm>({"System Summary"}, "Summary");
    Check<TFyrnaControlSummaryForm>({"Control Processes"}, "ControlSummary");
    Check<TFyrnaManualEqualiseForm>({"Control Processes", "Manual Equalise"}, "ManualEqualise");
    Check<TFyrnaPeriodicEqualiseForm>({"Control Processes", "Periodic Equalise"}, "PeriodicEqualise");
    Check<TFyrnaFastChargeForm>({"Control Processes", "Fast Charge"}, "FastCharge");
    Check<TFyrnaTempCompForm>({"Control Processes", "Temperature Compensation"}, "TemperatureCompensation");
    Check<TFyrnaBatteryCurrentLimitForm>({"Control Processes", "Battery Current Limit"}, "BatteryCurrentLimit");
}

}  // namespace
}  // namespace ovd::test
