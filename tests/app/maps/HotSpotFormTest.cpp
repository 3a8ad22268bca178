/*
 * Drives a map page as a user would, with clicks, drags, key presses and triggered menu actions,
 * and checks what reaches the widgets, the definitions under Root, the browser and the table. A
 * test fills Root first and then opens the page over it. Definitions hold positions in map units
 * from 0 to 1000 counted from the bottom left, while input arrives in page pixels, so many
 * expected values are conversions between the two. Menu actions work on the item whose menu was
 * prepared last, so a Prepare call comes before the trigger. An open page changes mode when
 * Browser.Editing is set and the browser is handed to it again.
 */
#include "MapPageFixture.h"

#include "app/maps/MapEditTools.h"
#include "app/maps/MapGeometry.h"

#include <QActionGroup>

#include <QDesktopServices>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// A page that holds no maps, as a Pontal's page does.
class TNoMapsPage : public TMapForm {
public:
    using TMapForm::TMapForm;

protected:
    // The page has to ask this virtual for the answer to reach its menu. Only the item for new
    // maps depends on it; text labels stay available.
    bool CanHoldNewMaps() const override { return false; }
};

// Stands in for the desktop's URL opener, so that links are recorded and nothing is launched.
// Q_OBJECT in a source file needs the moc include at the end of the file.
class TUrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // QDesktopServices finds this handler by the name "Open" at run time, so it must stay a slot
    // taking one QUrl, and a rename must also change the string passed to setUrlHandler.
    void Open(const QUrl& url) { Opened << url; }
};

// Delivers one mouse event synchronously, with a position that may lie far outside the widget, as
// the drag tests need. The global position is worked out anew for each call, so it stays right
// after the widget has moved during a drag.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    // The last button argument is the state after the event: nothing is held once the button is
    // released, while a press or a move reports it as still down.
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class HotSpotFormTest : public MapPageFixture {};

TEST_F(HotSpotFormTest, CaptionsStayInsideThePictureAndFollowTheLayout)
{
    SetBackground();
    // The top right corner is the hardest place: unadjusted, the caption would run over the right
    // edge and the picture above it over the top.
    const TMapHotSpotDef& corner = AddDevice(1000, 1000);
    TMapForm& page = OpenPage();
    // The background is twice as wide as high, so at 500 pixels wide it is 250 high and leaves a
    // band of 50 above it.
    EXPECT_EQ(page.PictureArea(), QRect(0, 50, 500, 250));
    THotSpot& hotSpot = OnScreen(corner);
    ASSERT_TRUE(hotSpot.HasPicture());
    const QRect caption = hotSpot.HotSpotLabel->geometry();
    const QRect picture = hotSpot.HotSpotImage->geometry();
    // QRect::right() is left + width - 1, so the last column of a picture 500 wide is 499. The + 1
    // after bottom() below allows for the same thing.
    EXPECT_LE(caption.right(), 499);
    EXPECT_EQ(picture.top(), 50);
    EXPECT_EQ(picture.bottom() + 1 + kPictureCaptionGap, caption.top());
    EXPECT_EQ(hotSpot.AlarmFrame->geometry(), picture.adjusted(-1, -1, 1, 1));

    // A wider page scales the picture by 1.5 and moves the hot spot with it.
    page.resize(600, 400);
    // 600 wide gives 300 high, and (400 - 300) / 2 = 50 leaves the top where it was.
    EXPECT_EQ(page.PictureArea(), QRect(0, 50, 600, 300));
    EXPECT_LE(hotSpot.HotSpotLabel->geometry().right(), 599);
}

