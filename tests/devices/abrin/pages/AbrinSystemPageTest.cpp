// What the Abrin's system page does apart from the schematic page it shares with the Belko: the
// rack's place on the bus, the rack drawn registered, and longer texts clear of the rack and of
// each other's columns. With OVD_RENDER_DIR set the page is also saved there as pictures to look at.

#include "AbrinPagesWorld.h"
#include "../../../i18n/forms/LongTexts.h"

#include "app/controls/DeviceImage.h"
#include "app/pages/SystemFrm.h"
#include "devices/abrin/pages/AbrinRackLayoutFrm.h"
#include "devices/abrin/pages/AbrinSystemFrm.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Checks where the Abrin system page places things and what its rack draws, with each page opened
// in its own 900 by 420 panel kept in Panels. One test compares the rack with fixed coordinates.
// The other fills a registered device with mixed rectifier states, then rebuilds the main form
// with longer texts and measures the columns again. A page reference must not be used once Panels
// is cleared.
class AbrinSystemPageTest : public AbrinPagesWorld {
protected:
    TAbrinSystemForm& OpenPage(TNode* node = nullptr)
    {
        Panels.push_back(std::make_unique<QWidget>());
        Panels.back()->resize(900, 420);
        auto* page = CreatePage<TAbrinSystemForm>(nullptr, node ? *node : NodeOf(*Rps), Panels.back().get());
        Panels.back()->show();
        return *page;
    }
    TMibObject& LoadCurrent() { return *Rps->Load->LoadCurrent; }
    TMibObject& BatteryCurrent() { return *Rps->Batteries->BatteryCurrent; }
    // The cast is to a reference, so a process whose enable object is not editable throws
    // std::bad_cast instead of giving null.
    TEditableMibObject& Switch(TAbrinControlElement& process)
    {
        return dynamic_cast<TEditableMibObject&>(*process.EnableObject);
    }
    static QString RenderDir() { return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); }
    void Render(TAbrinSystemForm& page, const QString& name)
    {
        if (RenderDir().isEmpty())
            return;
        // Lets queued layout and paint events run first, so the picture shows the settled page.
        QCoreApplication::processEvents();
        page.grab().save(RenderDir() + QStringLiteral("/AbrinSystem-") + name + QStringLiteral(".png"));
    }
};

TEST_F(AbrinSystemPageTest, TheRackStandsOnTheBusWiresLeftEnd)
{
    Online();
    TAbrinSystemForm& page = OpenPage();
    EXPECT_EQ(page.XWireDCHorizontal->pos(), QPoint(219, 108));
    TAbrinRackLayoutForm& rack = *page.RackLayout();
    // On the page's content panel.
    EXPECT_EQ(rack.XBlockRack->parentWidget(), page.AbrinSystemPanel);
    // The rack is centred on the wire's left end: 129 + 90 = 219. Its base starts right under it,
    // 83 + 56 = 139, and is inset 8 pixels on both sides.
    EXPECT_EQ(rack.XBlockRack->geometry(), QRect(129, 83, 181, 56));
    EXPECT_EQ(rack.XRecBase->geometry(), QRect(137, 139, 165, 7));
    EXPECT_EQ(rack.Images().size(), 6u);
}

TEST_F(AbrinSystemPageTest, RenderedWithTheRackAndLongerTextsShownWhole)
{
    TTestAbrin& rps = Online();
    Switch(*rps.ACMetering).SetIntegerValue(kEnabled);
    rps.Rectifiers->OutputPower->SetIntegerValue(1200);
    rps.Rectifiers->RatedCurrent->SetIntegerValue(50);
    // Slot 3 stays empty, while 2 is shut down and 4 failed further down, so one picture shows
    // several rectifier states.
    for (int n : {1, 2, 4, 5})
        Rectifier(n).Present->SetBooleanValue(true);
    Rectifier(3).Present->SetBooleanValue(false);
    Rectifier(2).ShutdownObject->SetBooleanValue(true);
    Rectifier(4).Failed->SetBooleanValue(true);
    LaterPoll();
    auto* alarm = new TSystemAlarm(rps, 12);
    alarm->SetUrgent(true);
    alarm->Activate(false, -1, true);
    // Gives 8 A for rectifier 1 up to 40 A for rectifier 5, skipping one that has no current
    // object.
    for (int n = 1; n <= 5; ++n)
        if (Rectifier(n).OutputCurrent)
            Rectifier(n).OutputCurrent->SetRealValue(static_cast<float>(n * 8));
    LoadCurrent().SetRealValue(30);
    BatteryCurrent().SetRealValue(-4);
    TAbrinSystemForm& page = OpenPage();
    page.RackLayout()->SetShowLoad(true);
    // The mask leaves other drawn layers out of the comparison.
    EXPECT_EQ(page.RackLayout()->Images()[4]->DrawnLayers() & rlUrgent, rlUrgent);
    Render(page, "Registered");

    const QStringList natives = ShownTexts(page);
    // The pages go before the main form, and the old form before its successor is built, so two
    // never exist together. The texts were collected above because this ends the first page.
    Panels.clear();
    Main.reset();
    Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
    TAbrinSystemForm& longer = OpenPage();
    Panels.back()->resize(1500, 700);
    SettleLayouts();
    // Proves the longer texts really reached the page; without it the clipping check could pass on
    // the short ones.
    EXPECT_TRUE(ShownTexts(longer).join(QLatin1Char('|')).contains(kLongerText));
    EXPECT_EQ(ClippedTexts(longer), QStringList{});
    // Nothing runs into the rack or into another column.
    const QRect rack = longer.RackLayout()->XBlockRack->geometry().united(longer.RackLayout()->XRecBase->geometry());
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* panel : {static_cast<QWidget*>(longer.ACPanel), static_cast<QWidget*>(longer.RoomPanel),
                           static_cast<QWidget*>(longer.DCPanel), static_cast<QWidget*>(longer.BatteryPanel),
                           longer.ControlPanel})
        EXPECT_FALSE(panel->geometry().intersects(rack)) << panel->objectName().toStdString();
    // QRect::right() is the last pixel inside, so a panel at x 10, 100 wide, ends at 109 and a
    // wire at 110 still passes.
    const int left = std::max(longer.ACPanel->geometry().right(), longer.RoomPanel->geometry().right());
    EXPECT_LT(left, longer.XWireDCVertical->x());
    EXPECT_LT(longer.XWireDCVertical->x(), std::min(longer.DCPanel->x(), longer.BatteryPanel->x()));
    EXPECT_LT(std::max(longer.DCPanel->geometry().right(), longer.BatteryPanel->geometry().right()),
              longer.ControlPanel->geometry().left());
    EXPECT_FALSE(longer.ACPanel->geometry().intersects(longer.RoomPanel->geometry()));
    Render(longer, "LongerTexts");
}

}  // namespace
}  // namespace ovd::test
