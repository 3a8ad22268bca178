#pragma once
// The real main window with one browser window, over real node-tree and RPS-list files and the
// real facade on an upgraded embedded database, with the test device nodes and the map pages:
// what the map-editing end-to-end tests start from; and the main window's part in the alarm list.

#include "app/model/NodeTreeFixture.h"
#include "db/facade/EventLogFixture.h"

#include "alarms/AlarmList.h"

#include "app/browser/BrowserFrm.h"
#include "app/browser/FormStateFile.h"
#include "app/browser/MDIContainerFrm.h"
#include "app/eventlog/FacadeRpsTableUpdates.h"
#include "app/main/MainFrm.h"
#include "app/main/MainWindowServices.h"
#include "app/maps/MapFrm.h"
#include "core/TemperatureScale.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/ModalSafety.h"
#include "polling/GlobalPendingChangeList.h"
#include "TestPaths.h"

#include <QMdiArea>
#include <QTest>
#include <QToolBar>
#include <optional>

namespace ovd::test {

// The main window's part in the alarm list, as the program registers it.
class TMainFormAlarmHost : public IAlarmListHost, public IAlarmCounts {
public:
    explicit TMainFormAlarmHost(TMainForm& form) : Form(form) {}
    bool ApplicationShuttingDown() const override { return false; }
    void BeginEventLogUpdate() override { Form.BeginEventLogUpdate(); }
    void EndEventLogUpdate() override { Form.EndEventLogUpdate(); }
    void UpdateAlarmIndicators() override { Form.UpdateAlarmIndicators(); }
    int GetUnacknowledgedCount() const override { return GetGlobalAlarmList().GetUnacknowledgedCount(); }
    int GetAcknowledgedCount() const override { return GetGlobalAlarmList().GetAcknowledgedCount(); }
    TMainForm& Form;
};

class MainWindowMapEditTest : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        ASSERT_TRUE(QFile::copy(SecurityFile(), GetAppConfig().GetUserListFileName()));
        ResetNodeClassTable();
        RegisterTestDeviceNodes();
        RegisterNodeClasses();
        FPreviousUpdates = SetRpsTableUpdates(&FacadeRpsTableUpdates());
        GetRpsList().SaveToFile();
        QDir().mkpath(GetAppConfig().GetMapPath());
        MainWindowOpeners() = {};
        RegisterBrowserWindows();
        RegisterMapPages();
        Main = CreateForm<TMainForm>(std::make_unique<TMemoryDictionary>(QList<TMemoryRow>{}));
        Main->resize(1000, 700);
        Main->show();
        Window = TMDIContainerForm::Create(*Main);
        Safety = std::make_unique<TModalSafety>();
    }
    void TearDown() override
    {
        CloseWindows();
        Main.reset();
        WaitForWriter();
        SetMapFormFactory({});
        ReleaseNodeList();
        SetRpsTableUpdates(FPreviousUpdates);
        ResetNodeClassTable();
        UnregisterTestNodeClasses();
        MainWindowOpeners() = {};
        EventLogTest::TearDown();
        // After the devices: what their edits left pending goes with them.
        FreeGlobalPendingChangeList();
        // The main window took the scale of its dictionary's locale.
        ResetTemperatureScale();
    }
    // Node classes of the test beyond the test device nodes.
    virtual void RegisterNodeClasses() {}

    void CloseWindows()
    {
        if (Main)
            Main->MdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TBrowser& Browser() const { return Window->BrowserForm().Browser(); }
    // Browser > Edit Layout, a device model's tool on the edit toolbar and a click in the middle of
    // the map, or at that point of its picture: the hot spot placed, found by name (by default the
    // name the tool gives its first one); null for none. Map editing is left on.
    TMapHotSpotDef* PlaceWithTool(const QString& tool, const QString& name = {}, std::optional<QPoint> at = {})
    {
        Main->SetEditLayoutMode(true);
        TMapForm* map = MapPage();
        QAction* button = ToolButton(tool);
        if (!map || !button)
            return nullptr;
        button->setChecked(true);
        EXPECT_TRUE(map->IsPlacingNewItem());
        const QRect area = map->PictureArea();
        QTest::mouseClick(map, Qt::LeftButton, {}, at ? area.topLeft() + *at : area.center());
        return GetNodeList().GetRoot()->FindMapHotSpotDef(name.isEmpty() ? tool + QStringLiteral(" Hotspot1") : name);
    }
    TMapForm* MapPage() const { return dynamic_cast<TMapForm*>(Browser().SystemPage()); }
    QAction* ToolButton(const QString& caption) const
    {
        for (QAction* button : Main->EditToolBar()->actions()) {
            if (button->text() == caption)
                return button;
        }
        return nullptr;
    }

    std::unique_ptr<TMainForm> Main;
    TMDIContainerForm* Window = nullptr;
    IRpsTableUpdates* FPreviousUpdates = nullptr;
    std::unique_ptr<TModalSafety> Safety;
};

}  // namespace ovd::test