TEST_F(HotSpotFormTest, AlarmFramesBlinkOnlyWhileUnacknowledged)
{
    const TMapHotSpotDef& def = AddDevice(500, 500);
    // The state is set by hand on the device and on the root before the page opens, so the first
    // display must already show the alarm.
    def.Node->AlarmState = 4;
    Root->AlarmState = 4;
    TMapForm& page = OpenPage();
    // The same pointer is used to the end of the test, so an update has to change this frame and
    // not replace it.
    QLabel* frame = OnScreen(def).AlarmFrame;
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(Qt::yellow));
    ASSERT_TRUE(page.BlinkTimerActive());
    // The timer is fired by hand, so no real time passes. One tick hides the frame and the next
    // shows it again.
    Timers.At(0).Fire();
    EXPECT_TRUE(frame->isHidden());
    Timers.At(0).Fire();
    EXPECT_FALSE(frame->isHidden());

    // Acknowledged: the frame stays lit and the timer stops.
    def.Node->AlarmState = 1;
    Root->AlarmState = 1;
    page.UpdateAlarmIndicators();
    EXPECT_FALSE(page.BlinkTimerActive());
    EXPECT_FALSE(frame->isHidden());

    const struct {
        std::uint8_t State;
        QColor Colour;
    } states[] = {{2, Qt::red}, {6, Qt::magenta}};
    for (const auto& s : states) {
        // Root stays at 1 while the device changes, so the colour must come from the device's own
        // state.
        def.Node->AlarmState = s.State;
        page.UpdateAlarmIndicators();
        // Without the cast a std::uint8_t would be printed as a character.
        EXPECT_EQ(frame->palette().color(QPalette::Window), s.Colour) << int(s.State);
    }
    def.Node->AlarmState = 0;
    page.UpdateAlarmIndicators();
    EXPECT_TRUE(frame->isHidden());
}

TEST_F(HotSpotFormTest, ToolButtonsPlaceOneItemUnlessShiftIsHeld)
{
    SetBackground();
    TMapForm& page = OpenPage(true);
    Browser.Tool = {TMapTool::mtNode, FindNodeClass(TAbrinNode::ClassName())};
    ASSERT_TRUE(page.IsPlacingNewItem());

    // With Shift held the click places an item but leaves the tool selected, so CursorSelected
    // stays 0 and the next click can place another.
    QTest::mouseClick(&page, Qt::LeftButton, Qt::ShiftModifier, QPoint(250, 175));
    EXPECT_EQ(Browser.CursorSelected, 0);
    // Without Shift the tool is used up: the page asks the browser once to go back to the cursor.
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(Browser.CursorSelected, 1);
    EXPECT_FALSE(page.IsPlacingNewItem());

    TMapHotSpotDef* first = Root->FindMapHotSpotDef(QStringLiteral("Abrin Hotspot1"));
    TMapHotSpotDef* second = Root->FindMapHotSpotDef(QStringLiteral("Abrin Hotspot2"));
    ASSERT_TRUE(first && second);
    // The picture starts at y 50 and is 500 by 250, so a pixel is 2 units across and 4 up. The
    // click at (250, 175) is 125 below the top: 250 * 2 = 500 and (250 - 125) * 4 = 500.
    EXPECT_EQ(QPoint(first->X, first->Y), QPoint(500, 500));
    // The click at (100, 100) is 50 below the top: 100 * 2 = 200 and (250 - 50) * 4 = 800.
    EXPECT_EQ(QPoint(second->X, second->Y), QPoint(200, 800));
    EXPECT_TRUE(page.FindHotSpot(first->Name) && page.FindHotSpot(second->Name));
    // Each is a new device with its Rps row, and an item in the browser's tree.
    EXPECT_EQ(Table.Calls.filter(QStringLiteral("add ")).size(), 2);
    EXPECT_TRUE(Browser.Items.Texts().contains(QStringLiteral("  Abrin Hotspot2")));
    EXPECT_GE(Browser.Modified, 2);

    // A click without a tool places nothing; the label tool places a label.
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(Root->HotSpots.size(), 2u);
    Browser.Tool = {TMapTool::mtLabel, nullptr};
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(50, 275));
    ASSERT_EQ(Root->Labels.size(), 1u);
    EXPECT_EQ(QPoint(Root->Labels[0]->X, Root->Labels[0]->Y), QPoint(100, 100));
}

