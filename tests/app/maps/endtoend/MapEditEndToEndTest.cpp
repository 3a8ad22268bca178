// Map editing on the map page over the real node-tree and RPS-list files, with the facade
// registered for the Rps table on an upgraded copy of the installed database: a device placed by
// its tool gets its device and its row; renamed in place, dragged and saved, it is found where it
// was dropped, under its new name, once the node tree is read again.

#include "app/eventlog/NodeTreeRpsTableFixture.h"
#include "app/maps/MapPageFixture.h"

namespace ovd::test {
namespace {

class MapEditEndToEndTest : public NodeTreeRpsTableTest {
protected:
    void TearDown() override
    {
        Page.reset();
        NodeTreeRpsTableTest::TearDown();
    }

    TRecordingMapBrowser Browser;
    TManualTimers Timers;
    std::unique_ptr<TMapForm> Page;
};

TEST_F(MapEditEndToEndTest, APlacedDeviceRenamedAndDraggedIsFoundWhereItWasDropped)
{
    TNodeList& nodes = GetNodeList();
    nodes.BuildTreeView(Browser.Items);
    TMapNode& root = *nodes.GetRoot();
    Browser.Editing = true;
    Page = std::make_unique<TMapForm>(nullptr, root, nullptr, Timers.Factory());
    Page->CreateStep();
    Page->resize(500, 400);
    Page->SetBrowser(&Browser);
    Page->show();

    Browser.Tool = {TMapTool::mtNode, FindNodeClass(TAbrinNode::ClassName())};
    QTest::mouseClick(Page.get(), Qt::LeftButton, {}, QPoint(100, 200));
    TMapHotSpotDef* def = root.FindMapHotSpotDef(QStringLiteral("Abrin Hotspot1"));
    ASSERT_TRUE(def);
    auto& device = dynamic_cast<TRpsRootNode&>(*def->Node);
    ASSERT_TRUE(device.Rps);
    const int rpsId = device.Rps->RpsId;
    EXPECT_EQ(GetRpsList().FindRps(rpsId), device.Rps);
    const QString select = QStringLiteral("SELECT Name FROM Rps WHERE RpsID = %1").arg(rpsId);
    EXPECT_EQ(Rows(select), QStringList{"Abrin Hotspot1"});

    Page->PrepareHotSpotMenu(*Page->FindHotSpot(def->Name));
    Page->RenameHotSpotMenuItem->trigger();
    auto* editor = Page->findChild<QLineEdit*>(QStringLiteral("InlineEditor"));
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Pump room"));
    QTest::keyClick(editor, Qt::Key_Return);

    QLabel* caption = Page->FindHotSpot(QStringLiteral("Pump room"))->HotSpotLabel;
    // Grabbed 3 pixels into the caption, moved 150 right and 100 up; the caption follows the
    // pointer, so the release is 3 pixels into it again.
    const QPoint grab(3, 3);
    for (const auto& [type, pos] : {std::pair{QEvent::MouseButtonPress, grab},
                                    std::pair{QEvent::MouseMove, grab + QPoint(150, -100)},
                                    std::pair{QEvent::MouseButtonRelease, grab}}) {
        QMouseEvent event(type, QPointF(pos), QPointF(caption->mapToGlobal(pos)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                          Qt::NoModifier);
        QApplication::sendEvent(caption, &event);
    }
    EXPECT_EQ(QPoint(def->X, def->Y), QPoint(500, 750));
    ASSERT_TRUE(nodes.SaveToFile());
    GetRpsList().SaveToFile();
    Page.reset();

    ReleaseNodeList();
    TMapNode& reread = *GetNodeList().GetRoot();
    ASSERT_FALSE(GetNodeList().LoadFailed());
    const TMapHotSpotDef* found = reread.FindMapHotSpotDef(QStringLiteral("Pump room"));
    ASSERT_TRUE(found);
    EXPECT_EQ(QPoint(found->X, found->Y), QPoint(500, 750));
    EXPECT_EQ(dynamic_cast<TRpsRootNode&>(*found->Node).Rps->RpsId, rpsId);
    EXPECT_FALSE(reread.FindHotSpotDef(QStringLiteral("Abrin Hotspot1")));
    EXPECT_EQ(GetDBAccess().LastErrorText(), QString());
    EXPECT_EQ(Isql(select + QLatin1Char(';')), QStringList{"Pump room"});
}

}  // namespace
}  // namespace ovd::test
