// The Fyrna identity page and the I/O module page on devices bound to the project's interfaces:
// "?" before registration, the identity's texts with their hints or "N/A", the reset time from the
// seconds-on counter, and the module statuses of a release-4 device.

#include "FyrnaPagesWorld.h"

#include "alarms/AlarmNotifier.h"
#include "core/DateTime.h"
#include "devices/fyrna/FyrnaChannelElement.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "devices/fyrna/FyrnaSystem.h"
#include "devices/fyrna/pages/FyrnaIdentityFrm.h"
#include "devices/fyrna/pages/FyrnaVarelStatusFrm.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Runs the open pages through changes of the device's registration flag and polled values, and
// reads the results back from their labels. CheckIdentity holds the whole sequence for the
// identity page, and the three identity tests only vary the interface numbers and the texts the
// interface has. It opens the page before any value is polled, so the checks cover updates of a
// page already shown. The module test does the same for the status labels, while Render polls
// first and then draws the panel.
class FyrnaIdentityPages : public FyrnaPagesWorld {
protected:
    void CheckIdentity(int config, int realTime, bool hasSite, bool hasBoard);
};

// A device of those interfaces: "?" until registered, then its identity; the site texts are their
// own hints, or "N/A" without a hint when the interface has none; so is the board's software version.
void FyrnaIdentityPages::CheckIdentity(int config, int realTime, bool hasSite, bool hasBoard)
{
    TFyrna& rps = Online(config, realTime);
    // Cleared before the page opens, so that its first fill is the unregistered one.
    rps.Registered = false;
    auto& page = Open<TFyrnaIdentityForm>({"System Identification"});
    for (QLabel* value : {page.SystemType, page.SiteName, page.CpuSerialNumber, page.LastResetOn, page.RealtimeInterface})
        EXPECT_EQ(value->text(), "?") << value->objectName().toStdString();
    EXPECT_EQ(page.SiteName->toolTip(), "");
    // Registered before its seconds-on counter was read: no reset time yet.
    rps.Registered = true;
    // The page is already open, so the changed flag is followed by a notification that makes it
    // fill its labels again.
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.LastResetOn->text(), "?");
    rps.Registered = false;

    TFyrnaSystem& system = *rps.System;
    // Polled only for an interface that has these texts; the "N/A" checks below rely on their
    // being left out otherwise.
    if (hasSite)
        Poll(rps, {{system.Object(TFyrnaSystem::soSiteName), "North Ridge"},
                   {system.Object(TFyrnaSystem::soSiteAddress), "1 Long Road"}});
    if (hasBoard)
        Poll(rps, {{system.Object(TFyrnaSystem::soCpuBoard), "4.2.1"}});
    Poll(rps, {{system.Object(TFyrnaSystem::soSystemType), "Plant 48"},
               {system.Object(TFyrnaSystem::soSystemLocation), "Hill"},
               {system.Object(TFyrnaSystem::soSecondsOn), "90000"}});
    rps.Registered = true;
    // Date-times count in days: 90000 seconds are 90000 / 86400.0 = 1.0417 days, or one day and
    // one hour. The divisor must stay a floating-point number, as integer division would give 1
    // and lose the hour. The page takes its own "now" between the two readings, so its text may
    // match either one when the clock ticks over in between.
    const QString resetBefore = DateTimeToStr(NowDateTime() - 90000 / 86400.0);
    rps.NotifyValuesChanged();
    const QString resetAfter = DateTimeToStr(NowDateTime() - 90000 / 86400.0);
    EXPECT_EQ(page.SystemType->text(), "Plant 48");
    EXPECT_EQ(page.SystemLocation->text(), "Hill");
    EXPECT_EQ(page.SiteName->text(), hasSite ? "North Ridge" : "N/A");
    EXPECT_EQ(page.SiteName->toolTip(), hasSite ? "North Ridge" : "");
    EXPECT_EQ(page.SiteAddress->text(), hasSite ? "1 Long Road" : "N/A");
    EXPECT_EQ(page.SiteAddress->toolTip(), hasSite ? "1 Long Road" : "");
    // No serial number is polled in this method; the device already has this one.
    EXPECT_EQ(page.CpuSerialNumber->text(), "FY-0001");
    EXPECT_TRUE(page.LastResetOn->text() == resetBefore || page.LastResetOn->text() == resetAfter)
        << page.LastResetOn->text().toStdString();
    EXPECT_EQ(page.CpuSoftwareVersion->text(), hasBoard ? "4.2.1" : "N/A");
    EXPECT_EQ(page.ConfigInterface->text(), QString::number(config));
    EXPECT_EQ(page.RealtimeInterface->text(), QString::number(realTime));
    page.GoToSystemSchematic->click();
    // With no path recorded the index is -1, for which value() gives a default-made entry instead
    // of reading out of range.
    EXPECT_EQ(Browser.Paths.value(Browser.Paths.size() - 1), Node->GetPath());
}