TEST_F(HotSpotFormTest, TheMainWindowsToolButtonsNameTheTool)
{
    // A QActionGroup is exclusive by default, so checking one button unchecks the one before and
    // MapToolOf finds a single checked button.
    QActionGroup group(nullptr);
    QList<QAction*> buttons;
    // The cases below refer to these buttons by position, so a caption added in the middle shifts
    // their numbers.
    for (const char* caption : {"Cursor", "Map hotspot", "Text Label", "Pontal", "Abrin", "Belko", "Zorvel"}) {
        QAction* button = group.addAction(QString::fromLatin1(caption));
        button->setCheckable(true);
        buttons << button;
    }
    const struct {
        int Button;
        TMapTool::TKind Kind;
        QString ClassName;
    } cases[] = {
        {0, TMapTool::mtCursor, {}},
        {1, TMapTool::mtNode, QStringLiteral("TMapNode")},
        {2, TMapTool::mtLabel, {}},
        {4, TMapTool::mtNode, TAbrinNode::ClassName()},
        {5, TMapTool::mtNode, TBelkoNode::ClassName()},
    };
    for (const auto& c : cases) {
        buttons[c.Button]->setChecked(true);
        const TMapTool tool = MapToolOf(buttons);
        EXPECT_EQ(tool.Kind, c.Kind) << c.Button;
        // The cursor and the label tool carry no node class, so the pointer is tested before its
        // name is read.
        EXPECT_EQ(tool.NodeClass ? tool.NodeClass->ClassName : QString(), c.ClassName) << c.Button;
        EXPECT_EQ(tool.IsPlacing(), c.Button != 0);
    }
    // A Pontal or a model without a node class places nothing.
    for (int button : {3, 6}) {
        buttons[button]->setChecked(true);
        EXPECT_FALSE(MapToolOf(buttons).IsPlacing()) << button;
    }
    PressCursorTool(buttons);
    EXPECT_TRUE(buttons[0]->isChecked());
}

TEST_F(HotSpotFormTest, MenusShowTheirItemsByModeNodeAndRight)
{
    const TMapHotSpotDef& device = AddDevice(300, 300);
    const TMapHotSpotDef& map = AddDevice(600, 600, QStringLiteral("TMapNode"));
    TMapLabelDef& label = Root->AddLabel();
    TMapForm& page = OpenPage();

    page.systemMenuPopup();
    // QAction::isVisible() reports the action's own flag, whether or not the menu is on the
    // screen.
    EXPECT_FALSE(page.NewMenuItem->isVisible());
    EXPECT_FALSE(page.PasteMenuItem->isVisible());
    EXPECT_FALSE(page.Properties->isVisible());

    page.PrepareHotSpotMenu(OnScreen(device));
    EXPECT_FALSE(page.OpenHotSpotMenuItem->isVisible());
    EXPECT_FALSE(page.RenameHotSpotMenuItem->isVisible());
    EXPECT_TRUE(page.PropertiesHotSpotMenuItem->isVisible());
    EXPECT_TRUE(page.RefreshHotSpotDataMenuItem->isVisible());
    // The item is shown for a device but greyed; for the map below it is hidden altogether.
    EXPECT_FALSE(page.RefreshHotSpotDataMenuItem->isEnabled());
    EXPECT_FALSE(page.EnableHotSpotCommsMenuItem->isVisible());
    EXPECT_TRUE(page.HotSpotAlarmBehaviourMenuItem->isVisible());
    page.PrepareHotSpotMenu(OnScreen(map));
    EXPECT_FALSE(page.PropertiesHotSpotMenuItem->isVisible());
    EXPECT_FALSE(page.RefreshHotSpotDataMenuItem->isVisible());

    // With the right to edit comms, a disabled device offers Enable only.
    MainForm.User.SetRight(ar_EditComms, true);
    // The menu is prepared again because the new right shows only when the items are worked out
    // afresh.
    page.PrepareHotSpotMenu(OnScreen(device));
    EXPECT_TRUE(page.EnableHotSpotCommsMenuItem->isVisible());
    EXPECT_TRUE(page.EnableHotSpotCommsMenuItem->isEnabled());
    EXPECT_FALSE(page.DisableHotSpotCommsMenuItem->isEnabled());

    page.PrepareLabelMenu(*page.FindLabel(label));
    // Going through the whole menu means that an item added later must also be hidden for labels
    // outside editing, or this fails.
    for (QAction* action : page.hotSpotMenu->actions()) {
        EXPECT_EQ(action->isVisible(), action == page.OpenWebViewHotSpotMenuItem) << action->text().toStdString();
    }
    EXPECT_TRUE(page.OpenWebViewHotSpotMenuItem->isVisible());
    EXPECT_FALSE(page.OpenWebViewHotSpotMenuItem->isEnabled());

    Browser.Editing = true;
    page.SetBrowser(&Browser);
    page.systemMenuPopup();
    EXPECT_TRUE(page.NewMenuItem->isVisible());
    EXPECT_TRUE(page.PasteMenuItem->isVisible());
    // Paste is offered in editing but stays greyed until something has been copied; the copy and
    // the second popup below enable it.
    EXPECT_FALSE(page.PasteMenuItem->isEnabled());
    page.PrepareHotSpotMenu(OnScreen(device));
    for (QAction* action : {page.OpenHotSpotMenuItem, page.CopyHotSpotMenuItem, page.RenameHotSpotMenuItem,
                            page.DeleteHotSpotMenuItem, page.NewHotSpotMenuItem})
        EXPECT_TRUE(action->isVisible()) << action->text().toStdString();
    page.CopyHotSpotMenuItem->trigger();
    page.systemMenuPopup();
    EXPECT_TRUE(page.PasteMenuItem->isEnabled());
    page.PrepareLabelMenu(*page.FindLabel(label));
    EXPECT_TRUE(page.RenameHotSpotMenuItem->isVisible());
    EXPECT_FALSE(page.HotSpotAlarmBehaviourMenuItem->isVisible());
}

