// The Fyrna schematic over a release-3 Fyrna polled against the device simulator: the values,
// the racks numbered and drawn from the rectifiers the controller reports, LEDs from rectifier
// alarms that flash until acknowledged, hints from the second move within a position, a click on
// a fitted rectifier reaching the rectifier-window opener, one rack or all (widening the panel
// and moving the controls right of the racks), the rack-layout menu by right, the view state, the
// data-age tick, and a device that is not registered drawing nothing.

#include "../FyrnaWorld.h"
#include "app/pages/PageBrowser.h"
#include "app/pages/UserMainForm.h"

#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/users/CurrentUser.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "app/model/NodeClassTable.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/pages/FyrnaNode.h"
#include "devices/fyrna/pages/FyrnaRectifierOpener.h"
#include "devices/fyrna/pages/FyrnaSchematicFrm.h"
#include "i18n/forms/MemoryDictionary.h"

#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <limits>

namespace ovd::test {
namespace {

// Data ids of the release-3 test interfaces (configuration 130, real-time 40).
constexpr int kRectifierShutdownId = 16425;
constexpr int kPerUnitId = 16427;
constexpr int kRectifierRegistrationId = 16494;
constexpr int kOutputCurrentId = 16495;
constexpr int kSchematicShutdownStatusId = 16504;

// Registered with the controller; 10 is shut down.
const int kRegistered[] = {1, 2, 4, 10};

class FyrnaSchematic : public FyrnaWorld {
protected:
    void SetUp() override
    {
        FyrnaWorld::SetUp();
        RegisterFyrnaNode();
        SetFyrnaRectifierOpener([this](TFyrna&, TFyrnaRectifier& rectifier) { Opened << rectifier.Number(); });
        Panel.resize(900, 700);
    }
    void TearDown() override
    {
        delete Page.data();
        Node.reset();
        SetFyrnaRectifierOpener({});
        FreeGlobalAlarmList();
        FyrnaWorld::TearDown();
    }

    // A registered release-3 device whose rectifiers have been read once; its id.
    int EnableRegistered()
    {
        CreateDevice(130, 40);
        Device->SetData(kPerUnitId, QByteArray(1, 3));
        Device->SetData(kRectifierShutdownId, QByteArray(1, 20));
        for (int number : kRegistered)
            Device->SetCell(kRectifierRegistrationId, number, QByteArray(1, 2));
        Device->SetCell(kSchematicShutdownStatusId, 10, QByteArray(1, 1));
        // No remaining capacity known yet.
        Device->SetCell(kFyrnaInternalValueId, 1, Single(std::numeric_limits<float>::quiet_NaN()));
        Device->SetCell(kFyrnaInternalValueId, 2, Single(45));
        const int id = EnableRegisteredDevice();
        PollData(id);
        return id;
    }
    void PollData(int id)
    {
        Device->Log.clear();
        Listed(id).PollDataNow();
        const QString lastRead = QStringLiteral("Read %1").arg(kOutputCurrentId);
        EXPECT_TRUE(RunUntil([&] {
            return Device->Log.contains(lastRead) && QLatin1String(Machine(Listed(id)).StateName()) == QLatin1String("TPSIdle");
        })) << Trail(id);
    }
    // The layout as the rack-layout page would store it.
    static void SetLayout(TFyrna& rps, TRectifierSize size, int width, std::initializer_list<int> racks, bool reversed = false)
    {
        TFyrnaRackLayout& layout = *rps.RackLayout;
        layout.RectifierSize = size;
        layout.MagazineWidth = width;
        layout.RackCount = static_cast<int>(racks.size());
        layout.MagazinesPerRack = {};
        std::copy(racks.begin(), racks.end(), layout.MagazinesPerRack.begin());
        layout.RightToLeft = reversed;
    }
    TFyrnaSchematicForm& Open(TFyrna& rps)
    {
        Node = TRpsRootNode::Create(*FindDeviceNodeClass(TMonitorType::Fyrna), QStringLiteral("Plant"), rps, nullptr);
        Node->CreateForm(nullptr, &Panel, false);
        Page = dynamic_cast<TFyrnaSchematicForm*>(TSystemForm::PageIn(&Panel));
        EXPECT_TRUE(Page);
        Page->SetBrowser(&Browser);
        return *Page;
    }
    // A poll's repaint.
    static void Changed(TRps& rps)
    {
        TMessage message;
        message.Msg = WM_RPS_CHANGED;
        rps.NotifyObservers(message);
    }
    // An active rectifier alarm in the device's list.
    static TRectifierAlarm& Alarm(TFyrna& rps, int number, bool urgent)
    {
        auto* alarm = new TRectifierAlarm(rps, 7, number, QString::number(number));
        alarm->SetUrgent(urgent);
        GetGlobalAlarmList().Add(*alarm, false);
        alarm->Activate(false, -1, false);
        return *alarm;
    }
    static QPoint Centre(const TFyrnaRack& rack, int magazine, int column)
    {
        const TRackSizeDef& def = RackSizeDef(rack.RectifierSize());
        return RackCellOrigin(rack.RectifierSize(), rack.MagazineCount(), magazine, column)
               + QPoint(def.CellWidth / 2, def.CellHeight / 2);
    }
    static void Move(TFyrnaRack& rack, QPoint at) { rack.RackMouseMove(at, rack.Image()->mapToGlobal(at)); }
    static QColor LedPixel(const TFyrnaRack& rack, int magazine, int column)
    {
        const QPoint cell = RackCellOrigin(rack.RectifierSize(), rack.MagazineCount(), magazine, column);
        return rack.Bitmap().toImage().pixelColor(cell + QPoint(15, 2));
    }
    static std::vector<int> States(const TFyrnaRack& rack, int magazine)
    {
        std::vector<int> states;
        for (int c = 1; c <= rack.MagazineWidth(); ++c)
            states.push_back(rack.PositionState(magazine, c));
        return states;
    }

