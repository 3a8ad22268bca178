/*
 * Checks the rack layout page by driving a test device model directly and reading back what the
 * page made of it. A case sets polled values on the model's objects and notifies the device, then
 * compares the images' places, layers and hints, the popup items, or the record left pending. The
 * layout record travels both ways: a polled or pending one arranges the images, and drags, slot
 * flips and presets write a new pending one. One edit-mode flag is shared by all panels and the
 * main window, so cases clear it or leave edit mode. Shutdown cases arm an answer to the modal box
 * before the click that raises it.
 */
#include "../BelkoWorld.h"
#include "BelkoTestNode.h"
#include "app/pages/UserMainForm.h"

#include "app/controls/DeviceImage.h"
#include "app/main/MainFrm.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoSystemElement.h"
#include "devices/belko/pages/BelkoRackLayoutFrm.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QFile>
#include "TestPaths.h"

namespace ovd::test {
namespace {

// Keeps what a page leans on alive for the length of a case: the operator's main form, the nodes
// and the panels. Pages are reached by reference and go with their panel.
class BelkoRackLayoutTest : public BelkoWorld {
protected:
    void SetUp() override
    {
        BelkoWorld::SetUp();
        // Created after the base world and before any page, so that the rights of the operator are
        // in place when a popup or a shutdown asks for them.
        Main = RackOperator();
        // The flag outlives a single page, so a case that stopped half way in edit mode would
        // otherwise keep edit mode closed to the next one.
        RackLayoutEditingFlag() = false;
    }
    void TearDown() override
    {
        // Panels go first because destroying one destroys its page, which still refers to its
        // node; the nodes refer to the device, which the base class takes down last.
        Panels.clear();
        Nodes.clear();
        Main.reset();
        BelkoWorld::TearDown();
    }

    // A registered, online Belko with the master's two rectifiers present.
    TTestBelko& Online()
    {
        TTestBelko& rps = Make();
        WithSlavesPresent(rps);
        Register();
        // The page needs all three: without Registered it drops its images, and without
        // CommsEnabled a shutdown click does nothing.
        rps.CommsEnabled = true;
        rps.Enabled = true;
        rps.Registered = true;
        return rps;
    }
    TBelkoRackLayoutForm& Open(TTestBelko& rps)
    {
        Nodes.push_back(std::make_unique<TBelkoTestNode>(rps));
        Panels.push_back(std::make_unique<QWidget>());
        Panels.back()->resize(500, 400);
        // 250 and 100 place the rack: it is centred on x = 250 and its top lies 25 above y = 100.
        // The panel given here takes the page with it when it is destroyed, so nobody deletes the
        // page by hand.
        auto* page = new TBelkoRackLayoutForm(nullptr, *Nodes.back(), Panels.back().get(), 250, 100);
        page->CreateStep();
        Panels.back()->show();
        return *page;
    }
    TBelkoMonitor& Monitor(int n) { return Rps->Monitors->GetMonitor(n); }
    TBelkoRectifier& Rectifier(int n, int k) { return Monitor(n).Rectifiers->GetRectifier(k); }
    // HostData holds the 32-byte layout record. The reference cast throws if the object is not
    // editable, which fails the case at once instead of passing on a null pointer.
    TEditableMibObject& Layout() { return dynamic_cast<TEditableMibObject&>(*Rps->System->HostData); }
    void PollLayout(const QByteArray& record)
    {
        // Acts as a poll of the record: the raw bytes go in first, then the object is told that a
        // polled value arrived, and the device's notice last, since that is what makes the page
        // read the record again.
        Layout().SetRawValue(record.constData(), static_cast<int>(record.size()));
        Layout().PolledValueChanged();
        Rps->NotifyValuesChanged();
    }
    // Writes each visible image as monitor.slot@column,row in the order of Images(), so "1.4@1,2"
    // is slot 4 of monitor 1 in column 1 of row 2. Slot 0 is the monitor itself. Hidden images are
    // left out, so a missing entry also shows in the comparison.
    static QString Cells(const TBelkoRackLayoutForm& page)
    {
        QStringList cells;
        for (const TDeviceImage* image : page.Images())
            if (image->isVisible())
                cells << QStringLiteral("%1.%2@%3,%4").arg(image->Monitor).arg(image->Slot).arg(image->Column()).arg(image->Row());
        return cells.join(QLatin1Char(' '));
    }

