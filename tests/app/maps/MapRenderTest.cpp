/*
 * Builds one root map holding hot spots in alarm states 0 to 6, one hot spot without a picture and
 * two labels, then photographs the page while browsing, after a blink and while renaming. The
 * properties dialogs follow, reusing the same map objects, so the order of the steps matters. The
 * checks cover only that the widget images are written; what they look like is left to the viewer.
 */
#include "MapPageFixture.h"

#include "app/maps/HotSpotBitmaps.h"
#include "app/maps/HotSpotPropertiesFrm.h"
#include "app/maps/RyndoPasswordPropertiesFrm.h"
#include "app/maps/MapPropertiesDialogs.h"
#include "app/properties/PropertiesFrm.h"
#include "devices/framework/RpsClasses.h"

#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>

// Renders the map page and the four pages into the directory named by OVD_RENDER_DIR, for a
// person to look at; skipped without it.
namespace ovd::test {
namespace {

class MapRenderTest : public MapPageFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so without a directory neither the base set-up
        // nor the test body runs.
        Dir = qEnvironmentVariable("OVD_RENDER_DIR");
        if (Dir.isEmpty())
            GTEST_SKIP() << "OVD_RENDER_DIR not set";
        QDir().mkpath(Dir);
        MapPageFixture::SetUp();
    }
    // grab() paints the widget with its children, and the suffix of name picks the file format. A
    // failed save is a non-fatal failure, so the remaining pictures are still made.
    void Save(QWidget& widget, const QString& name) { EXPECT_TRUE(widget.grab().save(Dir + QLatin1Char('/') + name)); }

    QString Dir;
};

TEST_F(MapRenderTest, MapPageAndPages)
{
    // One 40-pixel cell for each of 15 bitmaps, 600 pixels wide in all. The first is drawn at x =
    // 4 and the fifteenth at 4 + 14 * 40 = 564; a sixteenth would fall outside the sheet.
    QImage sheet(15 * 40, 40, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        // The inner block ends the painter before the sheet is scaled and saved.
        QPainter painter(&sheet);
        int x = 4;
        for (const QString& name : DefaultBitmapNames()) {
            painter.drawPixmap(x, 4, LoadDefaultHotSpotBitmap(name));
            x += 40;
        }
    }
    sheet.scaled(sheet.size() * 3).save(Dir + QStringLiteral("/hotspot-bitmaps.png"));

    SetBackground();
    // Map coordinates run from 0 to 1000 with Y growing upwards. Odd states go on the upper row,
    // so state 3 stands at X = 80 + 3 * 130 = 470, Y = 700, and state 4 at X = 600, Y = 300.
    for (int state = 0; state <= 6; ++state) {
        TMapHotSpotDef& def = AddDevice(80 + state * 130, state % 2 ? 700 : 300);
        def.Node->AlarmState = static_cast<std::uint8_t>(state);
        def.Node->SetCaption(QStringLiteral("State %1").arg(state));
    }
    // Placed in the top right corner, at the limit of both coordinates.
    TMapHotSpotDef& noPicture = AddDevice(1000, 1000, QStringLiteral("TMapNode"));
    noPicture.BitmapName.clear();
    noPicture.Node->AlarmState = 2;
    TMapLabelDef& link = Root->AddLabel();
    link.Text = QStringLiteral("Operator handbook");
    link.WebLink = QStringLiteral("www.example.com");
    link.X = 20;
    link.Y = 950;
    TMapLabelDef& note = Root->AddLabel();
    note.Text = QStringLiteral("Fenced yard\r\nKey at gate house");
    note.Transparent = false;
    note.Colour = 0x00FFFF;
    note.Font.SetStyle(fsBold, true);
    note.X = 1000;
    note.Y = 0;
    Root->AlarmState = 5;

    TMapForm& page = OpenPage();
    page.resize(760, 480);
    Save(page, QStringLiteral("map-browsing.png"));
    // The timer is fired by hand, so the second picture needs no real waiting.
    Timers.At(0).Fire();
    Save(page, QStringLiteral("map-browsing-blinked.png"));
    Browser.Editing = true;
    // The browser is handed over again after Editing is turned on, so that the rename below meets
    // a page in edit mode.
    page.SetBrowser(&Browser);
    // The menu has to be prepared first: it settles which hot spot the rename action works on.
    page.PrepareHotSpotMenu(*page.HotSpots().front());
    page.RenameHotSpotMenuItem->trigger();
    Save(page, QStringLiteral("map-editing.png"));
    // Closes the editor without renaming, after the picture has caught it open.
    page.CancelInlineEdit();

    // Takes ownership of the form, which is destroyed when the call returns. show() does not block
    // as a modal dialog would, so the picture can be taken straight away.
    const auto dialog = [this](std::unique_ptr<TPropertiesForm> form, const QString& name) {
        form->show();
        form->adjustSize();
        Save(*form, name);
    };
    auto hotSpotDialog = CreateForm<TPropertiesForm>(nullptr);
    hotSpotDialog->AddPage(CreateForm<THotSpotPropertiesForm>(*hotSpotDialog, *Root->HotSpots.front()));
    hotSpotDialog->ShowPage(0);
    dialog(std::move(hotSpotDialog), QStringLiteral("page-hotspot.png"));
    dialog(CreatePropertiesForMapLabel(nullptr, note), QStringLiteral("page-maplabel.png"));
    // The callbacks stand in for a device: Get supplies three racks with 4, 5 and 6 magazines,
    // Validate accepts everything and Set discards what it is given.
    dialog(CreatePropertiesForRackLayout(nullptr, {.Get =
                                                        [] {
                                                            TRackLayoutProperties props;
                                                            props.Name = QStringLiteral("Site 4");
                                                            props.RackCount = 3;
                                                            props.MagazineWidth = 2;
                                                            props.MagazinesPerRack = {4, 5, 6};
                                                            props.AllowedSizes = {TRectifierSize::rsMedium,
                                                                                  TRectifierSize::rsLarge,
                                                                                  TRectifierSize::rsKremm};
                                                            return props;
                                                        },
                                                    .Validate = [](const TRackLayoutProperties&) { return true; },
                                                    .Set = [](const TRackLayoutProperties&) {}}),
           QStringLiteral("page-racklayout.png"));

    // The node class is registered before AddDevice asks for it by name.
    RegisterPasswordModel(TMonitorType::Gelvo);
    TTestModelNode<TMonitorType::Gelvo>::Register();
    auto& gelvo = dynamic_cast<TRpsNode&>(*AddDevice(100, 100, TTestModelNode<TMonitorType::Gelvo>::ClassName()).Node);
    MainForm.User.SetRight(ar_EditComms, true);
    auto passwordDialog = CreateForm<TPropertiesForm>(nullptr);
    passwordDialog->AddPage(CreateForm<TRyndoPasswordPropertiesForm>(gelvo));
    passwordDialog->ShowPage(0);
    dialog(std::move(passwordDialog), QStringLiteral("page-password.png"));
    // Takes back the password model registered above, so that it does not reach later tests.
    ResetPasswordModels();
}

}  // namespace
}  // namespace ovd::test