    std::unique_ptr<TUserMainForm> LongTexts;
    TUserMainForm Window;
    TPageBrowser Browser;
    QWidget Panel;
    std::unique_ptr<TRpsRootNode> Node;
    QPointer<TFyrnaSchematicForm> Page;
    QList<int> Opened;
};

TEST_F(FyrnaSchematic, ShowsTheValuesAndTheRectifiersOfTheController)
{
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    SetLayout(rps, TRectifierSize::rsMedium, 3, {6, 6});
    TFyrnaSchematicForm& page = Open(rps);
    // One medium rack (110 wide) at (100, 29): the controls were laid out for it.
    ASSERT_EQ(page.RackCount(), 1);
    TFyrnaRack& rack = page.Rack(1);
    EXPECT_EQ(QRect(rack.Left(), rack.Top(), rack.Width(), rack.Height()), QRect(100, 29, 110, 365));
    EXPECT_EQ(page.SchematicPanel->width(), 600);
    EXPECT_EQ(rack.Image()->objectName(), QStringLiteral("FyrnaRack1"));
    EXPECT_FALSE(page.ExpandRackButtonPanel->isHidden());

    Changed(rps);
    EXPECT_EQ(page.Voltage->text(), QStringLiteral("53.50"));
    EXPECT_EQ(page.MeanACVoltsIn->text(), QStringLiteral("230"));
    EXPECT_EQ(page.RectifierCurrent->text(), QStringLiteral("18"));
    EXPECT_EQ(page.BatteryCapacityRemaining->text(), QStringLiteral("N/A"));
    EXPECT_TRUE(page.BatteryCapacityRemaining->toolTip().isEmpty());
    EXPECT_TRUE(page.MeanACPowerIn->isHidden());
    Device->SetCell(kFyrnaInternalValueId, 1, Single(120));
    PollData(id);
    Changed(rps);
    EXPECT_EQ(page.BatteryCapacityRemaining->text(), QStringLiteral("120"));
    EXPECT_EQ(page.BatteryCapacityRemaining->toolTip(), QStringLiteral("Reserve Time = 45 minutes."));
    EXPECT_EQ(page.Label111->text(), QString::fromUtf8("\u00B0C"));
    {
        // In Fahrenheit the battery temperature and its unit both change.
        const QString celsius = page.BatteryTemperature->text();
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        const auto back = qScopeGuard([] { ResetTemperatureScale(); });
        page.FixDegreeSigns();
        Changed(rps);
        EXPECT_EQ(page.Label111->text(), QString::fromUtf8("\u00B0F"));
        EXPECT_NEAR(page.BatteryTemperature->text().toDouble(), celsius.toDouble() * 1.8 + 32, 0.1)
            << celsius.toStdString() << " " << page.BatteryTemperature->text().toStdString();
    }
    page.FixDegreeSigns();
    EXPECT_TRUE(page.UpdateDataAgeTimer.isActive());
    page.UpdateDataAgeTimerTimer();
    EXPECT_EQ(Browser.StatusRefreshes, 1);
    EXPECT_GE(page.GetDataAge(), 0.0);

    // Three a unit and three a magazine: magazine 1 holds 1..3, magazine 4 holds 10..12.
    EXPECT_EQ(rack.RectifierNumber(1, 1), 1);
    EXPECT_EQ(rack.RectifierNumber(4, 1), 10);
    EXPECT_EQ(rack.RectifierNumber(7, 1), kRackNoPosition);
    EXPECT_EQ(States(rack, 1), (std::vector<int>{kRackRunning, kRackRunning, kRackEmpty}));
    EXPECT_EQ(States(rack, 2), (std::vector<int>{kRackRunning, kRackEmpty, kRackEmpty}));
    EXPECT_EQ(States(rack, 4), (std::vector<int>{kRackShutDown, kRackEmpty, kRackEmpty}));
    // A second update draws nothing that did not change.
    const int drawn = rack.CellsDrawn();
    Changed(rps);
    EXPECT_EQ(rack.CellsDrawn(), drawn);

    // Hints: only from the second move within one position; the trailing blank is kept.
    Move(rack, Centre(rack, 1, 1));
    EXPECT_TRUE(rack.Image()->toolTip().isEmpty());
    Move(rack, Centre(rack, 1, 1) + QPoint(1, 1));
    EXPECT_EQ(rack.Image()->toolTip(), QStringLiteral("Click here to view rectifier %1 ").arg(rps.Rectifiers->GetRectifier(1)->Name()));
    Move(rack, Centre(rack, 1, 3));
    EXPECT_TRUE(rack.Image()->toolTip().isEmpty());
    Move(rack, Centre(rack, 1, 3));
    EXPECT_EQ(rack.Image()->toolTip(), QStringLiteral("Rectifier %1 not fitted.").arg(rps.Rectifiers->GetRectifier(3)->Name()));
    // The shelf frame beside the positions: no hint at all.
    Move(rack, QPoint(1, Centre(rack, 1, 1).y()));
    Move(rack, QPoint(1, Centre(rack, 1, 1).y()));
    EXPECT_TRUE(rack.Image()->toolTip().isEmpty());

    // Clicks: a fitted rectifier opens its window; an empty position and the right button do not.
    QTest::mouseClick(rack.Image(), Qt::LeftButton, {}, Centre(rack, 4, 1));
    QTest::mouseClick(rack.Image(), Qt::LeftButton, {}, Centre(rack, 1, 3));
    QTest::mouseClick(rack.Image(), Qt::RightButton, {}, Centre(rack, 1, 1));
    EXPECT_EQ(Opened, QList<int>{10});

    // Navigation buttons go to their page nodes.
    QTest::mouseClick(page.GoToControlSummary, Qt::LeftButton);
    QTest::mouseClick(page.GoToAlarms, Qt::LeftButton);
    QTest::mouseClick(page.GoToSystemSummary, Qt::LeftButton);
    EXPECT_EQ(Browser.Visited, (QStringList{"Control Processes", "Alarm Configuration", "System Summary"}));
}

TEST_F(FyrnaSchematic, RectifierAlarmsLightTheLedsFlashingUntilAcknowledged)
{
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    SetLayout(rps, TRectifierSize::rsMedium, 3, {6});
    TFyrnaSchematicForm& page = Open(rps);
    Changed(rps);
    TFyrnaRack& rack = page.Rack(1);
    const QColor red(0xFF, 0, 0);
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor yellow(0xFF, 0xFF, 0);

    // An urgent alarm on position 3, which reports no rectifier: drawn shut down with its LED,
    // flashing while unacknowledged; a non-urgent one on the running rectifier 2.
    TRectifierAlarm& urgent = Alarm(rps, 3, true);
    Alarm(rps, 2, false);
    page.UpdateAlarmIndicators();
    EXPECT_EQ(rack.LedState(1, 3), 5);
    EXPECT_EQ(rack.PositionState(1, 3), kRackAlarmedWithoutData);
    EXPECT_EQ(rack.LedState(1, 2), 4);
    EXPECT_TRUE(page.AlarmFlashTimer.isActive());
    const bool phase = page.FlashPhase();
    EXPECT_EQ(LedPixel(rack, 1, 3), phase ? red : silver);
    page.AlarmFlashTimerTimer();
    EXPECT_EQ(LedPixel(rack, 1, 3), phase ? silver : red);
    EXPECT_EQ(LedPixel(rack, 1, 2), phase ? silver : yellow);
    page.AlarmFlashTimerTimer();
    EXPECT_EQ(LedPixel(rack, 1, 3), phase ? red : silver);

    // Acknowledged: steady red in both phases.
    urgent.Acknowledge();
    page.UpdateAlarmIndicators();
    EXPECT_EQ(rack.LedState(1, 3), 2);
    for (int turn = 0; turn < 2; ++turn) {
        page.AlarmFlashTimerTimer();
        EXPECT_EQ(LedPixel(rack, 1, 3), red);
    }
    // Cleared: the position is empty again.
    urgent.DeactivateAndRemove(false, -1);
    page.UpdateAlarmIndicators();
    EXPECT_EQ(rack.LedState(1, 3), 0);
    EXPECT_EQ(rack.PositionState(1, 3), kRackEmpty);
}

TEST_F(FyrnaSchematic, AllRacksWidenThePanelAndMoveTheControlsRightOfThem)
{
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    SetLayout(rps, TRectifierSize::rsTovik, 3, {4, 4, 4}, true);
    TFyrnaSchematicForm& page = Open(rps);
    Changed(rps);
    const int width = page.SchematicPanel->width();
    const int column = page.ControlPanel->x();
    const int bus = page.BusLine->x();
    EXPECT_EQ(page.ExpandRackButton->toolTip(), QStringLiteral("Show all racks."));

    QTest::mouseClick(page.ExpandRackButton, Qt::LeftButton);
    ASSERT_EQ(page.RackCount(), 3);
    // Reversed: the leftmost rack is the last one; each overlaps the one before by 3.
    EXPECT_EQ(page.Rack(1).RackNumber(), 3);
    EXPECT_EQ(page.Rack(3).RackNumber(), 1);
    EXPECT_EQ(page.Rack(2).Left(), page.Rack(1).Right() - 3);
    const int added = page.Rack(3).Right() - page.Rack(1).Right();
    EXPECT_EQ(page.SchematicPanel->width(), width + added);
    EXPECT_EQ(page.ControlPanel->x(), column + added);
    EXPECT_EQ(page.BusLine->x(), bus + added);
    EXPECT_EQ(page.ExpandRackButton->toolTip(), QStringLiteral("Show only one rack."));
    // Rack 2's bottom magazine holds 13..15 and its top 22..24; the shelves above stay empty.
    EXPECT_EQ(page.Rack(2).RectifierNumber(1, 1), 13);
    EXPECT_EQ(page.Rack(2).RectifierNumber(4, 3), 24);
    EXPECT_EQ(page.Rack(2).RectifierNumber(5, 1), kRackNoPosition);

    // The view state keeps the choice, and brings it back.
    const std::unique_ptr<TRpsFormState> state = page.CreateFormState();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(buffer);
        state->SaveToWriter(writer);
    }
    QTest::mouseClick(page.ExpandRackButton, Qt::LeftButton);
    EXPECT_EQ(page.RackCount(), 1);
    EXPECT_EQ(page.SchematicPanel->width(), width);
    EXPECT_EQ(page.ControlPanel->x(), column);
    buffer.seek(0);
    TReader reader(buffer);
    const std::unique_ptr<TRpsFormState> read = CreateRpsFormState(reader, reader.ReadIdent());
    ASSERT_TRUE(read);
    page.ApplyFormState(*read);
    EXPECT_TRUE(page.ShowAllRacks());
    EXPECT_EQ(page.RackCount(), 3);