TEST_F(HotSpotFormTest, CommsItemsLogAndSwitchTheDeviceAndSaveTheListOutsideEditing)
{
    const TMapHotSpotDef& def = AddDevice(300, 300);
    // A dynamic_cast to a reference throws if the node has another type, so a wrong fixture fails
    // here and not through a null pointer later.
    TRps& rps = *dynamic_cast<TRpsNode&>(*def.Node).Rps;
    TMapForm& page = OpenPage();
    MainForm.User.SetRight(ar_EditComms, true);
    TRecordingEventLog events;
    // A list left by an earlier run would satisfy the exists() check below without anything having
    // been saved.
    QFile::remove(GetAppConfig().GetRpsListFileName());

    page.PrepareHotSpotMenu(OnScreen(def));
    page.EnableHotSpotCommsMenuItem->trigger();
    EXPECT_TRUE(rps.CommsEnabled);
    EXPECT_EQ(events.Events, QStringList{QStringLiteral("enabled %1").arg(rps.RpsId)});
    EXPECT_TRUE(QFile::exists(GetAppConfig().GetRpsListFileName()));
    // Outside editing the list is written at once, so the layout is not marked as modified.
    EXPECT_EQ(Browser.Modified, 0);

    // In map editing the change waits for the layout's save.
    Browser.Editing = true;
    page.SetBrowser(&Browser);
    page.PrepareHotSpotMenu(OnScreen(def));
    EXPECT_TRUE(page.DisableHotSpotCommsMenuItem->isEnabled());
    page.DisableHotSpotCommsMenuItem->trigger();
    EXPECT_FALSE(rps.CommsEnabled);
    EXPECT_EQ(events.Events.last(), QStringLiteral("disabled %1").arg(rps.RpsId));
    EXPECT_EQ(Browser.Modified, 1);
}

TEST_F(HotSpotFormTest, APageThatHoldsNoMapsDisablesNewMaps)
{
    // The page is built by hand because it needs the derived class, so the test also has to run
    // CreateStep itself before using the menus.
    Page = std::make_unique<TNoMapsPage>(nullptr, *Root, nullptr, Timers.Factory());
    Page->CreateStep();
    Browser.Editing = true;
    Page->SetBrowser(&Browser);
    Page->systemMenuPopup();
    EXPECT_FALSE(Page->NewMapMenuItem->isEnabled());
    EXPECT_TRUE(Page->NewTextLabelMenuItem->isEnabled());
}