    std::unique_ptr<TUserMainForm> Main;
    // Held by pointer so that a node keeps its address when the vector grows; pages opened earlier
    // still refer to it.
    std::vector<std::unique_ptr<TBelkoTestNode>> Nodes;
    std::vector<std::unique_ptr<QWidget>> Panels;
};

TEST_F(BelkoRackLayoutTest, PageBindsOnlyToABelkoNode)
{
    TTestBelko& rps = Make();
    TBelkoTestNode node(rps);
    QWidget panel;
    TBelkoForm* page = new TBelkoRackLayoutForm(nullptr, node, &panel, 0, 0);
    EXPECT_EQ(page->Device, &rps);
    EXPECT_EQ(&page->GetRps(), &rps);
    // Deleted before the panel leaves scope, and before the node loses its device in the next
    // step.
    delete page;
    node.Rps = nullptr;
    // With no device behind the node the constructor itself throws, so no half-bound page can
    // exist. The device is put back afterwards, before the node is destroyed.
    EXPECT_THROW(TBelkoRackLayoutForm(nullptr, node, &panel, 0, 0), EBelkoPageError);
    node.Rps = &rps;
}

TEST_F(BelkoRackLayoutTest, ArrangementFollowsTheRecordAndTheSlaves)
{
    TTestBelko& rps = Online();
    // Monitor numbers run one ahead of slave numbers: monitor 1 is the master, and monitors 2 to 4
    // are slaves 1 to 3.
    for (int slave : {2, 3, 4})
        Monitor(slave).PresentObject->SetIntegerValue(21);
    TBelkoRackLayoutForm& page = Open(rps);
    // Unpolled operating mode and the slaves absent: only the master's row; its monitor in column 7.
    EXPECT_EQ(Cells(page), "1.0@7,1 1.1@1,1 1.2@2,1 1.3@3,1 1.4@4,1 1.5@5,1 1.6@6,1");
    // One row is 6 × 29 + 36 = 210 wide and 56 high, so the left edge is 250 − 105 = 145 and the
    // top 75. The base strip below starts 8 further right at 153, is 16 narrower at 194, and lies
    // at 75 + 56 = 131.
    EXPECT_EQ(page.XBlockRack->geometry(), QRect(250 - (6 * 29 + 36) / 2, 100 - 25, 6 * 29 + 36, 56));
    EXPECT_EQ(page.XRecBase->geometry(), QRect(page.XBlockRack->x() + 8, 100 - 25 + 56, 6 * 29 + 36 - 16, 7));

    // With this operating mode the record counts, and an all-zero record gives the full rack: 4
    // monitors of 7 images (the monitor and 6 slots) make 28. Each row after the first adds 51, so
    // the height is 3 × 51 + 56 = 209.
    rps.System->OperatingMode->SetIntegerValue(1);
    PollLayout(QByteArray(32, '\0'));
    EXPECT_EQ(page.Images().size(), 28u);
    EXPECT_EQ(page.XBlockRack->size(), QSize(6 * 29 + 36, 3 * 51 + 56));

    // Preset 1 from the device: master and slave 1 as two blocks of two rows; slave 2 and 3 hidden.
    PollLayout(RackPresetRecord(1));
    EXPECT_EQ(Cells(page), "1.0@4,1 1.1@1,1 1.2@2,1 1.3@3,1 1.4@1,2 1.5@2,2 1.6@3,2 "
                           "2.0@4,3 2.1@1,3 2.2@2,3 2.3@3,3 2.4@1,4 2.5@2,4 2.6@3,4");
    // The first image is the master's monitor, so its pixel position must be that of column 4, row
    // 1.
    EXPECT_EQ(page.Images()[0]->pos(), RackImagePos(4, 1));

    EXPECT_EQ(page.XFrameRecTop->palette().color(QPalette::Window), QColor(Qt::darkBlue));
    EXPECT_EQ(HelpContextOf(page.XBlockRack), 2134);

    // A pending value counts before the polled one, and the rack shows the pending colour.
    Layout().BeginEdit();
    const QByteArray preset2 = RackPresetRecord(2);
    // The new value is only taken into an edit begun before it; the polled value stays preset 1,
    // which is how the case can tell which of the two the page follows.
    Layout().SetNewRawValue(preset2.constData(), 32);
    rps.NotifyValuesChanged();
    EXPECT_EQ(Cells(page), "1.0@3,1 1.1@1,1 1.2@2,1");
    EXPECT_EQ(page.XShelf1Rec->palette().color(QPalette::Window), QColor(0x00, 0x80, 0x00));

    rps.Registered = false;
    rps.NotifyValuesChanged();
    // Without registration no image is left, and the rack shrinks from its rows to the bare single
    // row of 210 by 56.
    EXPECT_TRUE(page.Images().empty());
    EXPECT_EQ(page.XBlockRack->size(), QSize(210, 56));
}

TEST_F(BelkoRackLayoutTest, ImagesShowLayersLoadsAndHints)
{
    TTestBelko& rps = Online();
    rps.System->OperatingMode->SetIntegerValue(180);
    // These give the loads their scale: 1200 for each rectifier's power, 50 A as its rated current
    // and 48 V as the voltage.
    Monitor(1).Rectifiers->OutputPower->SetIntegerValue(1200);
    Monitor(1).Rectifiers->RatedCurrent->SetIntegerValue(50);
    rps.Voltages->FloatVoltage->SetRealValue(48);
    for (int k : {1, 2}) {
        Rectifier(1, k).Present->SetBooleanValue(true);
        Rectifier(1, k).ShutdownObject->SetBooleanValue(k == 2);
    }
    LaterPoll();  // output currents are polled once the rectifiers are present
    // The object does not exist until the poll after the rectifier became present, and the next
    // lines dereference it, so the case has to stop here if it is missing.
    ASSERT_NE(Rectifier(1, 1).OutputCurrent, nullptr);
    Rectifier(1, 1).OutputCurrent->SetRealValue(30);
    // A negative current is summed as it is: 30 − 5 = 25 A. At 48 V that is 1200 out of 2 × 1200 =
    // 2400, the 50% expected of the monitor below; the shut-down rectifier's capacity counts too.
    Rectifier(1, 2).OutputCurrent->SetRealValue(-5);
    Monitor(2).PresentObject->SetIntegerValue(21);
    Monitor(1).SummaryActive1->SetBooleanValue(true);
    TBelkoRackLayoutForm& page = Open(rps);
    page.SetShowLoad(true);

    const TDeviceImage& r1 = *page.Image(1, 1);
    EXPECT_EQ(r1.DrawnLayers(), rlRectifierLarge | rlLoadScale);
    // 30 A of the rated 50 A is 60%. The monitor reaches the same bar top further down, when its
    // own load is 60%.
    EXPECT_EQ(r1.DrawnBarTop(), 16);
    EXPECT_EQ(r1.toolTip(), "Master Monitor, Rectifier 1, Current 30 A");
    EXPECT_EQ(page.Image(1, 2)->DrawnLayers(), rlRectifierLarge | rlLoadScale | rlShutDown);
    EXPECT_EQ(page.Image(1, 3)->DrawnLayers(), rlEmpty | rlLoadScale);
    // Monitor of mode 180 without load and battery current: 48 × 25 ÷ 2400.
    EXPECT_EQ(page.Image(1, 0)->DrawnLayers(), rlMonitor | rlUrgent | rlLoadScale);
    EXPECT_EQ(page.Image(1, 0)->toolTip(), "Master Monitor, Load 50%");
    // Both slaves carry the not-existing layer, but only the one whose presence was set to 21 is
    // drawn as an empty place; the other still shows its monitor beneath the layer.
    EXPECT_EQ(page.Image(2, 0)->DrawnLayers(), rlEmpty | rlNotExisting | rlLoadScale);
    EXPECT_EQ(page.Image(3, 0)->DrawnLayers(), rlMonitor | rlNotExisting | rlLoadScale);
    EXPECT_EQ(page.Image(2, 0)->toolTip(), "Slave 1 Monitor, Load 0%");

    // Mode 180 with load and battery current: the monitor load is theirs.
    rps.Load->LoadCurrent->SetRealValue(40);
    // The battery current is added with its sign: 40 − 10 = 30 A, and 48 × 30 ÷ 2400 = 60%. The
    // rectifier currents, still 25 A in sum, no longer matter.
    rps.Batteries->BatteryCurrent->SetRealValue(-10);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.Image(1, 0)->toolTip(), "Master Monitor, Load 60%");
    EXPECT_EQ(page.Image(1, 0)->DrawnBarTop(), 16);

