// A Fyrna device placed on a map in the real main window, in a real browser window, over real
// node-tree and RPS-list files and the real facade on an upgraded embedded database: the edit
// toolbar's Fyrna tool and a click give a Fyrna node with its page nodes and a listed Fyrna
// device with its Rps row, and both are found again in the saved files.

#include "app/model/NodeTreeFixture.h"
#include "app/browser/ModalAnswer.h"
#include "db/facade/EventLogFixture.h"

#include "app/browser/BrowserFrm.h"
#include "app/browser/FormStateFile.h"
#include "app/browser/MDIContainerFrm.h"
#include "app/eventlog/FacadeRpsTableUpdates.h"
#include "app/main/MainFrm.h"
#include "app/maps/MapFrm.h"
#include "devices/fyrna/pages/FyrnaNode.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/ModalSafety.h"

#include <QMdiArea>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItem>

namespace ovd::test {
namespace {

class FyrnaMapEditEndToEndTest : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        ASSERT_TRUE(QFile::copy(OVD_SECURITY_FILE, GetAppConfig().GetUserListFileName()));
        ResetNodeClassTable();
        RegisterTestDeviceNodes();
        RegisterFyrnaNode();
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
    }
    void CloseWindows()
    {
        if (Main)
            Main->MdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TBrowser& Browser() const { return Window->BrowserForm().Browser(); }
    QAction* ToolButton(const QString& caption) const
    {
        for (QAction* button : Main->EditToolBar()->actions()) {
            if (button->text() == caption)
                return button;
        }
        return nullptr;
    }
    static QStringList ItemTexts(const QTreeWidgetItem& item)
    {
        QStringList texts;
        for (int i = 0; i < item.childCount(); ++i)
            texts << item.child(i)->text(0);
        return texts;
    }

    std::unique_ptr<TMainForm> Main;
    TMDIContainerForm* Window = nullptr;
    IRpsTableUpdates* FPreviousUpdates = nullptr;
    std::unique_ptr<TModalSafety> Safety;
};

TEST_F(FyrnaMapEditEndToEndTest, TheFyrnaToolPlacesAFyrnaNodeAndDeviceThatAreSaved)
{
    Main->SetEditLayoutMode(true);
    auto* page = dynamic_cast<TMapForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    QAction* fyrna = ToolButton(QStringLiteral("Fyrna"));
    ASSERT_TRUE(fyrna);
    fyrna->setChecked(true);
    ASSERT_TRUE(page->IsPlacingNewItem());
    QTest::mouseClick(page, Qt::LeftButton, {}, page->PictureArea().center());

    TMapHotSpotDef* def = GetNodeList().GetRoot()->FindMapHotSpotDef(QStringLiteral("Fyrna Hotspot1"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->BitmapName, QStringLiteral("DEFAULTRPSBITMAP"));
    auto* node = dynamic_cast<ovd::TFyrnaNode*>(def->Node);
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->Rps);
    const int rpsId = node->Rps->RpsId;
    EXPECT_EQ(GetRpsList().FindRps(rpsId), node->Rps);
    EXPECT_TRUE(dynamic_cast<TFyrnaIdentity*>(node->Rps->Identity.get()));
    const QStringList pages = {"System Summary", "System Identification", "Control Processes",
                               "Alarm Configuration", "Log Management"};
    QTreeWidgetItem* item = Browser().ItemOf(*node);
    ASSERT_TRUE(item);
    EXPECT_EQ(ItemTexts(*item), pages);
    EXPECT_EQ(Browser().ItemOf(*node->ControlProcessesNode())->childCount(), 8);

    // A page not built yet shows the browser's empty page.
    Browser().SelectNode(node->GetChild(0));
    EXPECT_EQ(Browser().CurrentNode(), node->GetChild(0));
    EXPECT_FALSE(Browser().SystemPage());

    WaitForWriter();
    const QString select = QStringLiteral("SELECT Name FROM Rps WHERE RpsID = %1").arg(rpsId);
    EXPECT_EQ(Rows(select), QStringList{"Fyrna Hotspot1"});
    Browser().SelectNode(GetNodeList().GetRoot());
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    EXPECT_FALSE(Browser().EditMode());

    // Both files read again from scratch.
    CloseWindows();
    ReleaseNodeList();
    ResetRpsList();
    GetRpsList().LoadFromFile();
    TRps* listed = GetRpsList().FindRps(rpsId);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->Identity->MonitorType, TMonitorType::Fyrna);
    ASSERT_FALSE(GetNodeList().LoadFailed());
    const TMapHotSpotDef* found = GetNodeList().GetRoot()->FindMapHotSpotDef(QStringLiteral("Fyrna Hotspot1"));
    ASSERT_TRUE(found);
    auto* reloaded = dynamic_cast<const ovd::TFyrnaNode*>(found->Node);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->Rps, listed);
    EXPECT_EQ(reloaded->GetChildCount(), pages.size());
}

}  // namespace
}  // namespace ovd::test