TEST_F(HotSpotFormTest, NewItemsGoToTheRightClickHeldToThePicture)
{
    SetBackground();
    // SetLastRightClick gives the position a right click would leave, without popping up the menu.
    TMapForm& page = OpenPage(true);
    // Above the picture (which starts at 50) and below it (which ends at 300).
    page.SetLastRightClick(QPoint(20, 10));
    page.NewMapMenuItem->trigger();
    const TMapHotSpotDef* map = Root->FindMapHotSpotDef(QStringLiteral("Map Hotspot1"));
    ASSERT_TRUE(map);
    // The click 40 pixels above the picture is held to its top edge: x is 20 * 2 = 40 and y is the
    // maximum, 1000.
    EXPECT_EQ(QPoint(map->X, map->Y), QPoint(40, 1000));
    page.SetLastRightClick(QPoint(250, 390));
    page.NewTextLabelMenuItem->trigger();
    ASSERT_EQ(Root->Labels.size(), 1u);
    // 390 lies below the picture's end at 300, so y becomes 0, while x is 250 * 2 = 500.
    EXPECT_EQ(QPoint(Root->Labels[0]->X, Root->Labels[0]->Y), QPoint(500, 0));

    // A right click itself stores the position.
    QTest::mouseClick(&page, Qt::RightButton, {}, QPoint(100, 175));
    // The real right click pops the menu up, so it is closed before the test goes on.
    page.systemMenu->hide();
    // The menu position is in pixels from the picture's corner and not the page's: 175 - 50 = 125.
    EXPECT_EQ(page.MenuPosition(), QPoint(100, 125));
}

TEST_F(HotSpotFormTest, CopiedItemsArePastedAtTheMenuPosition)
{
    SetBackground();
    TMapLabelDef& label = Root->AddLabel();
    label.Text = QStringLiteral("Gate");
    const TMapHotSpotDef& device = AddDevice(100, 100);
    TMapForm& page = OpenPage(true);

    page.PrepareLabelMenu(*page.FindLabel(label));
    page.CopyHotSpotMenuItem->trigger();
    page.SetLastRightClick(QPoint(100, 150));
    page.PasteMenuItem->trigger();
    ASSERT_EQ(Root->Labels.size(), 2u);
    EXPECT_EQ(Root->Labels[1]->Text, QStringLiteral("Gate"));
    // The menu position is 100 below the picture's top: 100 * 2 = 200 and (250 - 100) * 4 = 600.
    EXPECT_EQ(QPoint(Root->Labels[1]->X, Root->Labels[1]->Y), QPoint(200, 600));
    EXPECT_TRUE(page.FindLabel(*Root->Labels[1]));

    page.PrepareHotSpotMenu(OnScreen(device));
    page.CopyHotSpotMenuItem->trigger();
    page.SetLastRightClick(QPoint(400, 250));
    // Pastes through the hot spot's menu, where the label above went through the page's menu; both
    // use the stored click.
    page.PasteHotSpotMenuItem->trigger();
    ASSERT_EQ(Root->HotSpots.size(), 2u);
    const TMapHotSpotDef& pasted = *Root->HotSpots[1];
    EXPECT_EQ(pasted.Name, QStringLiteral("Copy of Abrin Hotspot1"));
    // 400 * 2 = 800, and 200 below the top leaves (250 - 200) * 4 = 200.
    EXPECT_EQ(QPoint(pasted.X, pasted.Y), QPoint(800, 200));
    EXPECT_TRUE(page.FindHotSpot(pasted.Name));
    // There are two devices and two adds, so pasting the label adds no row.
    EXPECT_EQ(Table.Calls.filter(QStringLiteral("add ")).size(), 2);
}