    // The failed rectifier's alarm layer only with an active alarm found for it.
    Rectifier(1, 1).Failed->SetBooleanValue(true);
    rps.NotifyValuesChanged();
    // The expectation comes from the model's own answer, so the case holds whether or not an alarm
    // is active for the rectifier: Failed alone must not add an alarm layer.
    bool urgent = false;
    const bool alarmed = Monitor(1).GetRectifierAlarmSeverity(1, urgent);
    EXPECT_EQ(page.Image(1, 1)->DrawnLayers() & (rlUrgent | rlNonUrgent),
              alarmed ? (urgent ? rlUrgent : rlNonUrgent) : 0);

    page.SetShowLoad(false);
    // The layer goes at once with the setting; no device notice is needed in between.
    EXPECT_EQ(page.Image(1, 1)->DrawnLayers() & rlLoadScale, 0);
}

TEST_F(BelkoRackLayoutTest, EditingMakesPendingChangesAndIsExclusive)
{
    TTestBelko& rps = Online();
    rps.System->OperatingMode->SetIntegerValue(1);
    PollLayout(RackPresetRecord(2));
    TBelkoRackLayoutForm& page = Open(rps);

    // Outside edit mode no drag starts.
    EXPECT_EQ(page.Image(1, 1)->BeginDrag({3, 3}), nullptr);
    // PopupOn with no image stands for a click on the bare rack. It sets the items' visible and
    // enabled states, so it has to run before they are read.
    page.PopupOn(nullptr);
    ASSERT_TRUE(page.MRLayoutItem->isVisible());
    ASSERT_TRUE(page.MRLayoutItem->isEnabled());
    page.MREditRackLayoutClick();
    EXPECT_TRUE(page.EditingRackLayout());
    EXPECT_TRUE(RackLayoutEditingFlag());
    // Preset 2 shows only three images in one row, yet edit mode opens the full four rows and
    // shows hidden slots too, so that any of them can be dragged into place.
    EXPECT_EQ(page.XBlockRack->size(), QSize(210, 209));
    EXPECT_TRUE(page.Image(4, 6)->isVisible());

    // A refresh during the drag keeps the images.
    TDeviceImage* a = page.Image(1, 1);
    TDeviceImage* b = page.Image(2, 3);
    ASSERT_NE(a->BeginDrag({3, 3}), nullptr);
    EXPECT_TRUE(page.Dragging());
    // A different record arrives while the image is held. Rebuilding now would destroy the image
    // under the drag, so the page must keep the same objects, while what is written later still
    // starts from preset 3.
    PollLayout(RackPresetRecord(3));
    EXPECT_EQ(page.Image(1, 1), a);
    EXPECT_TRUE(b->DragOver(a));
    // Taken before the drop, because the drop swaps the places of the two images.
    const int aCol = a->Column(), aRow = a->Row(), bCol = b->Column(), bRow = b->Row();
    b->DropFrom(a);
    a->EndDrag();
    EXPECT_EQ(std::pair(a->Column(), a->Row()), std::pair(bCol, bRow));
    EXPECT_EQ(std::pair(b->Column(), b->Row()), std::pair(aCol, aRow));
    // The drop must have left a pending value, since the next line dereferences the new raw value.
    ASSERT_EQ(Layout().GetState(), TEditableItemState::pcsPending);
    const QByteArray written = *Layout().GetNewRawValue();
    EXPECT_TRUE(IsValidRackRecord(written));
    // Byte 4 belongs to image 1.1 and byte 13 to image 2.3, which fits 3 + 7 × (monitor − 1) +
    // slot. The dragged image takes over the byte of the place it was dropped on, with the top bit
    // set to mark the slot as existing.
    EXPECT_EQ(written[4], RackPresetRecord(3)[13] | char(0x80));
    // The drop's notice comes as a queued call: the pending value rebuilds the images then.
    QPointer<TDeviceImage> dragged(a);
    EXPECT_TRUE(dragged);
    // Delivers only what is queued for the page. The rebuild it triggers destroys the old images,
    // so a and b dangle from here on and the images have to be asked of the page again.
    QCoreApplication::sendPostedEvents(&page);
    EXPECT_FALSE(dragged);
    EXPECT_EQ(std::pair(page.Image(1, 1)->Column(), page.Image(1, 1)->Row()), std::pair(bCol, bRow));

    // The device losing its registration during a drag frees the images and ends the drag.
    ASSERT_NE(page.Image(1, 2)->BeginDrag({1, 1}), nullptr);
    // EndDrag is deliberately not called: losing the registration has to clear the drag by itself,
    // or the page would go on holding back refreshes.
    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_TRUE(page.Images().empty());
    EXPECT_FALSE(page.Dragging());
    rps.Registered = true;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.Images().size(), 28u);

