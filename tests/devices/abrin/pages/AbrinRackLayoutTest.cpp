// The Abrin's rack: the page base's binding, the six images made at registration and freed when it
// is lost, the rack's place, what each image shows, and the menu with its shutdown and start-up.

#include "AbrinPagesWorld.h"
#include "app/browser/ModalAnswer.h"

#include "alarms/Alarm.h"
#include "app/controls/DeviceImage.h"
#include "devices/abrin/pages/AbrinRackLayoutFrm.h"
#include "i18n/forms/HelpContext.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class AbrinRackLayoutTest : public AbrinPagesWorld {
protected:
    TAbrinRackLayoutForm& OpenRack(TAbrin& rps) { return Open<TAbrinRackLayoutForm>(rps, 219, 108); }
    // The rack with its popup menu open on rectifier 2, present and running.
    TAbrinRackLayoutForm& PopupOnRunningRectifier2(TAbrin& rps)
    {
        Rectifier(2).Present->SetBooleanValue(true);
        Rectifier(2).ShutdownObject->SetBooleanValue(false);
        TAbrinRackLayoutForm& page = OpenRack(rps);
        page.PopupOn(page.Images()[2]);
        return page;
    }
    // An active alarm of that slot in the device's alarm list.
    void Raise(int slot, bool urgent)
    {
        auto* alarm = new TSystemAlarm(*Rps, slot);
        alarm->SetUrgent(urgent);
        alarm->Activate(false, -1, true);
    }
    static QString Cells(const TAbrinRackLayoutForm& page)
    {
        QStringList cells;
        for (const TDeviceImage* image : page.Images())
            cells << QStringLiteral("%1@%2,%3%4").arg(image->Slot).arg(image->Column()).arg(image->Row())
                         .arg(image->isVisible() ? "" : " hidden");
        return cells.join(QLatin1Char(' '));
    }
};

TEST_F(AbrinRackLayoutTest, PageBindsOnlyToAnAbrinNode)
{
    TTestAbrin& rps = Make();
    TBelkoTestNode node(rps);
    QWidget panel;
    auto* page = new TAbrinRackLayoutForm(nullptr, node, &panel, 0, 0);
    EXPECT_EQ(page->Device, &rps);
    EXPECT_EQ(&page->GetRps(), &rps);
    delete page;
    node.Rps = nullptr;
    EXPECT_THROW(TAbrinRackLayoutForm(nullptr, node, &panel, 0, 0), EAbrinPageError);
    node.Rps = &rps;
}

TEST_F(AbrinRackLayoutTest, SixImagesWhileRegisteredInAFixedRowCentredOnTheBus)
{
    TTestAbrin& rps = Make();
    Register();
    rps.Registered = false;
    TAbrinRackLayoutForm& page = OpenRack(rps);
    QWidget* holder = Panels.back().get();
    // Only the rack and its plinth are on the page that holds the panel.
    EXPECT_EQ(page.XBlockRack->parentWidget(), holder);
    EXPECT_EQ(page.XRecBase->parentWidget(), holder);
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(HelpContextOf(page.XBlockRack), 2134);
    const QRect rack(129, 83, 181, 56);
    EXPECT_TRUE(page.Images().empty());
    EXPECT_EQ(page.XBlockRack->geometry(), rack);
    EXPECT_EQ(page.XRecBase->geometry(), QRect(137, 139, 165, 7));

    rps.Registered = true;
    rps.NotifyValuesChanged();
    EXPECT_EQ(Cells(page), "0@6,1 1@1,1 2@2,1 3@3,1 4@4,1 5@5,1");
    EXPECT_EQ(page.Images()[0]->pos(), RackImagePos(6, 1));
    EXPECT_EQ(page.XBlockRack->geometry(), rack);
    EXPECT_EQ(page.XRecBase->geometry(), QRect(137, 139, 165, 7));
    // The same images on every refresh while registered.
    const TDeviceImage* controller = page.Images()[0];
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.Images()[0], controller);

    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_TRUE(page.Images().empty());
    EXPECT_TRUE(holder->findChildren<TDeviceImage*>().isEmpty());
    EXPECT_EQ(page.XBlockRack->geometry(), rack);
}

