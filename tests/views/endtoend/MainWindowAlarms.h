#pragma once
// The real main window of the map-editing tests as the alarm list's host, with the log views
// registered: the alarm view and the event log open in its browser window, over the real global
// alarm list.

#include "app/maps/endtoend/MainWindowMapEdit.h"

#include "app/browser/ViewServices.h"
#include "devices/framework/RpsAlarmBehaviour.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/EventLogFrm.h"
#include "views/forms/LogViews.h"

namespace ovd::test {

class MainWindowAlarmsTest : public MainWindowMapEditTest {
protected:
    void SetUp() override
    {
        MainWindowMapEditTest::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
        Host = std::make_unique<TMainFormAlarmHost>(*Main);
        FPreviousHost = SetAlarmListHost(Host.get());
        FPreviousCounts = SetAlarmCounts(Host.get());
        RegisterLogViews();
    }
    // Devices and their nodes go first, in the test's own TearDown.
    void TearDown() override
    {
        CloseWindows();
        FreeGlobalAlarmList();
        SetAlarmListHost(FPreviousHost);
        SetAlarmCounts(FPreviousCounts);
        RegisterRpsAlarmBehaviourClass({});
        ResetBrowserServices();
        MainWindowMapEditTest::TearDown();
    }

    TAlarmForm* AlarmView()
    {
        Browser().SetViewType(bvAlarms);
        return dynamic_cast<TAlarmForm*>(Browser().ViewPage());
    }
    TEventLogForm* EventLogView()
    {
        Browser().SetViewType(bvEventLog);
        return dynamic_cast<TEventLogForm*>(Browser().ViewPage());
    }

    std::unique_ptr<TMainFormAlarmHost> Host;

private:
    IAlarmListHost* FPreviousHost = nullptr;
    IAlarmCounts* FPreviousCounts = nullptr;
};

}  // namespace ovd::test