    // Slot Exist flips the slot and rewrites the record.
    page.PopupOn(page.Image(4, 6));
    EXPECT_TRUE(page.MDSlotExist->isVisible());
    EXPECT_FALSE(page.MDSlotExist->isChecked());
    page.MDSlotExistClick();
    // Image 4.6 has byte 3 + 7 × 3 + 6 = 30. Only the top bit is compared, since the rest of the
    // byte holds its place.
    EXPECT_EQ(static_cast<std::uint8_t>(Layout().GetNewRawValue()->at(30)) & 0x80, 0x80);

    // Another panel cannot enter edit mode; nor can the map.
    {
        // A second node and page on the same device. The menu item stays visible but is disabled,
        // because the flag is already taken by the first page.
        TBelkoTestNode node(rps);
        QWidget panel;
        auto* page2 = new TBelkoRackLayoutForm(nullptr, node, &panel, 100, 100);
        page2->CreateStep();
        page2->PopupOn(nullptr);
        EXPECT_TRUE(page2->MRLayoutItem->isVisible());
        EXPECT_FALSE(page2->MRLayoutItem->isEnabled());
        // Destroying a page that never entered edit mode must leave the flag of the one that did,
        // as the check after this block confirms.
        delete page2;
    }
    EXPECT_TRUE(RackLayoutEditingFlag());