TEST_F(AbrinRackLayoutTest, ImagesShowLayersLoadsAndHints)
{
    TTestAbrin& rps = Online();
    TAbrinRectifiers& rectifiers = *rps.Rectifiers;
    rectifiers.OutputPower->SetIntegerValue(1200);
    rectifiers.RatedCurrent->SetIntegerValue(50);
    rps.Voltages->FloatVoltage->SetRealValue(48);
    for (int n : {1, 2}) {
        Rectifier(n).Present->SetBooleanValue(true);
        Rectifier(n).ShutdownObject->SetBooleanValue(n == 2);
    }
    Rectifier(3).Present->SetBooleanValue(false);
    LaterPoll();  // output currents are polled once the rectifiers are present
    ASSERT_NE(Rectifier(1).OutputCurrent, nullptr);
    Rectifier(1).OutputCurrent->SetRealValue(30);
    Rectifier(2).OutputCurrent->SetRealValue(10);
    Rectifier(3).OutputCurrent->SetRealValue(0);
    rps.Load->LoadCurrent->SetRealValue(20);
    rps.Batteries->BatteryCurrent->SetRealValue(5);
    rps.AlarmElement->UrgentSummary->SetBooleanValue(true);
    TAbrinRackLayoutForm& page = OpenRack(rps);
    page.SetShowLoad(true);
    const auto image = [&page](int n) { return page.Images()[static_cast<size_t>(n)]; };

    struct TCase {
        int Image;
        std::uint16_t Layers;
        int BarTop;
        QString Hint;
    };
    // Load current plus battery current over two 1200 W rectifiers at the float voltage: 48 × 25 ÷ 2400.
    const TCase cases[] = {
        {0, rlMonitor | rlUrgent | rlLoadScale, 20, QStringLiteral("Load 50%")},
        {1, rlRectifierLarge | rlLoadScale, 16, QStringLiteral("Rectifier 1, Current 30 A")},
        {2, rlRectifierLarge | rlShutDown | rlLoadScale, 30, QStringLiteral("Rectifier 2, Current 10 A")},
        {3, rlEmpty | rlLoadScale, 37, QStringLiteral("Rectifier 3, Current 0 A")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Image);
        EXPECT_EQ(image(c.Image)->DrawnLayers(), c.Layers);
        EXPECT_EQ(image(c.Image)->DrawnBarTop(), c.BarTop);
        EXPECT_EQ(image(c.Image)->toolTip(), c.Hint);
    }
    // A pending float voltage counts before the polled one.
    auto& floatVoltage = dynamic_cast<TEditableMibObject&>(*rps.Voltages->FloatVoltage);
    floatVoltage.BeginEdit();
    floatVoltage.SetNewValueAsString(QStringLiteral("54"));
    rps.NotifyValuesChanged();
    EXPECT_EQ(image(0)->toolTip(), "Load 56%");

    // Small rectifiers below 651 W; a rectifier of unknown power shows the empty slot.
    rectifiers.OutputPower->SetIntegerValue(650);
    rps.NotifyValuesChanged();
    EXPECT_EQ(image(1)->DrawnLayers(), rlRectifierSmall | rlLoadScale);

    // The loads hidden: no scale, no bar, and nothing redrawn when nothing changed.
    page.SetShowLoad(false);
    EXPECT_EQ(image(1)->DrawnLayers(), rlRectifierSmall);
    const qint64 drawn = image(1)->Picture().cacheKey();
    rps.NotifyValuesChanged();
    EXPECT_EQ(image(1)->Picture().cacheKey(), drawn);
}

TEST_F(AbrinRackLayoutTest, AFailedRectifierShowsTheFirstActiveAlarmOfItsSlots)
{
    TTestAbrin& rps = Online();
    rps.Rectifiers->OutputPower->SetIntegerValue(1200);
    Rectifier(2).Present->SetBooleanValue(true);
    Rectifier(2).Failed->SetBooleanValue(true);
    TAbrinRackLayoutForm& page = OpenRack(rps);
    const auto alarmLayers = [&page] { return page.Images()[2]->DrawnLayers() & (rlUrgent | rlNonUrgent); };
    // No active alarm for it: no alarm layer, failed or not.
    EXPECT_EQ(alarmLayers(), 0);
    // Slot 10 inactive, slot 14 active and urgent.
    auto* own = new TSystemAlarm(rps, 10);
    own->SetUrgent(false);
    Raise(14, true);
    rps.NotifyValuesChanged();
    EXPECT_EQ(alarmLayers(), rlUrgent);
    // Its own slot active: that one counts first.
    own->Activate(false, -1, true);
    rps.NotifyValuesChanged();
    EXPECT_EQ(alarmLayers(), rlNonUrgent);
    // Not failed: no alarm layer.
    Rectifier(2).Failed->SetBooleanValue(false);
    rps.NotifyValuesChanged();
    EXPECT_EQ(alarmLayers(), 0);
}