TEST_F(HotSpotFormTest, DragsMoveItemsAndDropsBeyondTheEdgesStoreTheEdge)
{
    SetBackground();
    TMapHotSpotDef& def = AddDevice(500, 500);
    TMapLabelDef& label = Root->AddLabel();
    label.X = 500;
    label.Y = 500;
    TMapForm& page = OpenPage(true);
    QLabel* caption = OnScreen(def).HotSpotLabel;

    // A press and release in place is no drag.
    SendMouse(caption, QEvent::MouseButtonPress, QPoint(2, 2));
    SendMouse(caption, QEvent::MouseButtonRelease, QPoint(2, 2));
    EXPECT_EQ(QPoint(def.X, def.Y), QPoint(500, 500));
    EXPECT_EQ(Browser.Modified, 0);

    SendMouse(caption, QEvent::MouseButtonPress, QPoint(2, 2));
    SendMouse(caption, QEvent::MouseMove, QPoint(52, 2));
    // 50 pixels to the right are 50 * 2 = 100 units. The definition already follows during the
    // move, before the button is released.
    EXPECT_EQ(QPoint(def.X, def.Y), QPoint(600, 500));
    // The position is local to the caption, which has just moved; it is far enough out to lie
    // beyond the right edge either way.
    SendMouse(caption, QEvent::MouseMove, QPoint(1000, 2));
    SendMouse(caption, QEvent::MouseButtonRelease, QPoint(1000, 2));
    EXPECT_EQ(QPoint(def.X, def.Y), QPoint(1000, 500));
    // The definition stores the full 1000, but the layout still holds the caption inside the
    // picture, whose last column is 499.
    EXPECT_LE(caption->geometry().right(), 499);
    EXPECT_GT(Browser.Modified, 0);

    QLabel* text = page.FindLabel(label)->MapLabelLabel;
    SendMouse(text, QEvent::MouseButtonPress, QPoint(1, 1));
    SendMouse(text, QEvent::MouseMove, QPoint(-1000, -1000));
    SendMouse(text, QEvent::MouseButtonRelease, QPoint(-1000, -1000));
    // Up and to the left in pixels is x 0 and y 1000 in map units, because y grows upwards there.
    EXPECT_EQ(QPoint(label.X, label.Y), QPoint(0, 1000));
    EXPECT_EQ(text->pos(), QPoint(0, 50));
}