    // A layout that grows keeps the racks drawn and adds the new one; a taller upright Marsu
    // layout rebuilds them and the panel grows to hold them.
    SetLayout(rps, TRectifierSize::rsTovik, 3, {4, 4, 4, 4});
    page.PropertiesChanged();
    EXPECT_EQ(page.RackCount(), 4);
    EXPECT_EQ(page.Rack(1).RackNumber(), 1);
    SetLayout(rps, TRectifierSize::rsMarsuV, 2, {8, 3});
    page.PropertiesChanged();
    ASSERT_EQ(page.RackCount(), 2);
    EXPECT_EQ(page.Rack(1).MagazineCount(), 8);
    EXPECT_EQ(page.SchematicPanel->height(), 29 + 8 * 56 + 5 + 6 + 5);
    // The column stood right of one 63-wide Tovik rack at 100.
    EXPECT_EQ(page.ControlPanel->x(), column + page.Rack(2).Right() - 163);
}

TEST_F(FyrnaSchematic, LedsShowOnEveryMagazineOfALyingMarsuRackAndWideLayoutsStayBounded)
{
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    // Magazines 7 to 12 of a lying Marsu rack, and a layout wider and taller than a rack holds.
    SetLayout(rps, TRectifierSize::rsMarsuH, 8, {20});
    TFyrnaSchematicForm& page = Open(rps);
    Changed(rps);
    TFyrnaRack& rack = page.Rack(1);
    EXPECT_EQ(rack.RectifierNumber(12, 1), 89);
    Alarm(rps, 89, true);
    page.UpdateAlarmIndicators();
    EXPECT_EQ(rack.LedState(12, 1), 5);
    EXPECT_EQ(rack.PositionState(12, 1), kRackAlarmedWithoutData);
    // Nothing beyond 15 x 6 is kept, and the mouse over it hits nothing.
    EXPECT_EQ(rack.RectifierNumber(16, 1), kRackNoPosition);
    EXPECT_EQ(rack.RectifierNumber(1, 7), kRackNoPosition);
    const QPoint seventh(55 * 6 + 20, Centre(rack, 1, 1).y());
    Move(rack, seventh);
    Move(rack, seventh);
    EXPECT_EQ(rack.Image()->toolTip(), QStringLiteral("Blank panel."));
}

TEST_F(FyrnaSchematic, RackLayoutMenuByRightAndEditability)
{
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    TFyrnaSchematicForm& page = Open(rps);
    struct TCase {
        std::vector<TUserAccessRights> Rights;
        bool Visible;
        bool Enabled;
    };
    const TCase cases[] = {
        {{}, false, false},
        // The page edits only with the configuration right.
        {{ar_EditMapLayout}, true, false},
        {{ar_ConfigChanges}, true, true},
    };
    for (const TCase& c : cases) {
        Window.User = TUser();
        for (TUserAccessRights right : c.Rights)
            Window.User.SetRight(right, true);
        page.systemMenuPopup();
        EXPECT_EQ(page.RackLayout1->isVisible(), c.Visible);
        EXPECT_EQ(page.RackLayout1->isEnabled(), c.Enabled);
        EXPECT_EQ(page.RackLayout1->text(), QStringLiteral("&Rack Layout"));
    }
    // Release 3 edits its layout only while the device is online.
    rps.DisableComms();
    page.systemMenuPopup();
    EXPECT_FALSE(page.RackLayout1->isEnabled());
}

TEST_F(FyrnaSchematic, ADeviceNotYetRegisteredShowsNoRectifiersAndIgnoresTheMouse)
{
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    SetLayout(rps, TRectifierSize::rsMedium, 3, {6});
    rps.Registered = false;
    TFyrnaSchematicForm& page = Open(rps);
    Changed(rps);
    Alarm(rps, 1, true);
    page.UpdateAlarmIndicators();
    TFyrnaRack& rack = page.Rack(1);
    EXPECT_EQ(rack.CellsDrawn(), 0);
    EXPECT_EQ(rack.PositionState(1, 1), kRackEmpty);
    EXPECT_TRUE(page.AlarmsDirty());
    Move(rack, Centre(rack, 1, 1));
    Move(rack, Centre(rack, 1, 1));
    QTest::mouseClick(rack.Image(), Qt::LeftButton, {}, Centre(rack, 1, 1));
    EXPECT_TRUE(rack.Image()->toolTip().isEmpty());
    EXPECT_TRUE(Opened.isEmpty());

    // Registered: the next update numbers and draws the positions and the deferred LEDs.
    rps.Registered = true;
    Changed(rps);
    EXPECT_EQ(rack.PositionState(1, 1), kRackRunning);
    EXPECT_EQ(rack.LedState(1, 1), 5);
    EXPECT_FALSE(page.AlarmsDirty());
}

TEST_F(FyrnaSchematic, AReplacedDeviceGetsOneNewRackAndTheControlsMoveBack)
{
    auto identity = std::make_unique<TFyrnaIdentity>();
    identity->SetVariant(2);
    TFyrna& rps = dynamic_cast<TFyrna&>(GetRpsList().AddNewRps(std::move(identity)));
    ASSERT_TRUE(rps.RackLayout);
    SetLayout(rps, TRectifierSize::rsKremm, 4, {4, 4});
    TFyrnaSchematicForm& page = Open(rps);
    const int column = page.ControlPanel->x();
    QTest::mouseClick(page.ExpandRackButton, Qt::LeftButton);
    ASSERT_EQ(page.RackCount(), 2);
    const int wide = page.ControlPanel->x();
    EXPECT_GT(wide, column);

    // Polling found release 4: the list puts a device of its class in the old one's place.
    static_cast<TFyrnaIdentity&>(*rps.Identity).SetVariant(3);
    std::unique_ptr<TRps> replaced;
    TFyrna& next = dynamic_cast<TFyrna&>(*rps.CreateReplacement(replaced));
    TRps::Release(std::move(replaced));
    EXPECT_EQ(&page.GetFyrna(), &next);
    EXPECT_EQ(page.RackCount(), 1);
    EXPECT_FALSE(page.ShowAllRacks());
    EXPECT_TRUE(page.ExpandRackButtonPanel->isHidden());
    EXPECT_EQ(page.ControlPanel->x(), page.Rack(1).Right() - (100 + 102) + column);
}

// Every size with two racks shown, running, shut-down and alarmed positions; and the page in a
// language whose texts are longer.
TEST_F(FyrnaSchematic, Render)
{
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (out.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    Alarm(rps, 3, true);
    Alarm(rps, 2, false).Acknowledge();
    Alarm(rps, 10, true).Acknowledge();
    struct TCase {
        TRectifierSize Size;
        int Width;
        std::initializer_list<int> Racks;
        const char* Name;
    };
    const TCase cases[] = {
        {TRectifierSize::rsMedium, 3, {6, 6}, "Medium"}, {TRectifierSize::rsLarge, 1, {15, 15}, "Large"},
        {TRectifierSize::rsTovik, 3, {6, 6}, "Tovik"},   {TRectifierSize::rsKremm, 3, {4, 4}, "Kremm"},
        {TRectifierSize::rsMarsuV, 3, {8, 6}, "MarsuV"}, {TRectifierSize::rsMarsuH, 3, {12, 12}, "MarsuH"},
    };
    for (const TCase& c : cases) {
        SetLayout(rps, c.Size, c.Width, c.Racks);
        TFyrnaSchematicForm& page = Open(rps);
        Changed(rps);
        page.ExpandRackButtonClick();
        page.UpdateAlarmIndicators();
        page.resize(page.SchematicPanel->size());
        page.grab().save(out + QStringLiteral("/FyrnaSchematic-%1.png").arg(QLatin1String(c.Name)));
        delete Page.data();
    }
    QList<TMemoryRow> rows;
    for (const char* text : {"AC Distribution", "DC Distribution", "Battery String", "Bus Voltage", "Rectifier Current",
                             "Load Current", "Battery Current", "Battery Temperature", "Battery Capacity",
                             "Capacity Remaining", "Urgent", "Non-Urgent", "Alarms", "Control Functions", "System Summary"}) {
        const QString native = QString::fromLatin1(text);
        rows << Row(native, native + QStringLiteral(" (texte plus long)"));
    }
    LongTexts = std::make_unique<TUserMainForm>(rows, 2);
    SetLayout(rps, TRectifierSize::rsMedium, 3, {6});
    TFyrnaSchematicForm& page = Open(rps);
    Changed(rps);
    page.resize(page.SchematicPanel->size());
    page.grab().save(out + QStringLiteral("/FyrnaSchematic-LongTexts.png"));
    delete Page.data();
    LongTexts.reset();
}

}  // namespace
}  // namespace ovd::test