TEST_F(AbrinRackLayoutTest, MenuShowsLoadAndShutsRectifiersDownAndStartsThem)
{
    TTestAbrin& rps = Online();
    Rectifier(2).Present->SetBooleanValue(true);
    Rectifier(2).ShutdownObject->SetBooleanValue(false);
    TAbrinRackLayoutForm& page = OpenRack(rps);
    const auto image = [&page](int n) { return page.Images()[static_cast<size_t>(n)]; };
    const auto visibleItems = [&page] {
        QStringList items;
        for (QAction* action : page.PopupMenu->actions())
            if (action->isVisible())
                items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return items;
    };

    // A right click on a rectifier opens the rack's menu for that rectifier.
    const QPoint inside(5, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, inside, image(2)->mapToGlobal(inside));
    QApplication::sendEvent(image(2), &click);
    EXPECT_TRUE(page.PopupMenu->isVisible());
    EXPECT_EQ(visibleItems(), (QStringList{"Show &Load", "-", "&Shutdown Rectifier"}));
    page.PopupMenu->close();

    page.PopupOn(image(0));
    EXPECT_EQ(visibleItems(), QStringList{"Show &Load"});
    page.MRShowLoadClick();
    page.PopupOn(nullptr);
    EXPECT_EQ(visibleItems(), QStringList{"Hide &Load"});
    EXPECT_TRUE(page.MRShowLoad->isChecked());
    EXPECT_TRUE(page.GetShowLoad());
    page.PopupOn(image(3));  // its shutdown state not polled
    EXPECT_EQ(visibleItems(), QStringList{"Hide &Load"});
    page.PopupOn(image(2));
    EXPECT_EQ(visibleItems(), (QStringList{"Hide &Load", "-", "&Shutdown Rectifier"}));

    QStringList texts;
    AnswerNextModal(QStringLiteral("No"), &texts);
    page.MDShutdownStartupClick();
    EXPECT_EQ(Keeper->Kept.size(), 0u);
    AnswerNextModal(QStringLiteral("Yes"), &texts);
    page.MDShutdownStartupClick();
    EXPECT_EQ(Keeper->Kept.size(), 1u);
    EXPECT_TRUE(Rectifier(2).Command == TMiniRectifierCommand::Shutdown);
    // A second click while the first is queued: a warning, nothing queued.
    AnswerNextModal(QStringLiteral("OK"), &texts);
    page.MDShutdownStartupClick();
    EXPECT_EQ(Keeper->Kept.size(), 1u);
    // Shut down, and the user without the right.
    Rectifier(2).Command = TMiniRectifierCommand::None;
    Rectifier(2).ShutdownObject->SetBooleanValue(true);
    page.PopupOn(image(2));
    EXPECT_EQ(page.MDShutdown->text(), "&Startup Rectifier");
    EXPECT_TRUE(page.MDShutdown->isChecked());
    Main->User.SetRight(ar_RectifierShutdown, false);
    AnswerNextModal(QStringLiteral("OK"), &texts);
    page.MDShutdownStartupClick();
    Main->User.SetRight(ar_RectifierShutdown, true);
    AnswerNextModal(QStringLiteral("Yes"), &texts);
    page.MDShutdownStartupClick();
    EXPECT_TRUE(Rectifier(2).Command == TMiniRectifierCommand::Restart);
    AnswerNextModal(QStringLiteral("OK"), &texts);
    page.MDShutdownStartupClick();
    EXPECT_EQ(texts, (QStringList{"Shutdown Rectifier 2?", "Shutdown Rectifier 2?", "Rectifier 2 is being shutdown.",
                                  "Cannot restart the rectifier because user 'Operator' does not have rectifier "
                                  "shutdown access rights.",
                                  "Startup Rectifier 2?", "Rectifier 2 is being started up."}));
    // Offline: nothing at all.
    rps.CommsEnabled = false;
    page.MDShutdownStartupClick();
    EXPECT_EQ(texts.size(), 6);
}

// The right is asked of whoever answers: a user who took the place of the one asked, without the
// right, is refused and nothing is queued.
TEST_F(AbrinRackLayoutTest, AShutdownAnsweredByAUserWithoutTheRightQueuesNothing)
{
    TTestAbrin& rps = Online();
    TAbrinRackLayoutForm& page = PopupOnRunningRectifier2(rps);
    QStringList texts;
    AnswerYesAsUserWithout(*Main, ar_RectifierShutdown, texts);
    page.MDShutdownStartupClick();
    EXPECT_EQ(texts, (QStringList{"Shutdown Rectifier 2?", "Cannot shut down the rectifier because user 'Viewer' does "
                                                           "not have rectifier shutdown access rights."}));
    EXPECT_EQ(Keeper->Kept.size(), 0u);
    EXPECT_TRUE(Rectifier(2).Command == TMiniRectifierCommand::None);
}

// The question stays open while the device goes offline: the answer finds no rectifier to command.
TEST_F(AbrinRackLayoutTest, AShutdownAnsweredAfterTheDeviceWentOfflineQueuesNothing)
{
    TTestAbrin& rps = Online();
    TAbrinRackLayoutForm& page = PopupOnRunningRectifier2(rps);
    QStringList texts;
    AnswerModal([&rps, &texts](QWidget* box) {
        auto* question = qobject_cast<TIvMessageForm*>(box);
        texts << question->Message()->text();
        rps.CommsEnabled = false;
        question->Button(TMsgDlgBtn::mbYes)->click();
    });
    page.MDShutdownStartupClick();
    EXPECT_EQ(texts, QStringList{"Shutdown Rectifier 2?"});
    EXPECT_EQ(Keeper->Kept.size(), 0u);
    EXPECT_TRUE(Rectifier(2).Command == TMiniRectifierCommand::None);
}

}  // namespace
}  // namespace ovd::test
