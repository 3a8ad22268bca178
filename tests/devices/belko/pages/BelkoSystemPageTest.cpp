// What the Belko's system page does apart from the schematic page it shares with the Abrin: the
// slave LVD buttons, the racks following the map edit mode, and longer texts. With OVD_RENDER_DIR
// set the page is also saved there as pictures to look at.

#include "BelkoPagesWorld.h"
#include "../../../i18n/forms/LongTexts.h"

#include "app/controls/OurSpeedButton.h"
#include "app/pages/SystemFrm.h"

#include <QLabel>
#include <QTest>

namespace ovd::test {
namespace {

using BelkoSystem = TBelkoSystemForm;

// Each test sets the slave flags on the device first, opens the page into Panel, and then reads
// the geometry of its widgets. Changes made after opening reach the page through
// NotifyValuesChanged.
class BelkoSystemPageTest : public BelkoPagesWorld {
protected:
    TBelkoSystemForm& Open(TNode* node = nullptr)
    {
        // A node made here is kept in Nodes, so it outlives this call and the page can go on using
        // it.
        if (!node) {
            Nodes.push_back(std::make_unique<TBelkoTestNode>(*Rps));
            node = Nodes.back().get();
        }
        Panel = std::make_unique<QWidget>();
        Panel->resize(1000, 560);
        auto* page = CreatePage<TBelkoSystemForm>(nullptr, *node, Panel.get());
        Panel->show();
        return *page;
    }
    // isHidden tells whether the widget itself was hidden; isVisible would also be false whenever
    // a parent is not shown.
    static bool Shown(const QWidget* w) { return !w->isHidden(); }
    static QString RenderDir() { return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); }
    void Render(TBelkoSystemForm& page, const QString& name)
    {
        if (RenderDir().isEmpty())
            return;
        // Pending layout and paint events run first, so the picture shows the settled page.
        QCoreApplication::processEvents();
        page.grab().save(RenderDir() + QStringLiteral("/BelkoSystem-") + name + QStringLiteral(".png"));
    }
};

TEST_F(BelkoSystemPageTest, SlaveButtonsStandInSlaveOrderWithoutGaps)
{
    TStatedBelko& rps = Online();
    rps.Slave1Fitted = true;
    rps.Slave3Fitted = true;
    TBelkoSystemForm& page = Open();
    const TOurSpeedButton* s1 = page.Button(BelkoSystem::cbLVDS1);
    const TOurSpeedButton* s2 = page.Button(BelkoSystem::cbLVDS2);
    const TOurSpeedButton* s3 = page.Button(BelkoSystem::cbLVDS3);
    const int top = s1->y();
    // QRect::bottom() is the last row inside the button: at y 100 and height 30 it is 129, so the
    // slave buttons start at 130.
    EXPECT_EQ(top, page.Button(BelkoSystem::cbLVD2)->geometry().bottom() + 1);
    EXPECT_TRUE(Shown(s1));
    EXPECT_FALSE(Shown(s2));
    EXPECT_TRUE(Shown(s3));
    // Slave 2 is absent, so slave 3 takes the second place, one button height below the first.
    EXPECT_EQ(s3->y(), top + s1->height());
    Render(page, "TwoSlaves");

    rps.Slave2Fitted = true;
    rps.NotifyValuesChanged();
    EXPECT_TRUE(Shown(s2));
    // Slave 2 goes in between and pushes slave 3 down: with top 130 and height 30 the buttons
    // stand at 130, 160 and 190.
    EXPECT_EQ(std::vector<int>({s1->y(), s2->y(), s3->y()}), std::vector<int>({top, top + s1->height(), top + 2 * s1->height()}));
    Render(page, "ThreeSlaves");

    rps.Slave1Fitted = rps.Slave3Fitted = false;
    rps.NotifyValuesChanged();
    EXPECT_FALSE(Shown(s1) || Shown(s3));
    EXPECT_EQ(s2->y(), top);
    Render(page, "OneSlave");
}

TEST_F(BelkoSystemPageTest, MapEditModeReachesTheRacks)
{
    Online();
    TBelkoSystemForm& page = Open();
    page.SetEditMode(true);
    EXPECT_TRUE(page.RackLayout()->EditMode());
    EXPECT_TRUE(page.EditMode());
    page.SetEditMode(false);
    EXPECT_FALSE(page.RackLayout()->EditMode());
}

TEST_F(BelkoSystemPageTest, LongerTextsAreShownWhole)
{
    TStatedBelko& rps = Online();
    rps.Slave1Fitted = rps.Slave2Fitted = rps.Slave3Fitted = true;
    Bound<TEditableMibObject>("cacm-AC-Metering").SetIntegerValue(20);
    const QStringList natives = ShownTexts(Open());
    // The first page's panel goes before the main form it was opened with is replaced.
    Panel.reset();
    Main.reset();
    Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
    // The replacement form has its own User, so the right is granted anew.
    Main->User.SetRight(ar_ConfigChanges, true);
    TBelkoSystemForm& page = Open();
    Panel->resize(1500, 700);
    SettleLayouts();
    // Without a lengthened text on the page, the clipping check below would prove nothing.
    EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLongerText));
    EXPECT_EQ(ClippedTexts(page), QStringList{});
    // The columns do not run into each other.
    const QRect ac = page.ACPanel->geometry();
    const QRect dc = page.DCPanel->geometry();
    const QRect buttons = page.ControlPanel->geometry();
    // right() is the last column inside a panel, so panels that just touch pass (199 against 200)
    // and a one-pixel overlap fails.
    EXPECT_LT(ac.right(), page.RackHolder->geometry().left());
    EXPECT_LT(page.RackHolder->geometry().right(), dc.left());
    EXPECT_LT(std::max(dc.right(), page.BatteryPanel->geometry().right()), buttons.left());
    Render(page, "LongerTexts");
}

}  // namespace
}  // namespace ovd::test
