// Map editing in a real browser window inside the real main window, over real node-tree and
// RPS-list files and the real facade on an upgraded embedded database: a device placed with the
// main window's tool button gets its device and its Rps row; renamed in place, dragged and saved,
// it is where it was dropped, under its new name, once the node tree is read again.

#include "MainWindowMapEdit.h"
#include "app/browser/ModalAnswer.h"

#include "app/browser/BrowserFrm.h"
#include "app/browser/FormStateFile.h"
#include "app/browser/MDIContainerFrm.h"
#include "app/eventlog/FacadeRpsTableUpdates.h"
#include "app/main/MainFrm.h"
#include "app/maps/HotSpot.h"
#include "app/maps/MapFrm.h"
#include "app/maps/MapGeometry.h"
#include "app/maps/MapItemControl.h"
#include "app/maps/MapLabel.h"
#include "app/maps/HotSpotPropertiesFrm.h"
#include "app/maps/MapLabelPropertiesFrm.h"
#include "app/properties/PropertiesFrm.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/ModalSafety.h"

#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItem>

namespace ovd::test {
namespace {

class MapEditBrowserEndToEndTest : public MainWindowMapEditTest {
protected:
    // Works the next modal window of class TWindow once it is open; each try queues the next.
    template <class TWindow>
    static void OperateNextModal(std::function<void(TWindow&)> work)
    {
        QTimer::singleShot(0, [work = std::move(work)]() mutable {
            if (auto* window = qobject_cast<TWindow*>(QApplication::activeModalWidget()))
                work(*window);
            else
                OperateNextModal<TWindow>(std::move(work));
        });
    }
    static void Send(QWidget* widget, QEvent::Type type, QPoint local)
    {
        QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
};

TEST_F(MapEditBrowserEndToEndTest, ADevicePlacedRenamedDraggedAndSavedIsFoundWhereItWasDropped)
{
    Main->SetEditLayoutMode(true);
    ASSERT_TRUE(Browser().EditMode());
    TMapForm* page = MapPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->EditMode());

    QAction* abrin = ToolButton(QStringLiteral("Abrin"));
    ASSERT_TRUE(abrin);
    abrin->setChecked(true);
    ASSERT_TRUE(page->IsPlacingNewItem());
    const QRect area = page->PictureArea();
    const QPoint click = area.center();
    QTest::mouseClick(page, Qt::LeftButton, {}, click);
    EXPECT_TRUE(Main->EditToolBar()->actions().first()->isChecked());

    TMapNode& root = *GetNodeList().GetRoot();
    TMapHotSpotDef* def = root.FindMapHotSpotDef(QStringLiteral("Abrin Hotspot1"));
    ASSERT_TRUE(def);
    EXPECT_EQ(QPoint(def->X, def->Y), PixelToMap(area.size(), click.x() - area.left(), click.y() - area.top()));
    auto& device = dynamic_cast<TRpsRootNode&>(*def->Node);
    ASSERT_TRUE(device.Rps);
    const int rpsId = device.Rps->RpsId;
    EXPECT_TRUE(Browser().ItemOf(device));
    WaitForWriter();
    const QString select = QStringLiteral("SELECT Name FROM Rps WHERE RpsID = %1").arg(rpsId);
    EXPECT_EQ(Rows(select), QStringList{"Abrin Hotspot1"});

    page->PrepareHotSpotMenu(*page->FindHotSpot(def->Name));
    page->RenameHotSpotMenuItem->trigger();
    auto* editor = page->findChild<QLineEdit*>(QStringLiteral("InlineEditor"));
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Pump room"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Browser().ItemOf(device)->text(0), QStringLiteral("Pump room"));

    // Grabbed 3 pixels into the caption and dropped with its corner on the picture's top-left
    // corner; the caption moves under the pointer, so each event's position is taken afresh.
    QLabel* caption = page->FindHotSpot(QStringLiteral("Pump room"))->HotSpotLabel;
    const QPoint grab(3, 3);
    const QPoint drop = area.topLeft() + grab;
    Send(caption, QEvent::MouseButtonPress, grab);
    Send(caption, QEvent::MouseMove, drop - caption->pos());
    Send(caption, QEvent::MouseButtonRelease, drop - caption->pos());
    EXPECT_EQ(QPoint(def->X, def->Y), QPoint(0, 1000));
    EXPECT_TRUE(Browser().LayoutModified());

    // The hot-spot page takes a picture from another directory and a font; the label page a link.
    RegisterPropertiesOpeners();
    const QString picture = QDir(GetAppConfig().GetMapPath()).absoluteFilePath(QStringLiteral("../Pump.png"));
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    OperateNextModal<TPropertiesForm>([picture](TPropertiesForm& dialog) {
        auto* hotSpotPage = dialog.findChild<THotSpotPropertiesForm*>();
        ASSERT_TRUE(hotSpotPage);
        hotSpotPage->LoadPicture(picture);
        OperateNextModal<QFontDialog>([](QFontDialog& fonts) {
            fonts.setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
            fonts.accept();
        });
        hotSpotPage->FontButton->click();
        dialog.okButton->click();
    });
    page->PrepareHotSpotMenu(*page->FindHotSpot(QStringLiteral("Pump room")));
    page->PropertiesHotSpotMenuItem->trigger();
    EXPECT_EQ(def->BitmapName, QStringLiteral("Pump.png"));
    EXPECT_TRUE(QFile::exists(GetAppConfig().GetMapPath() + QStringLiteral("Pump.png")));
    EXPECT_EQ(def->Font.Size, 14);
    EXPECT_TRUE(page->FindHotSpot(QStringLiteral("Pump room"))->HasPicture());

    ToolButton(QStringLiteral("Text Label"))->setChecked(true);
    QTest::mouseClick(page, Qt::LeftButton, {}, area.bottomRight() - QPoint(50, 20));
    ASSERT_EQ(root.Labels.size(), 1u);
    OperateNextModal<TPropertiesForm>([](TPropertiesForm& dialog) {
        auto* labelPage = dialog.findChild<TMapLabelPropertiesForm*>();
        ASSERT_TRUE(labelPage);
        QTest::keyClicks(labelPage->weblinkEdit, QStringLiteral("www.example.com/pumps"));
        dialog.okButton->click();
    });
    page->PrepareLabelMenu(*page->FindLabel(*root.Labels[0]));
    page->PropertiesHotSpotMenuItem->trigger();
    EXPECT_EQ(root.Labels[0]->WebLink, QStringLiteral("www.example.com/pumps"));

    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    EXPECT_FALSE(Browser().EditMode());
    WaitForWriter();
    EXPECT_EQ(Rows(select), QStringList{"Pump room"});

    Main->MdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReleaseNodeList();
    ASSERT_FALSE(GetNodeList().LoadFailed());
    const TMapHotSpotDef* found = GetNodeList().GetRoot()->FindMapHotSpotDef(QStringLiteral("Pump room"));
    ASSERT_TRUE(found);
    EXPECT_EQ(QPoint(found->X, found->Y), QPoint(0, 1000));
    EXPECT_EQ(dynamic_cast<const TRpsRootNode&>(*found->Node).Rps->RpsId, rpsId);
    EXPECT_EQ(found->BitmapName, QStringLiteral("Pump.png"));
    EXPECT_EQ(found->Font.Size, 14);
    ASSERT_EQ(GetNodeList().GetRoot()->Labels.size(), 1u);
    EXPECT_EQ(GetNodeList().GetRoot()->Labels[0]->WebLink, QStringLiteral("www.example.com/pumps"));
}

}  // namespace
}  // namespace ovd::test