    // Presets: Default is 32 zero bytes.
    page.MRLPresetClick(0);
    EXPECT_EQ(*Layout().GetNewRawValue(), QByteArray(32, '\0'));
    // A preset replaces the whole pending record, including the drag and the slot flip made
    // earlier; nothing is merged.
    page.MRLPresetClick(5);
    EXPECT_EQ(*Layout().GetNewRawValue(), RackPresetRecord(5));

    // Destroyed in edit mode: the flag goes with it.
    Panels.clear();
    EXPECT_FALSE(RackLayoutEditingFlag());
}

TEST_F(BelkoRackLayoutTest, PopupAndShutdown)
{
    TTestBelko& rps = Online();
    Rectifier(1, 2).Present->SetBooleanValue(true);
    // The flag must have been polled, even as false: the item is shown for a known state and
    // hidden for an unknown one, as slot 3 shows below.
    Rectifier(1, 2).ShutdownObject->SetBooleanValue(false);
    TBelkoRackLayoutForm& page = Open(rps);
    page.PopupOn(page.Image(1, 2));
    EXPECT_TRUE(page.MDShutdown->isVisible());
    EXPECT_TRUE(page.MDShutdown->isEnabled());
    EXPECT_EQ(page.MDShutdown->text(), "&Shutdown Rectifier");
    EXPECT_FALSE(page.MDSlotExist->isVisible());
    EXPECT_TRUE(page.MDSeparatorAct->isVisible());
    EXPECT_FALSE(page.MDOpen->isVisible());
    EXPECT_EQ(page.MRShowLoad->text(), "Show &Load");
    page.PopupOn(page.Image(1, 3));  // shutdown flag not polled
    EXPECT_FALSE(page.MDShutdown->isVisible());
    EXPECT_FALSE(page.MDSeparatorAct->isVisible());
    page.PopupOn(page.Image(1, 0));
    EXPECT_FALSE(page.MDShutdown->isVisible());

    QStringList texts;
    // A box without the button is not the one expected (a refusal where a question was due, or the
    // reverse: the right asked is not the rectifier shutdown right): it fails the case and closes.
    auto answer = [&texts](const QString& button) {
        // Armed before the click, because the click does not return until its box is closed. The
        // button's name is captured by copy, as this lambda runs after the outer one has returned,
        // while the texts are gathered by reference across all boxes.
        AnswerModal([&texts, button](QWidget* box) {
            auto* message = qobject_cast<TIvMessageForm*>(box);
            texts << message->Message()->text();
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (QString(b->text()).remove(QLatin1Char('&')) == button) {
                    // Returns straight after the click, since the box may be closing and its
                    // buttons need not be looked at again.
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no button " << button.toStdString() << " on \"" << texts.last().toStdString() << "\"";
            // Closes the box all the same; otherwise the click that opened it would never return
            // and the run would hang.
            message->done(QDialog::Rejected);
        });
    };
    page.PopupOn(page.Image(1, 2));
    answer("No");
    page.MDShutdownStartupClick();
    // A refused question queues nothing; only the Yes that follows puts one command in the keeper.
    EXPECT_EQ(Keeper->Kept.size(), 0u);
    answer("Yes");
    page.MDShutdownStartupClick();
    EXPECT_EQ(Keeper->Kept.size(), 1u);
    EXPECT_TRUE(Rectifier(1, 2).Command == TMiniRectifierCommand::Shutdown);
    // The command is still set on the rectifier, so a further click asks nothing and only reports
    // that the shutdown is under way.
    answer("OK");
    page.MDShutdownStartupClick();
    Main->User.SetRight(ar_RectifierShutdown, false);
    // Clears the command so that the click reaches the check of the right. The popup is not opened
    // again: the click reads the rectifier's state itself and now treats it as a restart.
    Rectifier(1, 2).Command = TMiniRectifierCommand::None;
    Rectifier(1, 2).ShutdownObject->SetBooleanValue(true);
    answer("OK");
    page.MDShutdownStartupClick();
    EXPECT_EQ(texts, (QStringList{"Shutdown Rectifier 2 at Master monitor?", "Shutdown Rectifier 2 at Master monitor?",
                                  "Master monitor, Rectifier 2 is being shutdown.",
                                  "Cannot restart the rectifier because user 'Operator' does not have rectifier "
                                  "shutdown access rights."}));
    // Offline: nothing.
    rps.CommsEnabled = false;
    // No answer is armed here, because no box may come; the count stays at the four texts gathered
    // so far.
    page.MDShutdownStartupClick();
    EXPECT_EQ(texts.size(), 4);
}

// The right is asked of whoever answers: a user who took the place of the one asked, without the
// right, is refused and nothing is queued.
TEST_F(BelkoRackLayoutTest, AShutdownAnsweredByAUserWithoutTheRightQueuesNothing)
{
    TTestBelko& rps = Online();
    Rectifier(1, 2).Present->SetBooleanValue(true);
    Rectifier(1, 2).ShutdownObject->SetBooleanValue(true);
    TBelkoRackLayoutForm& page = Open(rps);
    page.PopupOn(page.Image(1, 2));
    QStringList texts;
    // The box is answered with Yes, but by then another user is in charge. The right therefore has
    // to be checked after the answer, not only before the question.
    AnswerYesAsUserWithout(*Main, ar_RectifierShutdown, texts);
    page.MDShutdownStartupClick();
    EXPECT_EQ(texts, (QStringList{"Startup Rectifier 2 at Master monitor?", "Cannot restart the rectifier because user "
                                                                            "'Viewer' does not have rectifier shutdown "
                                                                            "access rights."}));
    EXPECT_EQ(Keeper->Kept.size(), 0u);
    EXPECT_TRUE(Rectifier(1, 2).Command == TMiniRectifierCommand::None);
}

// The panel's edit mode is the main window's rack-layout flag, which refuses map editing.
TEST_F(BelkoRackLayoutTest, EditModeIsTheMainWindowsFlag)
{
    // The real main window gets its user list from this file, so the copy comes before the window
    // is created. QFile::copy fails if the target already exists, which the assertion would
    // report.
    ASSERT_TRUE(QFile::copy(SecurityFile(), GetAppConfig().GetUserListFileName()));
    // The fixture's simple form makes way before the real window registers as the application's
    // main form.
    Main.reset();
    std::unique_ptr<TMainForm> main = CreateForm<TMainForm>(std::make_unique<TMemoryDictionary>(QList<TMemoryRow>{}));
    SetApplicationMainForm(main.get());
    // A least browser that agrees to whatever edit state is asked, so that a refusal of map
    // editing can only come from the main window.
    struct TBrowser : QWidget, IMainFormBrowser {
        bool SetEditMode(bool editing) override { return editing; }
        void EndEditMode() override {}
    };
    main->MdiArea()->addSubWindow(new TBrowser)->show();
    TTestBelko& rps = Online();
    TBelkoRackLayoutForm& page = Open(rps);
    page.MREditRackLayoutClick();
    EXPECT_TRUE(main->RackLayoutEditing);
    QString warning;
    AnswerModal([&warning](QWidget* box) {
        warning = qobject_cast<TIvMessageForm*>(box)->Message()->text();
        qobject_cast<TIvMessageForm*>(box)->Button(TMsgDlgBtn::mbOK)->click();
    });
    EXPECT_FALSE(main->SetEditLayoutMode(true));
    EXPECT_TRUE(warning.contains(QStringLiteral("Rack Layout is being edited"))) << warning.toStdString();
    // The same click toggles: it now leaves edit mode and clears the flag, after which map editing
    // is granted.
    page.MREditRackLayoutClick();
    EXPECT_FALSE(main->RackLayoutEditing);
    EXPECT_TRUE(main->SetEditLayoutMode(true));
    main->SetEditLayoutMode(false);
    // The main window is local and is gone before TearDown runs, so the page has to be destroyed
    // here while the window still exists, and the global pointer cleared last.
    Panels.clear();
    SetApplicationMainForm(nullptr);
}

// Every text of the panel comes through the dictionary: a language whose texts are longer.
TEST_F(BelkoRackLayoutTest, TextsAreTranslated)
{
    // Registers itself on construction and withdraws on destruction, so the pointer does not
    // outlive the object even if the case ends early. It is declared before the page is opened
    // because the captions are translated as the page is built.
    struct TLongerTexts : ITextDictionary {
        TLongerTexts() { SetMainWindowDictionary(this); }
        ~TLongerTexts() override { SetMainWindowDictionary(nullptr); }
        bool GetActive() const override { return true; }
        QString Translate(const QString& s) const override { return s + QStringLiteral(" (plus long)"); }
    } longer;
    TTestBelko& rps = Online();
    Rectifier(1, 2).Present->SetBooleanValue(true);
    Rectifier(1, 2).ShutdownObject->SetBooleanValue(true);
    LaterPoll();
    Rectifier(1, 2).OutputCurrent->SetRealValue(7);
    TBelkoRackLayoutForm& page = Open(rps);
    page.PopupOn(page.Image(1, 2));
    EXPECT_EQ(page.MRShowLoad->text(), "Show &Load (plus long)");
    EXPECT_EQ(page.MDShutdown->text(), "&Startup Rectifier (plus long)");
    EXPECT_EQ(page.MRLayout->title(), "&Rack Layout (plus long)");
    // The hint is composed first and translated as a whole, so the addition appears once, at the
    // end. The question further down differs: the monitor's name is translated by itself and then
    // put into a translated text, which gives two.
    EXPECT_EQ(page.Image(1, 2)->toolTip(), "Master Monitor, Rectifier 2, Current 7 A (plus long)");
    EXPECT_EQ(page.Image(2, 0)->toolTip(), "Slave 1 Monitor, Load 0% (plus long)");
    QString question;
    AnswerModal([&question](QWidget* box) {
        question = qobject_cast<TIvMessageForm*>(box)->Message()->text();
        qobject_cast<TIvMessageForm*>(box)->Button(TMsgDlgBtn::mbNo)->click();
    });
    page.MDShutdownStartupClick();
    EXPECT_TRUE(question.startsWith("Startup Rectifier 2 at Master (plus long) monitor? (plus long)"))
        << question.toStdString();
}

// The default arrangement, preset 1, edit mode with labels, and loads with an alarmed and a shut-down
// rectifier, as pictures to look at (written when OVD_RENDER_DIR is set).
TEST_F(BelkoRackLayoutTest, Renders)
{
    TTestBelko& rps = Online();
    rps.System->OperatingMode->SetIntegerValue(1);
    Monitor(1).Rectifiers->OutputPower->SetIntegerValue(1200);
    Monitor(2).Rectifiers->OutputPower->SetIntegerValue(600);
    Monitor(1).Rectifiers->RatedCurrent->SetIntegerValue(50);
    rps.Voltages->FloatVoltage->SetRealValue(48);
    for (int k : {1, 2, 3})
        Rectifier(1, k).Present->SetBooleanValue(true);
    Rectifier(2, 1).Present->SetBooleanValue(true);
    Rectifier(1, 3).ShutdownObject->SetBooleanValue(true);
    LaterPoll();
    Rectifier(1, 1).OutputCurrent->SetRealValue(30);
    Rectifier(1, 2).OutputCurrent->SetRealValue(12);
    Monitor(1).SummaryActive2->SetBooleanValue(true);
    Monitor(4).PresentObject->SetIntegerValue(21);
    TBelkoRackLayoutForm& page = Open(rps);
    const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    // Grabs the panel on every run and checks that a picture came out, so drawing is exercised
    // even when no directory is set and nothing is saved.
    auto render = [&](const char* name) {
        const QPixmap picture = Panels.back()->grab();
        EXPECT_FALSE(picture.isNull());
        if (!dir.isEmpty()) {
            EXPECT_TRUE(picture.save(dir + QStringLiteral("/belko-rack-%1.png").arg(QLatin1String(name))));
        }
    };
    render("default");
    PollLayout(RackPresetRecord(1));
    render("preset1");
    page.MREditRackLayoutClick();
    render("edit");
    page.MREditRackLayoutClick();
    // Back to the full default arrangement after edit mode was left, so that the loads picture
    // shows all rows instead of preset 1.
    PollLayout(QByteArray(32, '\0'));
    page.SetShowLoad(true);
    render("loads");
}

}  // namespace
}  // namespace ovd::test