TEST_F(HotSpotFormTest, InlineRenameAppliesTheNameRules)
{
    SetBackground();
    TMapHotSpotDef& first = AddDevice(300, 300);
    TMapHotSpotDef& second = AddDevice(700, 700);
    TMapLabelDef& label = Root->AddLabel();
    TMapForm& page = OpenPage(true);

    page.PrepareHotSpotMenu(OnScreen(first));
    page.RenameHotSpotMenuItem->trigger();
    // The editor is fetched once and used for every rename below, so the page must keep one editor
    // and show it again.
    QLineEdit* editor = InlineEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("Abrin Hotspot1"));
    const QRect caption = OnScreen(first).HotSpotLabel->geometry();
    // The editor overlaps the caption by 5 pixels on each side, hence the width of 10 more, and
    // starts 2 above it.
    EXPECT_EQ(editor->geometry().topLeft(), caption.topLeft() - QPoint(5, 2));
    EXPECT_EQ(editor->width(), caption.width() + 10);
    editor->setText(QStringLiteral("Pump Room"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(first.Node->Caption, QStringLiteral("Pump Room"));
    // For a device one rename changes the node's caption, the hot spot's name, the text on the
    // page and the table together.
    EXPECT_EQ(first.Name, QStringLiteral("Pump Room"));
    EXPECT_EQ(OnScreen(first).HotSpotLabel->text(), QStringLiteral("Pump Room"));
    EXPECT_TRUE(Table.Calls.join(QLatin1Char('|')).contains(QStringLiteral("Pump Room")));

    // Escape cancels; a name used on the map and an empty one are refused and the old name stays.
    page.PrepareHotSpotMenu(OnScreen(second));
    page.RenameHotSpotMenuItem->trigger();
    editor->setText(QStringLiteral("Yard"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(second.Node->Caption, QStringLiteral("Abrin Hotspot2"));
    for (const QString& name : {QStringLiteral("Pump Room"), QString()}) {
        // Clearing in each round makes the size check below count only the message for this name.
        Messages.Entries.clear();
        // The menu is not prepared again: the second hot spot is still its target after a
        // cancelled or refused rename.
        page.RenameHotSpotMenuItem->trigger();
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(second.Node->Caption, QStringLiteral("Abrin Hotspot2"));
        EXPECT_EQ(second.Name, QStringLiteral("Abrin Hotspot2"));
        ASSERT_EQ(Messages.Entries.size(), 1u) << name.toStdString();
        EXPECT_EQ(Messages.Entries[0].Kind, TUserMessageKind::Warning);
    }
    // The loop cleared the entries before its last round, so this is the message for the empty
    // name.
    EXPECT_EQ(Messages.Entries[0].Text, QStringLiteral("The name cannot be empty."));

    // A click on the page accepts; an empty label text is ignored.
    page.RenameHotSpotMenuItem->trigger();
    editor->setText(QStringLiteral("Yard"));
    // The point lies in the band above the picture, so a click there ends the rename too.
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(second.Node->Caption, QStringLiteral("Yard"));
    page.PrepareLabelMenu(*page.FindLabel(label));
    page.RenameHotSpotMenuItem->trigger();
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    // The label still has the text that AddLabel gave it.
    EXPECT_EQ(label.Text, QStringLiteral("Text"));
    page.RenameHotSpotMenuItem->trigger();
    editor->setText(QStringLiteral("Main gate"));
    // Key_Enter is the key on the number pad and Key_Return the main one; both have to accept.
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_EQ(label.Text, QStringLiteral("Main gate"));
}

TEST_F(HotSpotFormTest, DeletionAsksFirst)
{
    const TMapHotSpotDef& def = AddDevice(300, 300);
    TMapLabelDef& label = Root->AddLabel();
    TMapForm& page = OpenPage(true);
    // The name is copied because def goes away with the hot spot and must not be read after the
    // deletion.
    const QString name = def.Name;

    page.PrepareHotSpotMenu(OnScreen(def));
    // The answer is arranged before the trigger, since the question comes up while the trigger is
    // still running.
    AnswerNextBox(QStringLiteral("No"));
    page.DeleteHotSpotMenuItem->trigger();
    EXPECT_TRUE(page.FindHotSpot(name));
    AnswerNextBox(QStringLiteral("Yes"));
    page.DeleteHotSpotMenuItem->trigger();
    // The item has to go from all four places: the page, the definitions, the node tree and the
    // browser's tree.
    EXPECT_FALSE(page.FindHotSpot(name));
    EXPECT_FALSE(Root->FindHotSpotDef(name));
    EXPECT_FALSE(Root->FindChild(name));
    EXPECT_FALSE(Browser.Items.Texts().join(QLatin1Char('|')).contains(name));

    page.PrepareLabelMenu(*page.FindLabel(label));
    AnswerNextBox(QStringLiteral("Yes"));
    page.DeleteHotSpotMenuItem->trigger();
    EXPECT_TRUE(Root->Labels.empty());
    EXPECT_TRUE(page.Labels().empty());
}

TEST_F(HotSpotFormTest, ClicksOpenNodesAndWebLinksOutsideEditMode)
{
    const TMapHotSpotDef& def = AddDevice(300, 300);
    TMapLabelDef& web = Root->AddLabel();
    web.WebLink = QStringLiteral("www.example.com/status");
    TMapLabelDef& file = Root->AddLabel();
    file.Y = 500;
    file.WebLink = QStringLiteral("file:///bin/sh");
    TMapForm& page = OpenPage();
    TUrlSink sink;
    // Both schemes lead to the sink, so a file link that was opened would be recorded too. The
    // single http entry expected below therefore shows that the file link was ignored.
    for (const char* scheme : {"http", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &sink, "Open");

    QTest::mouseClick(OnScreen(def).HotSpotLabel, Qt::LeftButton);
    // Lets an opening that was posted to the event loop run before the browser is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Browser.Opened, QStringList{def.Name});
    QTest::mouseClick(page.FindLabel(web)->MapLabelLabel, Qt::LeftButton);
    QTest::mouseClick(page.FindLabel(file)->MapLabelLabel, Qt::LeftButton);
    EXPECT_EQ(sink.Opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com/status"))});
    EXPECT_TRUE(page.FindLabel(web)->MapLabelLabel->font().underline());

    // In edit mode a click opens nothing.
    Browser.Editing = true;
    page.SetBrowser(&Browser);
    QTest::mouseClick(OnScreen(def).HotSpotLabel, Qt::LeftButton);
    QTest::mouseClick(page.FindLabel(web)->MapLabelLabel, Qt::LeftButton);
    // Events are processed here as well, otherwise a delayed opening would go unnoticed. The
    // counts stay at the one opening each from before.
    QCoreApplication::processEvents();
    EXPECT_EQ(Browser.Opened.size(), 1);
    EXPECT_EQ(sink.Opened.size(), 1);
    // URL handlers belong to the whole process, so they are removed to keep later tests from
    // sending links to this sink.
    for (const char* scheme : {"http", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

}  // namespace
}  // namespace ovd::test

#include "HotSpotFormTest.moc"