TEST_F(FyrnaIdentityPages, Release3IdentityWithItsSite)
{
    CheckIdentity(130, 40, true, false);
}

TEST_F(FyrnaIdentityPages, Release2IdentityWithoutSiteTexts)
{
    CheckIdentity(60, 38, false, false);
}

TEST_F(FyrnaIdentityPages, Release4IdentityWithTheBoardsSoftwareVersion)
{
    CheckIdentity(200, 106, true, true);
}

TEST_F(FyrnaIdentityPages, TheModulePageShowsTheElementsModulesAndLeavesTheOthers)
{
    TFyrna& rps = Online(200, 106);
    rps.Registered = false;
    auto& page = Open<TFyrnaVarelStatusForm>({"I/O Module Status"});
    for (QLabel* status : page.ModuleStatus)
        EXPECT_EQ(status->text(), "?");

    // The cast to a reference throws std::bad_cast if these interface numbers did not give a
    // release-4 device.
    const TFyrnaVarelStatusElement& varel = *dynamic_cast<TFyrnar4&>(rps).VarelStatus;
    // Asserted because modules 0 to 2 are read below and label 3 has to be the first one without a
    // module.
    ASSERT_EQ(varel.GetModuleCount(), 3) << "the interface's table";
    // A marker typed into the label: an update that wrote beyond the three modules would replace
    // it.
    page.ModuleStatus[3]->setText(QStringLiteral("kept"));
    rps.Registered = true;
    Poll(rps, {{varel.GetModule(0).StatusObject, "1"}, {varel.GetModule(1).StatusObject, "2"},
               {varel.GetModule(2).StatusObject, "1"}});
    EXPECT_EQ(page.ModuleStatus[0]->text(), "1");
    EXPECT_EQ(page.ModuleStatus[1]->text(), "2");
    EXPECT_EQ(page.ModuleStatus[2]->text(), "1");
    EXPECT_EQ(page.ModuleStatus[3]->text(), "kept") << "beyond the element's modules";
    EXPECT_EQ(page.ModuleStatus[15]->text(), "?");

    // Unlike the registered update, which left label 3 alone, losing the registration resets the
    // whole row, the marker included.
    rps.Registered = false;
    rps.NotifyValuesChanged();
    for (QLabel* status : page.ModuleStatus)
        EXPECT_EQ(status->text(), "?");
}

// The identity page in a language whose texts are longer, and the module page; to PNGs under
// OVD_RENDER_DIR.
TEST_F(FyrnaIdentityPages, Render)
{
    if (RenderDir().isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    UseLongerTexts({"System Type", "System Location", "Site Name", "Last Reset On", "CPU Software Version",
                    "Realtime Interface", "System Schematic", "Module No.", "Status"});
    TFyrna& rps = Online(200, 106);
    TFyrnaSystem& system = *rps.System;
    Poll(rps, {{system.Object(TFyrnaSystem::soSystemType), "Plant 48"},
               {system.Object(TFyrnaSystem::soSiteName), "North Ridge Repeater Station"},
               {system.Object(TFyrnaSystem::soSiteAddress), "1 Long Road, Far Valley"},
               {system.Object(TFyrnaSystem::soCpuBoard), "4.2.1"},
               {system.Object(TFyrnaSystem::soSecondsOn), "90000"}});
    Open<TFyrnaIdentityForm>({"System Identification"});
    Render(*Panel, QStringLiteral("FyrnaIdentity"));
    const TFyrnaVarelStatusElement& varel = *dynamic_cast<TFyrnar4&>(rps).VarelStatus;
    // Only two of the three modules get a status here, so the picture also has a module whose
    // status was not polled.
    Poll(rps, {{varel.GetModule(0).StatusObject, "1"}, {varel.GetModule(1).StatusObject, "2"}});
    Open<TFyrnaVarelStatusForm>({"I/O Module Status"});
    Render(*Panel, QStringLiteral("FyrnaVarelStatus"));
}

}  // namespace
}  // namespace ovd::test
