// The temperature compensation, battery current limit and LVD pages of the Gelvo, Hesta, Kemba and
// Jarol, and the Kemba's tabbed LVD page, over devices of the program's own classes bound to the
// project's interface files: the curve and cycle arithmetic, each model's objects, "?" before
// registration, the extras panel, the Kemba's tabs, edits and saved tab, and the pages in a
// language with longer texts. With OVD_RENDER_DIR set the pages are also saved there as pictures.

#include "app/pages/LvdCycle.h"
#include "app/model/NodeTreeFixture.h"
#include "app/pages/UserMainForm.h"
#include "devices/ryndo/RyndoWorld.h"
#include "../../../i18n/forms/LongTexts.h"
#include "../../../mib/MibTestItems.h"

#include "app/controls/OurComboBox.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "devices/framework/StateAppearance.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/VexUtils.h"
#include "devices/ryndo/pages/GelvoAlarmSettingsFrm.h"
#include "devices/ryndo/pages/JarolAuxDisconnectFrm.h"
#include "devices/ryndo/pages/KembaGeneratorFrm.h"
#include "devices/ryndo/pages/KembaLvdFrm.h"
#include "devices/ryndo/pages/KembaMidpointFrm.h"
#include "devices/ryndo/pages/RyndoBatteryCurrentLimitFrm.h"
#include "devices/ryndo/pages/RyndoLvdFrm.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "devices/ryndo/pages/RyndoTempCompFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QBuffer>
#include <QChartView>
#include <QLineEdit>
#include <QLineSeries>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabBar>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <optional>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Opens the settings pages over newly made devices of four models and compares what their widgets
// show with the values of the device's objects. A test calls MakeNode for a model and interface
// version, opens a page with Open, writes values with Set and calls Changed so that the page
// refreshes; Registered, CommsEnabled and the user's rights decide whether values appear and can
// be edited. The nodes, the panel and the main window's dictionary are shared fixture state, which
// TearDown takes apart in a fixed order. Plain tests beside the fixture check the curve, state and
// command rules without a page.
class RyndoControlPagesTest : public RyndoWorldOn<NodeTreeFixture> {
protected:
    void SetUp() override
    {
        RyndoWorldOn::SetUp();
        // Devices made from here on get a coordinator that records into CoordinatorLog. The
        // previous factory is kept and put back in TearDown: the lambda captures this fixture and
        // must not be called after its end.
        FPrevious = SetMiniCoordinatorFactory([this](TRps&, const TPollingServices&) {
            return std::make_unique<TRecordingCoordinator>(CoordinatorLog);
        });
        // MakeNode dereferences what FindDeviceNodeClass returns, so the node classes are
        // registered before a test can call it.
        RegisterRyndoNodes();
        Panel.resize(700, 700);
    }
    void TearDown() override
    {
        // The order matters: the dictionary pointer is dropped before LongTexts, which may own the
        // dictionary, and the pages close before the nodes and devices they show are destroyed.
        // The factory goes back after the devices are gone.
        SetMainWindowDictionary(nullptr);
        Panel.Close();
        LongTexts.reset();
        Nodes.clear();
        ResetRpsList();
        ResetTemperatureScale();
        SetMiniCoordinatorFactory(FPrevious);
        RyndoWorldOn::TearDown();
    }

    // Adds a device of the model to the list, builds its node and then binds the interface of the
    // given version. Nodes owns the node until TearDown, and holds it by pointer, so the returned
    // reference stays valid when further nodes are added.
    TRyndoRootNode& MakeNode(TMonitorType model, int version)
    {
        TRps& rps = GetRpsList().AddNewRps(CreateRpsIdentity(model));
        std::unique_ptr<TRpsRootNode> node =
            TRpsRootNode::Create(*FindDeviceNodeClass(model), QStringLiteral("Plant"), rps, nullptr);
        Nodes.emplace_back(dynamic_cast<TRyndoRootNode*>(node.release()));
        auto& mini = dynamic_cast<TMiniRps&>(rps);
        // Specification and version are both set before Reinitialise, so that it works with the
        // interface the test asked for and not with the one the device was created with.
        mini.MibSpec = &GetMibSpecCatalogue().LoadInterface(model, version, false);
        mini.Identity->Version = version;
        mini.Reinitialise();
        return *Nodes.back();
    }
    // The page node below "Control Processes", "Batteries" or else right below the device's node.
    static TRpsChildNode* PageNode(TRyndoRootNode& root, const char* caption)
    {
        // The first parent that has the caption wins; after that the caption is looked for right
        // below the device. A test can thus name a page such as "LVD1" without knowing its group.
        // The result is null when no place has it.
        for (const char* parent : {"Control Processes", "Batteries"})
            if (TRpsChildNode* node = root.FindPageNode({parent, caption}))
                return node;
        return root.FindPageNode({caption});
    }
    template <class TPage>
    TPage& Open(TRyndoRootNode& root, const char* caption)
    {
        return OpenNode<TPage>(PageNode(root, caption));
    }
    // The page of the node at that path below the device's node.
    template <class TPage>
    TPage& OpenAt(TRyndoRootNode& root, std::initializer_list<const char*> path)
    {
        return OpenNode<TPage>(root.FindPageNode(path));
    }
    // The node's page, shown in the panel.
    template <class TPage>
    TPage& OpenNode(TRpsChildNode* node)
    {
        // The panel holds one page at a time. Closing deletes the earlier page, so a reference
        // from a previous Open must not be used after this, and PageIn finds the new page and no
        // leftover.
        Panel.Close();
        EXPECT_TRUE(node);
        node->CreateForm(nullptr, &Panel.Widget, false);
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(&Panel.Widget));
        EXPECT_TRUE(page) << (node ? node->GetDisplayCaption().toStdString() : std::string("no node"));
        return *page;
    }
    // Tests write Registered and the object values directly. This message is what makes the open
    // page read them again, so it follows each group of changes whose effect is to be compared.
    static void Changed(TRps& rps)
    {
        TMessage message;
        message.Msg = WM_RPS_CHANGED;
        rps.NotifyObservers(message);
    }
    static TMibObject* ObjectNamed(TRps& rps, const QString& name)
    {
        int index = 0;
        // FindComponent passes the position back through index. A name the device lacks gives
        // null, which Render uses to skip the names of other models.
        return rps.MibObjects.FindComponent(name, index) ? rps.MibObjects.GetMibObject(index) : nullptr;
    }
    // ASSERT_TRUE leaves just this function, not the calling test, so a missing name is reported
    // here and the caller carries on.
    static void Set(TRps& rps, const char* name, const QString& value)
    {
        TMibObject* obj = ObjectNamed(rps, QLatin1String(name));
        ASSERT_TRUE(obj) << name;
        obj->SetValueAsString(value);
    }
    static QString Text(TRps& rps, const char* name)
    {
        const TMibObject* obj = ObjectNamed(rps, QLatin1String(name));
        // A missing object gives a text of its own rather than an empty one, so that a comparison
        // with the page fails readably.
        return obj ? obj->GetValueAsString() : QStringLiteral("<no object>");
    }
    // The page's child of that name; the test fails at once without it.
    template <class T>
    static T* Child(const QWidget& page, const char* name)
    {
        T* child = page.findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    // The series of that name in a chart of the page.
    static QLineSeries* SeriesOf(const QWidget& page, const char* name)
    {
        // The charts are searched in turn and the first series with the object name is returned,
        // so series on one page need distinct names.
        for (const QChartView* view : page.findChildren<QChartView*>())
            for (QAbstractSeries* s : view->chart()->series())
                if (s->objectName() == QLatin1String(name))
                    return qobject_cast<QLineSeries*>(s);
        ADD_FAILURE() << name;
        return nullptr;
    }

    struct TPanel {
        QWidget Widget;
        void resize(int w, int h) { Widget.resize(w, h); }
        // Just the direct children are deleted, because each takes its own children with it; a
        // list of all descendants would still contain widgets that are already gone.
        void Close() { qDeleteAll(Widget.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)); }
    } Panel;
    QStringList CoordinatorLog;
    // Owns the nodes the tests hold references to. It is cleared after the panel, since the open
    // page was created by one of them.
    std::vector<std::unique_ptr<TRyndoRootNode>> Nodes;
    // Besides lengthened texts this serves as the main window in general: tests without long texts
    // create it for the help contexts, the user's rights and the degree signs.
    std::unique_ptr<TUserMainForm> LongTexts;

private:
    // The factory in force before SetUp, for TearDown to put back.
    TMiniCoordinatorFactory FPrevious;
};

TEST(RyndoCompensationCurve, OffsetsAxisAndCrossingFollowTheSettings)
{
    // The offsets are (temperature - reference) * slope * cells at the two bends, in millivolts.
    // Crossing is the height of zero on the axis in percent from its lower end: -AxisMin * 100 /
    // (AxisMax - AxisMin).
    struct TCase {
        float Reference, Slope;
        int Cells;
        double TMin, TMax;
        float OffMin, OffMax, AxisMin, AxisMax;
        double Crossing;
    };
    // First row: (0 - 20) * -2.5 * 24 = 1200 and (50 - 20) * -2.5 * 24 = -1800, both within -3000
    // to 3000. Second row: 50 * -5 * 24 = -6000, so the axis ends at -6000 * 1.25 = -7500 and zero
    // lies 7500 of 10500 up, about 71.4 percent. Last row: (32 - 68) * -1 * 24 = 864.
    const TCase cases[] = {
        // The usual negative slope: the axis keeps its design range, zero halfway up.
        {20, -2.5F, 24, 0, 50, 1200, -1800, -3000, 3000, 50},
        // A steeper one stretches the axis a quarter beyond the curve's low end.
        {0, -5, 24, 0, 50, 0, -6000, -7500, 3000, 7500.0 * 100 / 10500},
        // A rising curve stretches the top of the axis instead, so that it stays inside the plot.
        {0, 5, 24, 0, 50, 0, 6000, -3000, 7500, 3000.0 * 100 / 10500},
        // In Fahrenheit the bends lie at 32 and 122 and the reference is read in that scale.
        {68, -1, 24, 32, 122, 864, -1296, -3000, 3000, 50},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Reference << " " << c.Slope);
        const TRyndoCompensationCurve curve = RyndoCompensationCurveOf(c.Reference, c.Slope, c.Cells, c.TMin, c.TMax);
        EXPECT_TRUE(curve.Valid);
        EXPECT_FLOAT_EQ(curve.TMin, c.TMin);
        EXPECT_FLOAT_EQ(curve.TMax, c.TMax);
        EXPECT_FLOAT_EQ(curve.OffMin, c.OffMin);
        EXPECT_FLOAT_EQ(curve.OffMax, c.OffMax);
        EXPECT_FLOAT_EQ(curve.AxisMinimum, c.AxisMin);
        EXPECT_FLOAT_EQ(curve.AxisMaximum, c.AxisMax);
        // The stretched axes give repeating fractions, so the position is compared with a
        // tolerance.
        EXPECT_NEAR(curve.AxisPositionPercent, c.Crossing, 1e-4);
    }
    // Nothing raises on overflow: the curve is only marked unusable.
    constexpr float kHuge = std::numeric_limits<float>::max();
    // In turn: a product that overflows float to infinity, a slope that is not a number, and an
    // infinite reference. Each comes back with Valid false, so a caller has to look at that before
    // it uses the limits.
    for (const auto& [reference, slope] : {std::pair{-kHuge, kHuge}, std::pair{0.0F, std::nanf("")},
                                           std::pair{std::numeric_limits<float>::infinity(), 1.0F}})
        EXPECT_FALSE(RyndoCompensationCurveOf(reference, slope, 24, 0, 50).Valid);
}

TEST_F(RyndoControlPagesTest, TemperatureCompensationShowsEachModelsObjectsAndItsCurve)
{
    // Each row names the objects behind the same page fields in one model. Cells is compared with
    // no field: it scales the curve.
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* PageClass;
        int HelpContext;
        const char *Enable, *Slope, *Reference, *Offset, *BatteryTemperature, *Cells;
    };
    const TCase cases[] = {
        {Gelvo, 20, "ovd::TGelvoTempCompForm", 8040, "ctc-Temperature-Compensation", "ctc-Slope",
         "ctc-Reference-Temperature", "rtc-Offset-Voltage", "rana-Battery-Temperature", "cb-Cells-Per-String"},
        {Hesta, 137, "ovd::THestaTempCompForm", 10008040, "cConfigItems-Enable-Temperature-Compensation",
         "cConfigItems-Temperature-Compensation-Slope", "cConfigItems-Temperature-Compensation-Reference-Temperature",
         "rStates-Temperature-Compensation-Offset-Voltage", "rDynamics-Battery-Temperature",
         "cConfigItems-Cells-Per-String"},
        {Kemba, 65, "ovd::TKembaTempCompForm", 10008040, "cSystemControlsConfig-Enable-Temperature-Compensation",
         "cSystemControlsConfig-Temperature-Compensation-Slope",
         "cSystemControlsConfig-Temperature-Compensation-Reference-Temperature",
         "rControlProcesses-Temperature-Compensation-Offset-Voltage", "rSystemAnalogs-Battery-Temperature",
         "cSystemControlsConfig-Cells-Per-String"},
        {Jarol, 14, "ovd::TJarolTempCompForm", 10008040, "cSystemControlsConfig-Enable-Temperature-Compensation",
         "cSystemControlsConfig-Temperature-Compensation-Slope",
         "cSystemControlsConfig-Temperature-Compensation-Reference-Temperature",
         "rControlProcess-Temperature-Compensation-Offset-Voltage", "rSystemAnalogs-Battery-Temperature",
         "cBatteryConfiguration-Cells-Per-String"},
    };
    // The main window's dictionary gives pages their help.
    LongTexts = std::make_unique<TUserMainForm>();
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        // Opened by the base class, since the rows mix four page classes; the exact class is then
        // checked by name through the meta-object.
        TRPSForm& page = Open<TRPSForm>(node, "Temperature Compensation");
        EXPECT_STREQ(page.metaObject()->className(), c.PageClass);
        EXPECT_EQ(HelpContextOf(&page), c.HelpContext);
        auto* combo = Child<TOurComboBox>(page, "TCCombo");
        auto* slope = Child<QLineEdit>(page, "SlopeValue");
        auto* reference = Child<QLineEdit>(page, "ReferenceTempValue");
        auto* offset = Child<QLabel>(page, "TempCompValue");
        auto* temperature = Child<QLabel>(page, "BatteryTempValue");
        auto* curve = SeriesOf(page, "TCSeries");
        const auto* left = static_cast<QValueAxis*>(Child<QChartView>(page, "TCChart")->chart()->axes(Qt::Vertical)[0]);

        // The values are in the objects before registration, so the "?" texts below prove that the
        // page holds them back, not that there is nothing to show.
        Set(rps, c.Slope, QStringLiteral("3"));
        Set(rps, c.Reference, QStringLiteral("20"));
        Set(rps, c.Cells, QStringLiteral("24"));
        Changed(rps);
        // Before registration: unknowns, no curve, the design axis.
        EXPECT_EQ(slope->text(), "?");
        EXPECT_EQ(reference->text(), "?");
        EXPECT_EQ(offset->text(), "?");
        EXPECT_EQ(temperature->text(), "?");
        EXPECT_TRUE(curve->points().isEmpty());
        EXPECT_EQ(left->max(), 3000);

        // Registered alone is changed, without comms being enabled. That is enough for the values
        // and the curve, while the fields stay locked, as the end of the loop checks.
        rps.Registered = true;
        Changed(rps);
        EXPECT_EQ(slope->text(), Text(rps, c.Slope));
        EXPECT_EQ(reference->text(), Text(rps, c.Reference));
        EXPECT_EQ(offset->text(), Text(rps, c.Offset));
        EXPECT_EQ(temperature->text(), Text(rps, c.BatteryTemperature));
        EXPECT_EQ(combo->currentText(), Text(rps, c.Enable));
        // Flat up to 0 degrees, sloping to 50, flat beyond.
        // Slope 3 and reference 20 for 24 cells (the fixtures' plain integers read as they stand).
        const double lo = (0 - 20) * 3 * 24;
        const double hi = (50 - 20) * 3 * 24;
        // With these settings lo = -20 * 72 = -1440 and hi = 30 * 72 = 2160. The outer points at
        // -25 and 85 are the ends of the temperature axis, where the offset stays at the value of
        // the nearer bend.
        EXPECT_EQ(curve->points(), (QList<QPointF>{{-25, lo}, {0, lo}, {50, hi}, {85, hi}}));
        // The two marker lines join the curve's bends to the zero line, and the minimum-offset
        // line runs from the left edge to the upper bend at the height of hi.
        EXPECT_EQ(SeriesOf(page, "TMinSeries")->points(), (QList<QPointF>{{0, 0}, {0, lo}}));
        EXPECT_EQ(SeriesOf(page, "TMaxSeries")->points(), (QList<QPointF>{{50, 0}, {50, hi}}));
        EXPECT_EQ(SeriesOf(page, "MinOffsetSeries")->points(), (QList<QPointF>{{-25, hi}, {50, hi}}));
        EXPECT_EQ(SeriesOf(page, "ZeroSeries")->points(), (QList<QPointF>{{-25, 0}, {85, 0}}));
        // Offline, nothing is editable.
        for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(slope), static_cast<QWidget*>(reference)})
            EXPECT_FALSE(w->isEnabled());

        // Back to unregistered: the curve goes with the values.
        rps.Registered = false;
        Changed(rps);
        EXPECT_EQ(slope->text(), "?");
        EXPECT_TRUE(curve->points().isEmpty());
    }
}

TEST_F(RyndoControlPagesTest, TheCurveIsClearedWhenItCannotBeComputedAndFollowsTheFahrenheitScale)
{
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    TRyndoRootNode& node = MakeNode(Hesta, 137);
    TRps& rps = *node.Rps;
    TRPSForm& page = Open<TRPSForm>(node, "Temperature Compensation");
    auto* curve = SeriesOf(page, "TCSeries");
    const auto* bottom =
        static_cast<QValueAxis*>(Child<QChartView>(page, "TCChart")->chart()->axes(Qt::Horizontal)[0]);
    // The axis ends are -25 and 85 °C converted: -25 * 1.8 + 32 = -13 and 85 * 1.8 + 32 = 185.
    EXPECT_DOUBLE_EQ(bottom->min(), -13);
    EXPECT_DOUBLE_EQ(bottom->max(), 185);
    EXPECT_TRUE(Child<QLabel>(page, "AxisLabel")->text().contains(QStringLiteral("°F")));
    // A slope the device has not reported yet reads as no number: no curve, and nothing raised.
    rps.Registered = true;
    // Cells and reference are given and the slope is left out, so the missing slope alone is what
    // keeps the curve away.
    Set(rps, "cConfigItems-Cells-Per-String", QStringLiteral("24"));
    Set(rps, "cConfigItems-Temperature-Compensation-Reference-Temperature", QStringLiteral("77"));
    Changed(rps);
    for (const char* name : {"TCSeries", "TMinSeries", "TMaxSeries", "MinOffsetSeries"})
        EXPECT_TRUE(SeriesOf(page, name)->points().isEmpty()) << name;

    Set(rps, "cConfigItems-Temperature-Compensation-Slope", QStringLiteral("2"));
    Changed(rps);
    const QList<QPointF> points = curve->points();
    ASSERT_EQ(points.size(), 4);
    // The reference of 77 °F is 25 °C and 2 mV per °C is 10/9 mV per °F: the curve bends at 32
    // and 122 °F to the millivolts of 0 and 50 °C.
    EXPECT_EQ(points[1].x(), 32);
    // In Fahrenheit terms this is (32 - 77) * 10/9 * 24 = -1200, the same as (0 - 25) * 2 * 24.
    // The tolerance absorbs the rounding of the converted slope.
    EXPECT_NEAR(points[1].y(), (0 - 25) * 2 * 24, 1e-3);
    EXPECT_EQ(points[2].x(), 122);
    EXPECT_NEAR(points[2].y(), (50 - 25) * 2 * 24, 1e-3);
}

TEST_F(RyndoControlPagesTest, InFahrenheitTheReferenceIsShownAndTypedInFahrenheitAndTheSlopeSaysItsScale)
{
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    TRyndoRootNode& node = MakeNode(Gelvo, 20);
    TRps& rps = *node.Rps;
    // Editing needs the device registered and online as well as the user's right to change
    // settings, which is granted below. Without them the field would stay disabled and the typed
    // keys would go nowhere.
    rps.CommsEnabled = true;
    rps.Enabled = true;
    rps.Registered = true;
    // Runs on each way out of the test, including a failed ASSERT, so that the device is offline
    // again before the fixture destroys it.
    const auto reset = qScopeGuard([&] {
        rps.Registered = false;
        rps.CommsEnabled = false;
        rps.Enabled = false;
    });
    LongTexts = std::make_unique<TUserMainForm>();
    LongTexts->User.SetRight(ar_ConfigChanges, true);
    TRPSForm& page = Open<TRPSForm>(node, "Temperature Compensation");
    // The reference needs the editable type for its pending state and its new value; the slope is
    // just written here and compared.
    auto* referenceObject = dynamic_cast<TEditableMibObject*>(ObjectNamed(rps, "ctc-Reference-Temperature"));
    auto* slopeObject = ObjectNamed(rps, "ctc-Slope");
    ASSERT_TRUE(referenceObject && slopeObject);
    // The device holds 25 °C and 3 mV per °C per cell.
    referenceObject->SetIntegerValue(25);
    slopeObject->SetIntegerValue(3);
    Changed(rps);
    auto* reference = Child<QLineEdit>(page, "ReferenceTempValue");
    auto* slope = Child<QLineEdit>(page, "SlopeValue");
    // A caption is the label whose buddy is the control. Without such a label the empty text makes
    // the comparison fail.
    const auto caption = [&page](const QWidget* control) {
        for (QLabel* label : page.findChildren<QLabel*>())
            if (label->buddy() == control)
                return label->text();
        return QString();
    };
    EXPECT_EQ(caption(reference), QStringLiteral("Reference (°F)"));
    // The object's 25 is converted for display: 25 * 1.8 + 32 = 77.
    EXPECT_EQ(reference->text(), "77");
    // A whole number of millivolts per °C has no whole number per °F: it stays in °C, and says so.
    EXPECT_EQ(caption(slope), QStringLiteral("Slope (mV/°C/Cell)"));
    EXPECT_EQ(slope->text(), "3");

    // The operator types 86 °F: the device is sent 30 °C.
    Panel.Widget.show();
    Panel.Widget.activateWindow();
    // Focus and key events need an active window, so the test waits for the activation before it
    // types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Panel.Widget));
    ASSERT_TRUE(reference->isEnabled());
    reference->setFocus();
    reference->selectAll();
    QTest::keyClicks(reference, "86");
    QTest::keyClick(reference, Qt::Key_Return);
    // Return ends the edit and leaves the value pending in the object, converted back: (86 - 32) *
    // 5 / 9 = 30. It is cancelled afterwards so that no change is still waiting when the device
    // goes.
    EXPECT_EQ(referenceObject->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(referenceObject->GetNewIntegerValue(), 30);
    referenceObject->CancelChange();
}

TEST_F(RyndoControlPagesTest, CurrentLimitShowsEachModelsObjectsAndKeepsItsUnitsCaption)
{
    // A null name marks an object the model's page does not show. For the Kemba that means the
    // engine-run combo must be absent and no engine-run state is compared.
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* PageClass;
        int HelpContext;
        const char *Limit, *EngineRun, *EngineRunLimit, *EngineRunState, *Offset, *BatteryCurrent, *Operating;
    };
    const TCase cases[] = {
        {Gelvo, 20, "ovd::TGelvoBatteryCurrentLimitForm", 8060, "cbcl-Current-Limit", "cbcl-Engine-Run",
         "cbcl-Engine-Run-Limit", "rbcl-Engine-Run-State", "rbcl-Offset-Voltage", "rana-Battery-Current", nullptr},
        {Hesta, 137, "ovd::THestaBatteryCurrentLimitForm", 10008060, "cConfigItems-BCL-Limit",
         "cConfigItems-Enable-BCL-Engine-Run", "cConfigItems-BCL-Engine-Run-Limit", "rStates-Engine-Run-State",
         "rStates-BCL-Offset-Voltage", "rDynamics-Battery-Current", nullptr},
        // The Kemba has an engine-run limit but no enable.
        {Kemba, 65, "ovd::TKembaBatteryCurrentLimitForm", 10008060, "cSystemControlsConfig-BCL-Limit", nullptr,
         "cSystemControlsConfig-BCL-Engine-Run-Limit", nullptr, "rControlProcesses-BCL-Offset-Voltage",
         "rSystemAnalogs-Battery-Current", nullptr},
        {Jarol, 14, "ovd::TJarolBatteryCurrentLimitForm", 8060, "cSystemControlsConfig-BCL-Limit",
         "cSystemControlsConfig-Enable-BCL-Engine-Run", "cSystemControlsConfig-BCL-Engine-Run-Limit",
         "rControlProcess-BCL-Engine-Run-State", "rControlProcess-BCL-Offset-Voltage",
         "rSystemAnalogs-Battery-Current", nullptr},
    };
    LongTexts = std::make_unique<TUserMainForm>();
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        TRPSForm& page = Open<TRPSForm>(node, "Battery Current Limit");
        EXPECT_STREQ(page.metaObject()->className(), c.PageClass);
        EXPECT_EQ(HelpContextOf(&page), c.HelpContext);
        auto* limit = Child<QLineEdit>(page, "CurrentLimitValue");
        QLabel* caption = nullptr;
        // The caption is found as the label whose buddy is the limit field, so the check does not
        // depend on the label's own name.
        for (QLabel* l : page.findChildren<QLabel*>())
            if (l->buddy() == limit)
                caption = l;
        auto* engineRun = page.findChild<TOurComboBox*>(QStringLiteral("EngineRunCombo"));
        // Compared both ways: a combo on a model without the object fails just as a missing one
        // does.
        EXPECT_EQ(engineRun != nullptr, c.EngineRun != nullptr);
        Changed(rps);
        EXPECT_EQ(caption->text(), "Current Limit (A)");
        EXPECT_EQ(limit->text(), "?");
        EXPECT_EQ(Child<QLineEdit>(page, "EngineRunLimitValue")->text(), "?");
        EXPECT_EQ(Child<QLabel>(page, "BatteryCurrentValue")->text(), "?");

        // The fixtures name no units: the caption stays.
        rps.Registered = true;
        Changed(rps);
        EXPECT_EQ(caption->text(), "Current Limit (A)");
        // The units come from the object's specification and are taken over at a refresh: "Amps"
        // set here replaces "A" in the caption once Changed is sent.
        ObjectNamed(rps, QLatin1String(c.Limit))->GetSpec()->SetUnits(QStringLiteral("Amps"));
        Changed(rps);
        EXPECT_EQ(limit->text(), Text(rps, c.Limit));
        EXPECT_EQ(Child<QLineEdit>(page, "EngineRunLimitValue")->text(), Text(rps, c.EngineRunLimit));
        if (engineRun) {
            EXPECT_EQ(engineRun->currentText(), Text(rps, c.EngineRun));
            EXPECT_FALSE(engineRun->isEnabled());
        }
        if (c.EngineRunState) {
            EXPECT_EQ(Child<QLabel>(page, "EngineRunStatusValue")->text(), Text(rps, c.EngineRunState));
        }
        EXPECT_EQ(Child<QLabel>(page, "OffsetVoltageValue")->text(), Text(rps, c.Offset));
        EXPECT_EQ(Child<QLabel>(page, "BatteryCurrentValue")->text(), Text(rps, c.BatteryCurrent));
        const QString units = QStringLiteral("Current Limit (Amps)");
        EXPECT_EQ(caption->text(), units);

        rps.Registered = false;
        Changed(rps);
        // Without registration the value is unknown again, but the caption keeps the units it
        // learned and does not fall back to "A".
        EXPECT_EQ(limit->text(), "?");
        EXPECT_EQ(caption->text(), units);
    }
}

TEST_F(RyndoControlPagesTest, LvdPagesShowTheirLvdsObjectsExtrasAndCycle)
{
    // Extras says whether the extras panel shows. CommonLeft is the common panel's left edge,
    // exact without extras and a lower bound with them. EnabledValue is the integer that means
    // enabled, 20 or 1 depending on the model. PadBefore is put in front of the state text, a
    // blank on the Jarol and nothing elsewhere.
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* Caption;
        const char* PageClass;
        int HelpContext;
        bool Extras;
        int CommonLeft;
        // The LVD's enable, its value for enabled, and its state; the extras rows' objects ("" for none).
        const char *Enable, *EnabledValue, *State, *Timer, *Delay, *Slave;
        const char* PadBefore;
        const char *Disconnect, *Reconnect, *MaxVoltage, *FloatVoltage;
    };
    const TCase cases[] = {
        // Before version 20 the Gelvo has no extras and the common panel moves left.
        {Gelvo, 15, "LVD1", "ovd::TGelvoLVD1Form", 8080, false, 136, "clvd1-Low-Volts-Disconnect-1", "20",
         "rlvd1-Low-Volts-Disconnect-1-State", "", "", "", "",
         "clvd1-Disconnect-Voltage-1", "clvd1-Reconnect-Voltage-1", "csv-Max-System-Voltage", "csv-Float-Voltage"},
        {Gelvo, 20, "LVD1", "ovd::TGelvoLVD1Form", 8080, true, 192, "clvd1-Low-Volts-Disconnect-1", "20",
         "rlvd1-Low-Volts-Disconnect-1-State", "clvd1-Timer-Enable", "clvd1-Disconnect-Delay", "", "",
         "clvd1-Disconnect-Voltage-1", "clvd1-Reconnect-Voltage-1", "csv-Max-System-Voltage", "csv-Float-Voltage"},
        {Gelvo, 20, "LVD2", "ovd::TGelvoLVD2Form", 8080, true, 192, "clvd2-Low-Volts-Disconnect-2", "20",
         "rlvd2-Low-Volts-Disconnect-2-State", "", "", "clvd2-Slave-Mode-Enable", "",
         "clvd2-Disconnect-Voltage-2", "clvd2-Reconnect-Voltage-2", "csv-Max-System-Voltage", "csv-Float-Voltage"},
        {Hesta, 137, "LVD1", "ovd::THestaLVD1Form", 10008080, true, 192, "cConfigItems-Enable-LVD1", "1",
         "rStates-LVD1-State", "cConfigItems-Enable-LVD1-AC-Timer", "cConfigItems-LVD1-AC-Timer-Disconnect-Delay", "",
         "", "cConfigItems-LVD1-Disconnect-Voltage", "cConfigItems-LVD1-Reconnect-Voltage",
         "cConfigItems-Maximum-System-Voltage", "cConfigItems-Float-Voltage"},
        {Hesta, 137, "LVD2", "ovd::THestaLVD2Form", 10008080, true, 192, "cConfigItems-Enable-LVD2", "1",
         "rStates-LVD2-State", "cConfigItems-Enable-LVD2-AC-Timer", "cConfigItems-LVD2-AC-Timer-Disconnect-Delay",
         "cConfigItems-Enable-LVD2-Slave-Mode", "",
         "cConfigItems-LVD2-Disconnect-Voltage", "cConfigItems-LVD2-Reconnect-Voltage", "cConfigItems-Maximum-System-Voltage", "cConfigItems-Float-Voltage"},
        {Jarol, 14, "LVD1", "ovd::TJarolLVD1Form", 10008080, true, 192, "cSystemControlsConfig-Enable-LVD1", "20",
         "rControlProcess-LVD1-State", "cSystemControlsConfig-Enable-LVD1-AC-Timer",
         "cSystemControlsConfig-LVD1-AC-Timer-Disconnect-Delay", "", " ",
         "cSystemControlsConfig-LVD1-Disconnect-Voltage", "cSystemControlsConfig-LVD1-Reconnect-Voltage", "cSystemControlsConfig-Maximum-System-Voltage", "cSystemControlsConfig-Float-Voltage"},
        {Jarol, 14, "LVD2", "ovd::TJarolLVD2Form", 10008080, true, 192, "cSystemControlsConfig-Enable-LVD2", "20",
         "rControlProcess-LVD2-State", "cSystemControlsConfig-Enable-LVD2-AC-Timer",
         "cSystemControlsConfig-LVD2-AC-Timer-Disconnect-Delay", "cSystemControlsConfig-Enable-LVD2-Slave-Mode", " ",
         "cSystemControlsConfig-LVD2-Disconnect-Voltage", "cSystemControlsConfig-LVD2-Reconnect-Voltage", "cSystemControlsConfig-Maximum-System-Voltage", "cSystemControlsConfig-Float-Voltage"},
    };
    LongTexts = std::make_unique<TUserMainForm>();
    // Each case gets a device of its own, so the enable and the voltages written for one LVD do
    // not carry over to the next page.
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString() + " " + std::to_string(c.Version) + " " + c.Caption);
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        TRPSForm& page = Open<TRPSForm>(node, c.Caption);
        EXPECT_STREQ(page.metaObject()->className(), c.PageClass);
        EXPECT_EQ(HelpContextOf(&page), c.HelpContext);
        Panel.Widget.show();
        auto* state = Child<QLabel>(page, "LVDStateValue");
        auto* disconnect = Child<QLineEdit>(page, "DisconnectVoltageValue");
        const auto* left = static_cast<QValueAxis*>(Child<QChartView>(page, "LVDChart")->chart()->axes(Qt::Vertical)[0]);
        Changed(rps);
        EXPECT_EQ(state->text(), "?     ");
        EXPECT_EQ(disconnect->text(), "?");
        EXPECT_TRUE(SeriesOf(page, "LVDSeries1")->points().isEmpty());

        // Checked in the test body first, because a missing name inside Set would end just that
        // function; here the ASSERT ends the test.
        for (const char* name : {c.MaxVoltage, c.FloatVoltage, c.Disconnect, c.Reconnect})
            ASSERT_TRUE(ObjectNamed(rps, QLatin1String(name))) << name;
        // Four different levels, with disconnect 46 below reconnect 50, float 54 above both and
        // the maximum of 60 on top, so that no two lines of the cycle coincide.
        Set(rps, c.MaxVoltage, QStringLiteral("60"));
        Set(rps, c.FloatVoltage, QStringLiteral("54"));
        Set(rps, c.Disconnect, QStringLiteral("46"));
        Set(rps, c.Reconnect, QStringLiteral("50"));
        // The LVD starts disabled, so the first registered refresh shows "N/A" whatever its state
        // object holds. Enabling it below brings out the state's own text.
        Set(rps, c.Enable, QStringLiteral("0"));
        rps.Registered = true;
        Changed(rps);
        SettleLayouts();
        // Disabled: "N/A", padded, and the status says so.
        EXPECT_EQ(state->text(), QLatin1String(c.PadBefore) + QStringLiteral("N/A "));
        EXPECT_EQ(Child<QLabel>(page, "StatusText")->text(), "Disabled");
        EXPECT_EQ(disconnect->text(), Text(rps, c.Disconnect));
        ObjectNamed(rps, QLatin1String(c.Enable))->SetIntegerValue(QByteArray(c.EnabledValue).toInt());
        Changed(rps);
        // The state text is framed with blanks: on the Jarol one on each side, elsewhere just the
        // one behind it. The same padding was used for "N/A" above.
        EXPECT_EQ(state->text(), QLatin1String(c.PadBefore) + Text(rps, c.State) + QStringLiteral(" "));
        // Visibility and widths change with the refresh, so the layouts must settle before
        // positions are read.
        SettleLayouts();
        EXPECT_EQ(Child<QWidget>(page, "ExtrasPanel")->isVisibleTo(&page), c.Extras);
        // Beside the extras the common panel starts at 192, or further right where longer texts need it.
        const int commonLeft = Child<QWidget>(page, "CommonPanel")->x();
        if (c.Extras) {
            EXPECT_GE(commonLeft, c.CommonLeft);
            // The bound above holds the design position; this one makes sure that a widened extras
            // panel does not run under the common one.
            EXPECT_GT(commonLeft, Child<QWidget>(page, "ExtrasPanel")->geometry().right());
        } else {
            EXPECT_EQ(commonLeft, c.CommonLeft);
        }
        const std::pair<const char*, const char*> extras[] = {
            {"TimerEnabledValue", c.Timer}, {"DisconnectDelayValue", c.Delay}, {"SlaveModeValue", c.Slave}};
        for (const auto& [control, object] : extras) {
            // Looked up without Child, because a row the LVD lacks may have no widget at all: a
            // missing widget and a hidden one count alike. A row is due if the extras show and its
            // object name is not the empty text.
            auto* w = page.findChild<QWidget*>(QLatin1String(control));
            const bool shown = c.Extras && *object;
            EXPECT_EQ(w && w->isVisibleTo(&page), shown) << control;
            if (!shown)
                continue;
            // The row's widget may be a label or a line edit, and these have no common base class
            // with a text() to ask.
            const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                          : qobject_cast<QLineEdit*>(w)->text();
            EXPECT_EQ(text, Text(rps, object)) << control;
        }
        // The cycle of the device's voltages, the axis 15 % above the maximum system voltage.
        const auto real = [&](const char* name) { return RyndoRealValue(ObjectNamed(rps, QLatin1String(name))); };
        // The expectation comes from LvdCycleOf with the values as the objects hold them, so this
        // checks which object feeds which voltage rather than the arithmetic. Disconnect and
        // reconnect read the wrong way round would show as different points.
        const TLvdCycle cycle =
            LvdCycleOf(real(c.FloatVoltage), real(c.Disconnect), real(c.Reconnect), real(c.MaxVoltage));
        EXPECT_DOUBLE_EQ(left->max(), cycle.AxisMaximum);
        // Two empty cycles would also compare equal; a positive maximum rules out an axis left at
        // zero.
        EXPECT_GT(left->max(), 0);
        EXPECT_EQ(SeriesOf(page, "LVDSeries1")->points(), cycle.Fall);
        EXPECT_EQ(SeriesOf(page, "ReconnectVoltageSeries")->points(), cycle.ReconnectLine);
        rps.Registered = false;
        Changed(rps);
        EXPECT_EQ(state->text(), "?     ");
    }
}

TEST_F(RyndoControlPagesTest, AnLvdStateLongerThanThePanelWidensItAndBringsUpTheScrollBar)
{
    TRyndoRootNode& node = MakeNode(Hesta, 137);
    TRps& rps = *node.Rps;
    TRPSForm& page = Open<TRPSForm>(node, "LVD1");
    Panel.Widget.show();
    // At this size the page fits its normal texts, so the scroll bar is hidden and the width taken
    // below is the one that the long state has to exceed.
    page.resize(500, 500);
    rps.Registered = true;
    Changed(rps);
    SettleLayouts();
    const int width = page.ScrollPanel->width();
    EXPECT_FALSE(page.HScrollBar->isVisible());
    auto* state = Child<QLabel>(page, "LVDStateValue");
    TRPSForm* form = &page;
    // Translates the one text "N/A" into 120 wide letters and leaves the others alone, so any
    // growth comes from the state label. The page shows that text because the LVD is not enabled
    // here.
    struct TLongState : ITextDictionary {
        bool GetActive() const override { return true; }
        QString Translate(const QString& s) const override
        {
            return s == QLatin1String("N/A") ? QString(120, QLatin1Char('W')) : s;
        }
    } longState;
    SetMainWindowDictionary(&longState);
    Changed(rps);
    // The dictionary is a local object, so the pointer is taken back right after the refresh; the
    // label keeps its long text.
    SetMainWindowDictionary(nullptr);
    SettleLayouts();
    EXPECT_TRUE(state->text().startsWith(QStringLiteral("WWW"))) << state->text().toStdString();
    EXPECT_GT(form->ScrollPanel->width(), width);
    // The label's left edge is mapped into the panel's coordinates, so that the widgets nested
    // between them do not matter, and its right edge must lie inside the panel.
    EXPECT_GE(form->ScrollPanel->width(), state->mapTo(form->ScrollPanel, QPoint(0, 0)).x() + state->width());
    EXPECT_TRUE(form->HScrollBar->isVisible());
}

// The Kemba's tab labels, in order.
QStringList TabTexts(const QTabBar* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// The expected labels, counted from 1: LvdTabs(2) gives "LVD 1" and "LVD 2".
QStringList LvdTabs(int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << QStringLiteral("LVD %1").arg(i);
    return texts;
}

TEST_F(RyndoControlPagesTest, KembaTableShowsATabPerLvdLeavingOutTrailingAbsentOnesButKeepingTwo)
{
    TRyndoRootNode& node = MakeNode(Kemba, 56);
    auto& kemba = dynamic_cast<TKemba&>(*node.Rps);
    // Version 56 has the LVD table; version 36 in the next test has two fixed LVDs instead.
    ASSERT_TRUE(kemba.HasLvdTable());
    auto& page = Open<TKembaLVDForm>(node, "LVD");
    EXPECT_EQ(HelpContextOf(&page), 0);
    Panel.Widget.show();
    const int count = kemba.LVDs->GetLvdCount();
    // The steps below need at least four LVDs: one at the end to drop and one before the last
    // present one, with more tabs than the two that remain in any case.
    ASSERT_GE(count, 4);
    Changed(kemba);
    // Although the objects exist, the unregistered page shows the two tabs that it keeps at the
    // least, and the table's layout is made only at the first registered refresh.
    EXPECT_EQ(TabTexts(page.TabControl1), LvdTabs(2));
    EXPECT_EQ(page.VoltageDisconnectValue->text(), "?");
    EXPECT_EQ(page.ReconnectVoltageValue->text(), "?");
    EXPECT_EQ(page.BusVoltageValue->text(), "?");
    EXPECT_FALSE(page.TableLayoutMade());
    EXPECT_FALSE(page.SlaveToLVD1Value->isVisibleTo(&page));

    const auto setState = [&](int number, int value) { kemba.LVDs->GetLvd(number)->StateObject->SetIntegerValue(value); };
    // What matters about state 1 is that it is not 4, the state that marks an LVD as absent.
    for (int i = 1; i <= count; ++i)
        setState(i, 1);
    kemba.Registered = true;
    Changed(kemba);
    EXPECT_EQ(TabTexts(page.TabControl1), LvdTabs(count));
    EXPECT_TRUE(page.TableLayoutMade());
    EXPECT_EQ(page.CaptionOf(page.VoltageDisconnectValue)->text(), "Voltage Disconnect");
    EXPECT_EQ(page.CaptionOf(page.SlaveToLVD1Value)->text(), "Chained To Previous");
    EXPECT_EQ(page.CaptionOf(page.AnalogInputTriggerValue)->text(), "Smart Alarm Trigger");
    EXPECT_EQ(page.CaptionOf(page.AnalogInputNumberValue)->text(), "Smart Alarm Number");
    EXPECT_TRUE(page.SlaveToLVD1Value->isVisibleTo(&page));
    // Rows stacked under the status: 7 pixels, then 6 between rows, captions centred on their values.
    const QWidget* rows[] = {page.VoltageDisconnectValue, page.DisconnectVoltageValue, page.ReconnectVoltageValue,
                             page.RecognitionTimeValue, page.ACTimerDisconnectValue, page.ACTimerDelayValue,
                             page.AnalogInputTriggerValue, page.AnalogInputNumberValue, page.SlaveToLVD1Value};
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1 before each
    // gap.
    int bottom = page.StatusText->geometry().bottom() + 1 + 7;
    for (const QWidget* row : rows) {
        EXPECT_EQ(row->y(), bottom) << row->objectName().toStdString();
        const QLabel* caption = page.CaptionOf(row);
        EXPECT_EQ(caption->y(), row->y() + (row->height() - caption->height()) / 2);
        EXPECT_LT(caption->geometry().right(), row->x());
        bottom = row->geometry().bottom() + 1 + 6;
    }
    // The selected LVD's values.
    page.TabControl1->setCurrentIndex(count - 1);
    EXPECT_EQ(page.ReconnectVoltageValue->text(), kemba.LVDs->GetLvd(count)->ReconnectVoltage->GetValueAsString());

    // Trailing LVDs reporting state 4 lose their tabs, the selection falling back to the first tab;
    // two tabs remain whatever the states.
    setState(count, 4);
    Changed(kemba);
    EXPECT_EQ(TabTexts(page.TabControl1), LvdTabs(count - 1));
    // The selected tab was the one just removed.
    EXPECT_EQ(page.TabControl1->currentIndex(), 0);
    // An absent LVD in the middle keeps its tab because a present one follows. With six LVDs,
    // number 6 absent leaves five tabs, and number 4 absent as well still leaves five, since
    // number 5 is present.
    setState(count - 2, 4);
    Changed(kemba);
    EXPECT_EQ(page.TabControl1->count(), count - 1);
    for (int i = 1; i <= count; ++i)
        setState(i, 4);
    // With every LVD absent the trimming stops at two tabs instead of leaving none.
    Changed(kemba);
    EXPECT_EQ(TabTexts(page.TabControl1), LvdTabs(2));
    kemba.Registered = false;
}

TEST_F(RyndoControlPagesTest, AnOlderKembaShowsItsTwoLvdsWithSlaveModeOnTheSecondOnly)
{
    TRyndoRootNode& node = MakeNode(Kemba, 36);
    auto& kemba = dynamic_cast<TKemba&>(*node.Rps);
    ASSERT_FALSE(kemba.HasLvdTable());
    auto& page = Open<TKembaLVDForm>(node, "LVD");
    kemba.Registered = true;
    Changed(kemba);
    EXPECT_EQ(TabTexts(page.TabControl1), LvdTabs(2));
    EXPECT_FALSE(page.TableLayoutMade());
    // The same two widgets have other captions in the table layout, so the page has to choose its
    // texts by whether the device has the table.
    EXPECT_EQ(page.CaptionOf(page.VoltageDisconnectValue)->text(), "Enabled");
    EXPECT_EQ(page.CaptionOf(page.SlaveToLVD1Value)->text(), "Slave To LVD1");
    EXPECT_FALSE(page.SlaveToLVD1Value->isVisibleTo(&page));
    const TKembaLVD* first = kemba.LVDs->GetLvd(1);
    EXPECT_EQ(page.DisconnectVoltageValue->text(), first->DisconnectVoltage->GetValueAsString());
    // Without analog-input trigger objects the rows keep their "?".
    if (!first->AIDisconnectTrigger) {
        EXPECT_EQ(page.AnalogInputTriggerValue->text(), "?");
        EXPECT_EQ(page.AnalogInputNumberValue->text(), "?");
    }
    page.TabControl1->setCurrentIndex(1);
    ASSERT_TRUE(kemba.LVDs->GetLvd(2)->SlaveModeEnable);
    EXPECT_TRUE(page.SlaveToLVD1Value->isVisibleTo(&page));
    // On the second LVD the slave row goes between the enable and the disconnect voltage, with 6
    // pixels on either side, and leaves again with the first tab. The positions of the rows below
    // it therefore depend on the selected tab.
    EXPECT_EQ(page.SlaveToLVD1Value->y(), page.VoltageDisconnectValue->geometry().bottom() + 1 + 6);
    EXPECT_EQ(page.DisconnectVoltageValue->y(), page.SlaveToLVD1Value->geometry().bottom() + 1 + 6);
    page.TabControl1->setCurrentIndex(0);
    EXPECT_FALSE(page.SlaveToLVD1Value->isVisibleTo(&page));
    kemba.Registered = false;
}

TEST_F(RyndoControlPagesTest, AKembaLvdEditIsStoredIntoTheLvdItBeganOnWhateverTheTabMeanwhile)
{
    TRyndoRootNode& node = MakeNode(Kemba, 56);
    auto& kemba = dynamic_cast<TKemba&>(*node.Rps);
    // The three flags and the right granted below are what make the field editable, which the
    // ASSERT after the refresh confirms before anything is typed.
    kemba.CommsEnabled = true;
    kemba.Enabled = true;
    kemba.Registered = true;
    LongTexts = std::make_unique<TUserMainForm>();
    LongTexts->User.SetRight(ar_ConfigChanges, true);
    auto& page = Open<TKembaLVDForm>(node, "LVD");
    Changed(kemba);
    ASSERT_TRUE(page.ReconnectVoltageValue->isEnabled());
    // The edit begins on the tab with index 1, so it belongs to LVD 2.
    page.TabControl1->setCurrentIndex(1);
    auto* second = dynamic_cast<TEditableMibObject*>(kemba.LVDs->GetLvd(2)->ReconnectVoltage);
    auto* first = dynamic_cast<TEditableMibObject*>(kemba.LVDs->GetLvd(1)->ReconnectVoltage);
    ASSERT_TRUE(first && second);

    Panel.Widget.show();
    Panel.Widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Panel.Widget));
    page.ReconnectVoltageValue->setFocus();
    page.ReconnectVoltageValue->selectAll();
    QTest::keyClicks(page.ReconnectVoltageValue, "52");
    // Typing has begun and nothing is stored yet; this is the state in which the tab is about to
    // change.
    ASSERT_TRUE(page.Editing());
    // The user clicks the first tab while typing: the value goes to the second LVD all the same.
    QTest::mouseClick(page.TabControl1, Qt::LeftButton, {}, page.TabControl1->tabRect(0).center());
    EXPECT_EQ(page.TabControl1->currentIndex(), 0);
    EXPECT_FALSE(page.Editing());
    // The tab change had to finish the edit before the fields were filled for LVD 1. In the other
    // order the 52 would have been stored into the wrong LVD or lost.
    EXPECT_NE(second->GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(second->GetNewValueAsString(), "52");
    EXPECT_EQ(first->GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(page.ReconnectVoltageValue->text(), first->GetValueAsString());
    // Nothing left for the device to download when it goes.
    second->CancelChange();
    kemba.Registered = false;
    kemba.CommsEnabled = false;
    kemba.Enabled = false;
}

TEST_F(RyndoControlPagesTest, TheKembaLvdPageKeepsItsSelectedTabInItsState)
{
    TRyndoRootNode& node = MakeNode(Kemba, 56);
    auto& kemba = dynamic_cast<TKemba&>(*node.Rps);
    auto& page = Open<TKembaLVDForm>(node, "LVD");
    page.TabControl1->setCurrentIndex(1);
    // The state is taken with index 1 selected, so the saved number cannot be confused with a
    // default of 0.
    const std::unique_ptr<TRpsFormState> state = page.CreateFormState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->ClassName(), "TKembaLvdFormState");
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        // The writer's life ends with this block, before the buffer is rewound and read.
        TWriter writer(buffer);
        state->SaveToWriter(writer);
        // A second record written by hand in the same form, the class name and then the tab index.
        // Index 3 cannot be selected on the page itself, which has two tabs before registration.
        writer.WriteIdent(QStringLiteral("TKembaLvdFormState"));
        writer.WriteInteger(3);
    }
    buffer.seek(0);
    TReader reader(buffer);
    // Two separate statements, because both records come from one reader and must be taken in the
    // order they were written. The class name is read first and tells CreateRpsFormState which
    // kind of state to build.
    const std::unique_ptr<TRpsFormState> saved = CreateRpsFormState(reader, reader.ReadIdent());
    const std::unique_ptr<TRpsFormState> later = CreateRpsFormState(reader, reader.ReadIdent());
    // The buffer is at its end exactly if both states read as much as was written.
    EXPECT_TRUE(buffer.atEnd());
    ASSERT_TRUE(dynamic_cast<TKembaLvdFormState*>(saved.get()) && dynamic_cast<TKembaLvdFormState*>(later.get()));
    EXPECT_EQ(dynamic_cast<TKembaLvdFormState&>(*saved->Clone()).TabIndex, 1);

    // Applied to a new page before its first refresh: the second tab at once; the fourth only once
    // the table's tabs exist, and a tab beyond them not at all.
    struct TCase {
        // Before and After are the selected tab right after ApplyFormState and after the first
        // registered refresh. Index 1 exists at once; 3 waits at tab 0 until the table's tabs are
        // there; 40 stays at 0 both times.
        const TRpsFormState* State;
        int Before, After;
    };
    TKembaLvdFormState beyond(40);
    for (const TCase& c : {TCase{saved.get(), 1, 1}, TCase{later.get(), 0, 3}, TCase{&beyond, 0, 0}}) {
        // Each case needs a page that has not been refreshed yet. Open deletes the previous one,
        // so its selection does not carry over.
        auto& fresh = Open<TKembaLVDForm>(node, "LVD");
        fresh.ApplyFormState(*c.State);
        EXPECT_EQ(fresh.TabControl1->currentIndex(), c.Before);
        kemba.Registered = true;
        Changed(kemba);
        EXPECT_EQ(fresh.TabControl1->currentIndex(), c.After);
        // The next page must again start on an unregistered device, with two tabs.
        kemba.Registered = false;
    }
}

// Every page's texts lengthened, for the language the main window speaks: nothing clipped.
TEST_F(RyndoControlPagesTest, LongerTextsAreShownWhole)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* Caption;
    };
    const TCase cases[] = {{Hesta, 137, "Temperature Compensation"}, {Kemba, 65, "Battery Current Limit"},
                           {Jarol, 14, "LVD2"}, {Gelvo, 20, "LVD1"}, {Kemba, 56, "LVD"}, {Kemba, 36, "LVD"},
                           {Gelvo, 20, "Alarm Settings"}, {Jarol, 14, "Auxiliary Temperature Disconnect"},
                           {Kemba, 65, "Generator"}, {Kemba, 56, "Generator"}, {Kemba, 65, "Midpoint Monitoring"},
                           {Kemba, 21, "Midpoint Monitoring"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Caption) + " " + MonitorTypeName(c.Model).toStdString());
        // The dictionary of the previous round belongs to LongTexts, so it is unset before that
        // object goes. The device and its node are then built with the untranslated texts.
        SetMainWindowDictionary(nullptr);
        LongTexts.reset();
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        // Found before the dictionary changes: the Kemba keeps its captions translated.
        TRpsChildNode* pageNode = PageNode(node, c.Caption);
        // The page is opened once untranslated to collect its texts, and a second time below with
        // each of them lengthened.
        QStringList natives = ShownTexts(OpenNode<TRPSForm>(pageNode));
        // These do not stand on the unregistered page in this form: some come with registration,
        // and "LVD %d" and "Current Limit (%s)" are the patterns behind shown texts. Left out of
        // the list they would stay short and go untested.
        natives << "N/A" << "Voltage Disconnect" << "Chained To Previous" << "Smart Alarm Trigger"
                << "Smart Alarm Number" << "Enabled" << "LVD %d" << "Current Limit (%s)";
        LongTexts = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
        // Set before the page is opened again, so that its captions are already long when the
        // layout is made.
        SetMainWindowDictionary(LongTexts->OwnDictionary());
        TRPSForm& page = OpenNode<TRPSForm>(pageNode);
        Panel.Widget.show();
        node.Rps->Registered = true;
        Changed(*node.Rps);
        // The page is made as large as its whole content, so that a clipped text comes from its
        // own widget and not from the edge of the page.
        page.resize(page.ScrollPanel->size());
        SettleLayouts();
        // Compared with an empty list rather than by its size, so that a failure prints the texts
        // that were cut off.
        EXPECT_EQ(ClippedTexts(*page.ScrollPanel), QStringList{});
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            page.grab().save(out + QStringLiteral("/RyndoControl-LongTexts-%1-%2.png")
                                       .arg(MonitorTypeName(c.Model), QString::fromLatin1(c.Caption).remove(' ')));
        node.Rps->Registered = false;
        SetMainWindowDictionary(nullptr);
    }
}

// The pages to look at: the curve for both slope signs in both scales, each LVD page with and
// without extras, the Kemba page with six table LVDs and with two fixed ones.
TEST_F(RyndoControlPagesTest, Render)
{
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    // Without a directory there is nowhere to put the pictures, so the test counts as skipped and
    // not as passed.
    if (out.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    // Makes the page large enough for its whole content, and at least 500 by 500, then lets the
    // layouts settle before the picture is taken.
    const auto save = [&](TRPSForm& page, const QString& name) {
        Panel.Widget.show();
        page.resize(std::max(page.ScrollPanel->width(), 500), std::max(page.ScrollPanel->height(), 500));
        SettleLayouts();
        page.grab().save(out + QStringLiteral("/RyndoControl-%1.png").arg(name));
    };
    for (bool fahrenheit : {false, true}) {
        // The scale is set before the page is opened, so that the axis and the captions are made
        // for it.
        GetTemperatureScale().SetScale(fahrenheit ? TTemperatureScale::kFahrenheit : TTemperatureScale::kCelsius);
        for (const char* slope : {"2", "1"}) {
            // A new device for each curve, so that the settings of the previous picture do not
            // show in the unregistered one.
            TRyndoRootNode& node = MakeNode(Jarol, 14);
            TRps& rps = *node.Rps;
            TRPSForm& page = Open<TRPSForm>(node, "Temperature Compensation");
            save(page, QStringLiteral("TempComp-Unregistered"));
            Set(rps, "cBatteryConfiguration-Cells-Per-String", QStringLiteral("24"));
            Set(rps, "cSystemControlsConfig-Temperature-Compensation-Slope", QLatin1String(slope));
            Set(rps, "cSystemControlsConfig-Temperature-Compensation-Reference-Temperature",
                QStringLiteral("20"));
            rps.Registered = true;
            // A negative slope through the object's own scale is not available here: a reference
            // above 50 degrees turns the curve over instead.
            if (QByteArray(slope) == "1")
                Set(rps, "cSystemControlsConfig-Temperature-Compensation-Reference-Temperature", QStringLiteral("60"));
            Changed(rps);
            save(page, QStringLiteral("TempComp-%1-%2").arg(fahrenheit ? "F" : "C", QByteArray(slope) == "1" ? "Falling" : "Rising"));
            rps.Registered = false;
        }
    }
    // The pages below are drawn in the default scale again.
    ResetTemperatureScale();
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* Caption;
    };
    const TCase cases[] = {{Gelvo, 15, "LVD1"}, {Gelvo, 20, "LVD1"}, {Gelvo, 20, "LVD2"}, {Hesta, 137, "LVD2"},
                           {Jarol, 14, "LVD1"}, {Kemba, 65, "Battery Current Limit"},
                           {Hesta, 137, "Battery Current Limit"}, {Kemba, 56, "LVD"}, {Kemba, 65, "LVD"}, {Kemba, 36, "LVD"},
                           {Gelvo, 20, "Alarm Settings"}, {Jarol, 14, "Auxiliary Temperature Disconnect"},
                           {Kemba, 65, "Generator"}, {Kemba, 56, "Generator"}, {Kemba, 65, "Midpoint Monitoring"},
                           {Kemba, 21, "Midpoint Monitoring"}};
    for (const TCase& c : cases) {
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        // Each integer object gets 1 first, so that the registered page has values to show. The
        // voltages are written after that, or this loop would overwrite them.
        for (int i = 0; i < rps.MibObjects.Count(); ++i) {
            TMibObject* obj = rps.MibObjects.GetMibObject(i);
            if (obj && obj->GetSpec() && obj->GetSpec()->GetSysType() == TSysType::stInteger)
                obj->SetIntegerValue(1);
        }
        // The lists mix the names of several models; ObjectNamed gives null for those this device
        // lacks, and they are passed over. The levels are 60 for the maximum, 54 for float, 46 for
        // disconnect and 50 for reconnect.
        for (const char* name : {"csv-Max-System-Voltage", "cConfigItems-Maximum-System-Voltage",
                                 "cSystemControlsConfig-Maximum-System-Voltage"})
            if (TMibObject* obj = ObjectNamed(rps, QLatin1String(name)))
                obj->SetValueAsString(QStringLiteral("60"));
        for (const char* name : {"csv-Float-Voltage", "cConfigItems-Float-Voltage", "cSystemControlsConfig-Float-Voltage"})
            if (TMibObject* obj = ObjectNamed(rps, QLatin1String(name)))
                obj->SetValueAsString(QStringLiteral("54"));
        for (const char* name : {"clvd1-Disconnect-Voltage-1", "clvd2-Disconnect-Voltage-2", "cConfigItems-LVD2-Disconnect-Voltage",
                                 "cSystemControlsConfig-LVD1-Disconnect-Voltage"})
            if (TMibObject* obj = ObjectNamed(rps, QLatin1String(name)))
                obj->SetValueAsString(QStringLiteral("46"));
        for (const char* name : {"clvd1-Reconnect-Voltage-1", "clvd2-Reconnect-Voltage-2", "cConfigItems-LVD2-Reconnect-Voltage",
                                 "cSystemControlsConfig-LVD1-Reconnect-Voltage"})
            if (TMibObject* obj = ObjectNamed(rps, QLatin1String(name)))
                obj->SetValueAsString(QStringLiteral("50"));
        TRPSForm& page = Open<TRPSForm>(node, c.Caption);
        const QString name = QStringLiteral("%1-%2-%3").arg(MonitorTypeName(c.Model)).arg(c.Version)
                                 .arg(QString::fromLatin1(c.Caption).remove(' '));
        // Two pictures for each case: first with the values unknown, then the same page after
        // registration.
        save(page, name + QStringLiteral("-Unregistered"));
        rps.Registered = true;
        Changed(rps);
        save(page, name);
        rps.Registered = false;
    }
}

TEST(JarolAuxDisconnect, DisplayStateFollowsTheDisconnectState)
{
    // States 2 and 1 have displays of their own, 8 and 7. State 0 and numbers beyond these, here 3
    // and -1, give 1.
    for (const auto& [state, shown] : {std::pair{2, 8}, {1, 7}, {0, 1}, {3, 1}, {-1, 1}})
        EXPECT_EQ(JarolAuxDisconnectDisplayState(state), shown) << state;
}

TEST_F(RyndoControlPagesTest, GelvoAlarmSettingsShowTheFourThresholdsAndEditThemOnlyWithTheRight)
{
    TRyndoRootNode& node = MakeNode(Gelvo, 20);
    auto& gelvo = dynamic_cast<TGelvo&>(*node.Rps);
    LongTexts = std::make_unique<TUserMainForm>();
    auto& page = Open<TGelvoAlarmConfigurationForm>(node, "Alarm Settings");
    EXPECT_EQ(HelpContextOf(&page), 8100);
    EXPECT_EQ(Child<QPushButton>(page, "GoToSystemSummary")->text(), "System Schematic");
    const std::pair<QLineEdit*, const char*> rows[] = {
        {page.LowFloatThresholdValue, "ca-Low-Float-Threshold"},
        {page.LowLoadThresholdValue, "ca-Low-Load-Threshold"},
        {page.HighFloatThresholdValue, "ca-High-Float-Threshold"},
        {page.HighLoadThresholdValue, "ca-High-Load-Threshold"},
    };
    const QStringList captions = {"Low Float Alarm (V)", "Low Load Alarm (V)", "High Float Alarm (V)",
                                  "High Load Alarm (V)"};
    // Four different values, 44 to 47, so that a field bound to the wrong threshold shows up.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page.CaptionOf(rows[i].first)->text(), captions[i]);
        Set(gelvo, rows[i].second, QString::number(44 + i));
    }
    Changed(gelvo);
    for (const auto& [edit, name] : rows)
        EXPECT_EQ(edit->text(), "?") << name;

    // Registered and online, but the user holds no right to change settings: shown, not editable.
    gelvo.CommsEnabled = true;
    gelvo.Enabled = true;
    gelvo.Registered = true;
    const auto reset = qScopeGuard([&] {
        gelvo.Registered = false;
        gelvo.CommsEnabled = false;
        gelvo.Enabled = false;
    });
    // With the device online the missing right is the one thing that locks the fields; granting it
    // and refreshing must be enough to open them.
    LongTexts->User.SetRight(ar_ConfigChanges, false);
    Changed(gelvo);
    for (const auto& [edit, name] : rows) {
        EXPECT_EQ(edit->text(), Text(gelvo, name)) << name;
        EXPECT_NE(edit->text(), "?") << name;
        EXPECT_FALSE(edit->isEnabled()) << name;
    }
    LongTexts->User.SetRight(ar_ConfigChanges, true);
    Changed(gelvo);
    for (const auto& [edit, name] : rows)
        EXPECT_TRUE(edit->isEnabled()) << name;

    // A value typed into the third threshold becomes that object's pending change, and no other's.
    Panel.Widget.show();
    Panel.Widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Panel.Widget));
    page.HighFloatThresholdValue->setFocus();
    page.HighFloatThresholdValue->selectAll();
    QTest::keyClicks(page.HighFloatThresholdValue, "56");
    ASSERT_TRUE(page.Editing());
    // Return ends the edit and turns the typed text into a pending change of the object.
    QTest::keyClick(page.HighFloatThresholdValue, Qt::Key_Return);
    EXPECT_FALSE(page.Editing());
    for (const auto& [edit, name] : rows) {
        auto* obj = dynamic_cast<TEditableMibObject*>(ObjectNamed(gelvo, QLatin1String(name)));
        ASSERT_TRUE(obj) << name;
        // The typed row must hold 56 as its new value, while the other three objects must be
        // untouched. The change is cancelled so that none is left when the device goes.
        if (edit == page.HighFloatThresholdValue) {
            EXPECT_NE(obj->GetState(), TEditableItemState::pcsNormal);
            EXPECT_EQ(obj->GetNewValueAsString(), "56");
            obj->CancelChange();
        } else {
            EXPECT_EQ(obj->GetState(), TEditableItemState::pcsNormal) << name;
        }
    }
}

TEST_F(RyndoControlPagesTest, JarolAuxDisconnectShowsItsStateSettingsAndLvdStates)
{
    TRyndoRootNode& node = MakeNode(Jarol, 14);
    auto& jarol = dynamic_cast<TJarol&>(*node.Rps);
    // The main window's dictionary gives pages their help and their degree signs.
    LongTexts = std::make_unique<TUserMainForm>();
    auto& page = Open<TJarolAuxDisconnectForm>(node, "Auxiliary Temperature Disconnect");
    EXPECT_EQ(HelpContextOf(&page), 10008050);
    EXPECT_EQ(page.CaptionOf(page.ShutdownStateValue)->text(), "Shudown State");
    EXPECT_EQ(page.CaptionOf(page.AuxTempValue)->text(), QString::fromUtf8("AuxiliaryTemperature (°C)"));
    EXPECT_EQ(page.CaptionOf(page.highOffValue)->text(), QString::fromUtf8("Turn Off Threshold (°C)"));
    const std::pair<QLineEdit*, const char*> edits[] = {
        {page.RecognitionPeriodValue, "cSystemControlsConfig-Auxiliary-Temp-Disconnect-Recognition-Period"},
        {page.highOffValue, "cSystemControlsConfig-Aux-Temp-Shutdown-High-Turn-Off-Threshold"},
        {page.HighOnValue, "cSystemControlsConfig-Aux-Temp-Shutdown-High-Turn-On-Threshold"},
        {page.LowOffValue, "cSystemControlsConfig-Aux-Temp-Shutdown-Low-Turn-Off-Threshold"},
        {page.LowOnValue, "cSystemControlsConfig-Aux-Temp-Shutdown-Low-Turn-On-Threshold"},
    };
    const std::pair<TOurComboBox*, const char*> combos[] = {
        {page.LVD1Combo, "cSystemControlsConfig-Enable-LVD1-Aux-Temp-Disconnect"},
        {page.LVD2Combo, "cSystemControlsConfig-Enable-LVD2-Aux-Temp-Disconnect"},
        {page.RectShutdownCombo, "cSystemControlsConfig-Enable-Auxiliary-Temp-Rectifier-Shutdown"},
    };
    int n = 1;
    // The settings get 1 to 5 in the order of the list, so that two fields bound the wrong way
    // round differ from their objects.
    for (const auto& [edit, name] : edits)
        Set(jarol, name, QString::number(n++));
    Set(jarol, "rSystemAnalogs-Auxiliary-Temperature", QStringLiteral("31"));
    Changed(jarol);
    // Unregistered: all unknown, the LVD states padded as the device's users know them.
    EXPECT_EQ(page.StatusText()->text(), TranslateText(QString::fromLatin1(GetStateAppearance(0).Caption)));
    for (const auto& [edit, name] : edits)
        EXPECT_EQ(edit->text(), "?") << name;
    for (const auto& [combo, name] : combos) {
        // An unknown combo has "?" as its single entry, so there is nothing else to choose until
        // the values arrive.
        EXPECT_EQ(combo->count(), 1) << name;
        EXPECT_EQ(combo->currentText(), "?") << name;
    }
    EXPECT_EQ(page.LVD1StateValue->text(), "?     ");
    EXPECT_EQ(page.LVD2StateValue->text(), "?     ");
    EXPECT_EQ(page.ShutdownStateValue->text(), "?");
    EXPECT_EQ(page.AuxTempValue->text(), "?");

    // LVD1 enabled (20) shows its state between blanks; LVD2 disabled shows " N/A ".
    jarol.LVD1->EnableObject->SetIntegerValue(20);
    jarol.LVD2->EnableObject->SetIntegerValue(0);
    jarol.LVD1->StateObject->SetIntegerValue(1);
    jarol.Registered = true;
    const auto reset = qScopeGuard([&] { jarol.Registered = false; });
    struct TCase {
        int State;
        std::uint8_t Shown;
    };
    // The same mapping as JarolAuxDisconnectDisplayState has: disconnect state 2 is shown with the
    // caption of appearance 8, state 1 with that of 7 and state 0 with that of 1.
    for (const TCase& c : {TCase{2, 8}, TCase{1, 7}, TCase{0, 1}}) {
        jarol.AuxTempDisconnect->DisconnectState->SetIntegerValue(c.State);
        Changed(jarol);
        EXPECT_EQ(page.StatusText()->text(), TranslateText(QString::fromLatin1(GetStateAppearance(c.Shown).Caption)))
            << c.State;
    }
    for (const auto& [edit, name] : edits)
        EXPECT_EQ(edit->text(), Text(jarol, name)) << name;
    for (const auto& [combo, name] : combos)
        EXPECT_EQ(combo->currentText(), Text(jarol, name)) << name;
    EXPECT_EQ(page.LVD1StateValue->text(), " " + jarol.LVD1->StateObject->GetValueAsString() + " ");
    EXPECT_EQ(page.LVD2StateValue->text(), " N/A ");
    EXPECT_EQ(page.ShutdownStateValue->text(), Text(jarol, "rAuxTempDisconnectStates-Aux-Temp-Rectifier-Shutdown-State"));
    EXPECT_EQ(page.AuxTempValue->text(), Text(jarol, "rSystemAnalogs-Auxiliary-Temperature"));
    // Offline: nothing editable.
    for (const auto& [edit, name] : edits)
        EXPECT_FALSE(edit->isEnabled()) << name;
    for (const auto& [combo, name] : combos)
        EXPECT_FALSE(combo->isEnabled()) << name;
}

TEST_F(RyndoControlPagesTest, AnyPendingJarolAuxDisconnectSettingCountsAsEdited)
{
    TRyndoRootNode& node = MakeNode(Jarol, 14);
    auto& jarol = dynamic_cast<TJarol&>(*node.Rps);
    auto& page = Open<TJarolAuxDisconnectForm>(node, "Auxiliary Temperature Disconnect");
    const TJarolAuxTempDisconnect& aux = *jarol.AuxTempDisconnect;
    // Nothing is pending at the start, so a true result below can come from nothing but the object
    // just changed.
    EXPECT_FALSE(page.HasEditedConfigItems());
    for (TMibObject* obj : {aux.LVD1Enable, aux.LVD2Enable, aux.RectifierShutdownEnable, aux.RecognitionPeriod,
                            aux.HighTurnOffThreshold, aux.HighTurnOnThreshold, aux.LowTurnOffThreshold,
                            aux.LowTurnOnThreshold}) {
        auto* editable = dynamic_cast<TEditableMibObject*>(obj);
        ASSERT_TRUE(editable);
        SCOPED_TRACE(editable->GetInstanceName().toStdString());
        // One setting at a time is made pending and cancelled again. The check for false after
        // each cancel matters: one left pending would answer for the next object and hide that the
        // page does not look at it.
        editable->SetNewIntegerValue(1);
        EXPECT_TRUE(page.HasEditedConfigItems());
        editable->CancelChange();
        EXPECT_FALSE(page.HasEditedConfigItems());
    }
    // The readings are no settings.
    aux.DisconnectState->SetIntegerValue(2);
    EXPECT_FALSE(page.HasEditedConfigItems());
}

// Puts an object of a type with a not-available code, holding that code, in the place of a device
// object for as long as it lives.
class TKembaNotAvailable {
public:
    // The new item takes the instance name of the object it replaces, so the name is read before
    // the exchange. Members are initialised in the order of their declaration: FCoded needs FItem,
    // and the exchange puts FCoded's object into the place and keeps the old pointer in FBound.
    explicit TKembaNotAvailable(TMibObject*& place)
        : FItem(Primitive(TSysType::stInteger, 4, false, QStringLiteral("Unsigned32NAN")), place->GetInstanceName()),
          FCoded(FItem.Object()), FPlace(place), FBound(std::exchange(place, FCoded.get()))
    {
        // All 32 bits set is the code this type keeps for not available; the expectation makes
        // sure that the object really reads it so.
        FCoded->SetCardinalValue(0xFFFFFFFF);
        EXPECT_TRUE(FCoded->IsNotAvailable());
    }
    // The device must not keep a pointer to an object that goes with this one, so the original
    // returns before the members are destroyed.
    ~TKembaNotAvailable() { Restore(); }
    // A copy would put the same pointer back a second time, at a moment of its own, so copying is
    // ruled out.
    TKembaNotAvailable(const TKembaNotAvailable&) = delete;
    TKembaNotAvailable& operator=(const TKembaNotAvailable&) = delete;
    // May be called early and is called again by the destructor; it writes the same original
    // pointer each time.
    void Restore() { FPlace = FBound; }

private:
    TTestItem FItem;
    std::unique_ptr<TMibObject> FCoded;
    // Refers to the device's own pointer, so the device has to outlive this object.
    TMibObject*& FPlace;
    TMibObject* FBound;
};

TEST(KembaCommandChecks, EachButtonsRuleAndHint)
{
    using enum TKembaCommand;
    // Input for a command that nothing but the base page can refuse: available, registered, and
    // the generator in state 85. With allowed false it carries the base page's refusal, as for a
    // device without comms.
    const auto base = [](bool allowed) {
        TKembaCommandInput in;
        in.Available = true;
        in.BaseAllowed = allowed;
        in.BaseRefusal = allowed ? QString() : QStringLiteral("Cannot do it until comms are established.");
        in.Registered = true;
        in.GeneratorState = 85;
        in.Description = QStringLiteral("the object's description");
        return in;
    };
    struct TCase {
        TKembaCommand Command;
        TKembaCommandInput In;
        bool Allowed;
        QString Hint;
    };
    // Not available and refused by the base page at once, so the hint tells which of the two is
    // asked first.
    TKembaCommandInput old = base(false);
    old.Available = false;
    // States 87 and 88 both count as not available for the start command. The unregistered variant
    // below shows that this rule applies just while the device is registered.
    TKembaCommandInput unknownState = base(true);
    unknownState.GeneratorState = 87;
    TKembaCommandInput unknownState88 = unknownState;
    unknownState88.GeneratorState = 88;
    TKembaCommandInput unknownUnregistered = unknownState;
    unknownUnregistered.Registered = false;
    // A remaining run time that is not available means that no manual run is active. This blocks
    // cancelling but not starting, and again just while the device is registered.
    TKembaCommandInput notRunning = base(true);
    notRunning.RunTimeNotAvailable = true;
    TKembaCommandInput notRunningUnregistered = notRunning;
    notRunningUnregistered.Registered = false;
    const QString refusal = QStringLiteral("Cannot do it until comms are established.");
    const QString description = QStringLiteral("the object's description");
    const TCase cases[] = {
        // The version comes first, whatever the base page says.
        {ClearStringFail, old, false, "This version of Kemba does not support midpoint monitoring."},
        {ClearFuelHistory, old, false, "This version of Kemba does not have fuel consumption history."},
        {StartManualRun, old, false, "This version of Kemba does not support manual run."},
        {CancelManualRun, old, false, "This version of Kemba does not support manual run."},
        {ClearStringFail, base(false), false, refusal},
        {StartManualRun, unknownState, false, "Cannot start manual run because the generator state is not available"},
        {StartManualRun, unknownState88, false, "Cannot start manual run because the generator state is not available"},
        {StartManualRun, unknownUnregistered, true, description},
        // The base page's refusal wins over the generator's state.
        {StartManualRun, [&] { TKembaCommandInput in = unknownState; in.BaseAllowed = false; in.BaseRefusal = refusal; return in; }(),
         false, refusal},
        {CancelManualRun, notRunning, false, "Manual run not active"},
        {CancelManualRun, notRunningUnregistered, true, description},
        {StartManualRun, notRunning, true, description},
        {ClearStringFail, base(true), true, "This command attempts to reset string state."},
        {ClearFuelHistory, base(true), true, description},
        {CancelManualRun, base(true), true, description},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(KembaCommandAction(c.Command));
        // Permission and hint are compared together, so the right refusal with the wrong reason
        // fails too.
        EXPECT_EQ(KembaCommandCheck(c.Command, c.In), (TCommandCheck{c.Allowed, c.Hint}));
    }
}

TEST(KembaGeneratorTexts, DisplayStateAndDurations)
{
    // States 85 and 86 have displays of their own, 7 and 8; other numbers, such as 87 or -1, give
    // 1.
    for (const auto& [state, shown] : {std::pair{85, 7}, {86, 8}, {87, 1}, {0, 1}, {-1, 1}})
        EXPECT_EQ(KembaGeneratorDisplayState(state), shown) << state;
    // Null stands for an object that the device's interface does not have; the text is then the
    // unknown one and nothing is dereferenced.
    EXPECT_EQ(KembaDurationText(nullptr), "?");
    EXPECT_EQ(KembaRefuelDateText(nullptr), "?");
}

TEST_F(RyndoControlPagesTest, KembaGeneratorShowsItsFiguresNotAvailableCodesAndState)
{
    TRyndoRootNode& node = MakeNode(Kemba, 65);
    auto& kemba = dynamic_cast<TKemba&>(*node.Rps);
    LongTexts = std::make_unique<TUserMainForm>();
    auto& page = Open<TKembaGeneratorForm>(node, "Generator");
    EXPECT_EQ(HelpContextOf(&page), 10008010);
    // State 85 is shown with the colours of appearance 7 and later 86 with those of 8, so the
    // label's background must follow the object.
    Set(kemba, "rControlProcesses-Engine-Run-State", QStringLiteral("85"));
    Set(kemba, "rSystemAnalogs-Fuel-Level", QStringLiteral("120"));
    Set(kemba, "rControlProcesses-Generator-Backup-Time", QStringLiteral("3700"));
    // The interface files here have no not-available code on these: items of such a type stand in.
    TKembaNotAvailable remaining(kemba.Generator->RunTimeRemaining);
    // Both are declared after the device was made and so end before it: the original objects are
    // back in place when the fixture takes the device down.
    TKembaNotAvailable refuelDate(kemba.Generator->RefuelDate);
    // While the device is unregistered even a not-available code reads "?"; it becomes "N/A" once
    // the values count.
    Changed(kemba);
    for (QLabel* value : {page.BatteryCapacityValue, page.FuelLevelValue, page.BackupTimeValue, page.RunTimeRemainingValue,
                          page.LastRefuelDateValue})
        EXPECT_EQ(value->text(), "?") << value->objectName().toStdString();

    kemba.Registered = true;
    const auto reset = qScopeGuard([&] { kemba.Registered = false; });
    Changed(kemba);
    EXPECT_EQ(page.EngineRunStatusValue->text(), Text(kemba, "rControlProcesses-Engine-Run-State"));
    EXPECT_EQ(page.EngineRunStatusValue->palette().color(QPalette::Window),
              QColor::fromRgb(GetStateAppearance(7).BackColor));
    EXPECT_EQ(page.FuelLevelValue->text(), Text(kemba, "rSystemAnalogs-Fuel-Level"));
    EXPECT_EQ(page.BatteryCapacityValue->text(), Text(kemba, "cSystemControlsConfig-Battery-Capacity"));
    EXPECT_EQ(page.BackupTimeValue->text(), FormatDuration(3700));
    EXPECT_EQ(page.RunTimeRemainingValue->text(), "N/A");
    EXPECT_EQ(page.LastRefuelDateValue->text(), "N/A");
    // A date is the short date and hours and minutes.
    refuelDate.Restore();
    // Restored first because RefuelDate still pointed to the coded object; the number would
    // otherwise have gone into that one.
    kemba.Generator->RefuelDate->SetCardinalValue(1'700'000'000);
    Set(kemba, "rControlProcesses-Engine-Run-State", QStringLiteral("86"));
    Changed(kemba);
    EXPECT_EQ(page.LastRefuelDateValue->text(),
              DateTimeToQDateTime(kemba.Generator->RefuelDate->GetDateTimeValue())
                  .toString(GetFormatSettings().ShortDateFormat + QStringLiteral(" hh:mm")));
    // One colon means hours and minutes without seconds. The comparison above takes its date
    // format from the settings, so this one checks the time part on its own.
    EXPECT_EQ(page.LastRefuelDateValue->text().count(QLatin1Char(':')), 1);
    EXPECT_EQ(page.EngineRunStatusValue->palette().color(QPalette::Window),
              QColor::fromRgb(GetStateAppearance(8).BackColor));
    // Offline: every command refused by the base page, named by its action.
    EXPECT_FALSE(page.StartManualRunButton->isEnabled());
    // The device is registered but its comms are not enabled, so the base page refuses although
    // the generator's state is known.
    EXPECT_EQ(page.StartManualRunButton->toolTip(), "Cannot start manual run until comms are established.");

    // Unregistered: the values unknown, the state as it was.
    const QString state = page.EngineRunStatusValue->text();
    kemba.Registered = false;
    Changed(kemba);
    EXPECT_EQ(page.FuelLevelValue->text(), "?");
    EXPECT_EQ(page.EngineRunStatusValue->text(), state);
}

TEST_F(RyndoControlPagesTest, AKembaWithoutGeneratorShowsNotAvailableAndDisablesItsCommands)
{
    TRyndoRootNode& node = MakeNode(Kemba, 56);
    auto& kemba = dynamic_cast<TKemba&>(*node.Rps);
    ASSERT_FALSE(kemba.HasGenerator());
    auto& page = Open<TKembaGeneratorForm>(node, "Generator");
    kemba.Registered = true;
    const auto reset = qScopeGuard([&] { kemba.Registered = false; });
    Changed(kemba);
    // These figures belong to a generator that this version does not have, so registration turns
    // them into "N/A" and not into "?", which stands for a value not yet known.
    for (QLabel* value : {page.FuelLevelValue, page.BackupTimeValue, page.TankEmptyEstimateValue,
                          page.FuelTankVolumeValue, page.LastRefuelDateValue, page.LastRefuelVolumeValue,
                          page.RunTimeValue, page.RunTimeRemainingValue})
        EXPECT_EQ(value->text(), "N/A") << value->objectName().toStdString();
    // The battery capacity is a setting of the device itself and has a value without a generator.
    EXPECT_NE(page.BatteryCapacityValue->text(), "N/A");
    const std::pair<QPushButton*, const char*> buttons[] = {
        {page.ClearFuelConsumptionButton, "This version of Kemba does not have fuel consumption history."},
        {page.StartManualRunButton, "This version of Kemba does not support manual run."},
        {page.CancelManualRunButton, "This version of Kemba does not support manual run."},
    };
    // The hints are the version refusals of KembaCommandCheck. They come before the base page's
    // refusal, although comms are not enabled here either.
    for (const auto& [button, hint] : buttons) {
        EXPECT_FALSE(button->isEnabled()) << hint;
        EXPECT_EQ(button->toolTip(), hint);
    }
}

TEST_F(RyndoControlPagesTest, KembaMidpointTableNumbersEveryRowAndShowsTheStringsItHas)
{
    TRyndoRootNode& node = MakeNode(Kemba, 65);
    auto& kemba = dynamic_cast<TKemba&>(*node.Rps);
    auto& page = Open<TKembaBatteryMidpointForm>(node, "Midpoint Monitoring");
    // The table has eight rows whatever the device has; four strings leave rows 5 to 8 without
    // data.
    ASSERT_EQ(kemba.Batteries->GetStringCount(), 4);
    // Row 0 of CellText is the header, so table rows and string numbers agree from 1 on.
    EXPECT_EQ(page.CellText(0, 2), "MidPoint Voltage, V");
    for (int s = 1; s <= 4; ++s) {
        const TKembaMPMStringTableEntry& entry = *kemba.Batteries->GetString(s);
        entry.StringName->SetValueAsString(QStringLiteral("String %1").arg(s));
        // Gives 21 to 24, so that a row showing another string's voltage fails.
        entry.MidpointVoltage->SetIntegerValue(20 + s);
    }
    Set(kemba, "r-MPM-State", QStringLiteral("1"));
    Changed(kemba);
    // The row numbers are there before registration; the names are not, although the objects
    // already hold them.
    for (int r = 1; r <= 8; ++r) {
        EXPECT_EQ(page.CellText(r, 0), QString::number(r));
        EXPECT_EQ(page.CellText(r, 1), "?");
    }
    EXPECT_EQ(page.MPMStateValue->text(), "?");
    EXPECT_TRUE(page.ContentPanel()->toolTip().isEmpty());

    kemba.Registered = true;
    const auto reset = qScopeGuard([&] { kemba.Registered = false; });
    Changed(kemba);
    EXPECT_EQ(page.MPMStateValue->text(), Text(kemba, "r-MPM-State"));
    for (int r = 1; r <= 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(page.CellText(r, 0), QString::number(r));
        if (r <= 4) {
            EXPECT_EQ(page.CellText(r, 1), QStringLiteral("String %1").arg(r));
            EXPECT_EQ(page.CellText(r, 2), kemba.Batteries->GetString(r)->MidpointVoltage->GetValueAsString());
        } else {
            // Rows beyond the last string keep "?" in each of the four data columns even while the
            // device is registered.
            for (int c = 1; c < 5; ++c)
                EXPECT_EQ(page.CellText(r, c), "?") << c;
        }
        // The table view's model counts rows and columns as CellText does, header row included, so
        // what is drawn agrees with what was compared.
        EXPECT_EQ(page.StringTable->model()->index(r, 1).data().toString(), page.CellText(r, 1));
    }
    EXPECT_FALSE(page.ClearStringFailButton->isEnabled());
    EXPECT_EQ(page.ClearStringFailButton->toolTip(), "Cannot reset string state until comms are established.");
}

TEST_F(RyndoControlPagesTest, AnOldKembaHasNoMidpointMonitoring)
{
    TRyndoRootNode& node = MakeNode(Kemba, 21);
    auto& kemba = dynamic_cast<TKemba&>(*node.Rps);
    ASSERT_FALSE(kemba.HasThreePhaseObjects());
    auto& page = Open<TKembaBatteryMidpointForm>(node, "Midpoint Monitoring");
    kemba.Registered = true;
    const auto reset = qScopeGuard([&] { kemba.Registered = false; });
    Changed(kemba);
    // The reason stands in two places, on the content panel and on the disabled button, where it
    // comes before the message about comms.
    const QString hint = "This version of Kemba does not support midpoint monitoring.";
    EXPECT_EQ(page.ContentPanel()->toolTip(), hint);
    EXPECT_EQ(page.MPMStateValue->text(), "?");
    // The row numbers do not depend on the device, so they are there even without midpoint
    // monitoring.
    EXPECT_EQ(page.CellText(1, 0), "1");
    EXPECT_EQ(page.CellText(1, 1), "?");
    EXPECT_FALSE(page.ClearStringFailButton->isEnabled());
    EXPECT_EQ(page.ClearStringFailButton->toolTip(), hint);
}

TEST_F(RyndoControlPagesTest, KembaCommandsAreConfirmedCheckedAgainAndThenQueued)
{
    TRyndoRootNode& node = MakeNode(Kemba, 65);
    auto& kemba = dynamic_cast<TKemba&>(*node.Rps);
    kemba.CommsEnabled = true;
    kemba.Enabled = true;
    kemba.Registered = true;
    const auto reset = qScopeGuard([&] {
        kemba.Registered = false;
        kemba.CommsEnabled = false;
        kemba.Enabled = false;
    });
    LongTexts = std::make_unique<TUserMainForm>();
    // A run in progress: both manual-run commands may go.
    Set(kemba, "rControlProcesses-Engine-Run-State", QStringLiteral("85"));
    // A run time that is available means that a manual run is active, which cancelling requires;
    // state 85 is a known generator state, which starting requires.
    kemba.Generator->RunTimeRemaining->SetIntegerValue(600);
    auto& page = Open<TKembaGeneratorForm>(node, "Generator");
    Changed(kemba);
    ASSERT_TRUE(page.CancelManualRunButton->isEnabled()) << page.CancelManualRunButton->toolTip().toStdString();
    // An allowed command shows its description as the hint, here the caption of the stop toggle.
    EXPECT_EQ(page.CancelManualRunButton->toolTip(), TranslateText(kemba.Generator->StopCaption));
    Panel.Widget.show();

    // The box that comes up is read and answered with the button of that text.
    QString asked;
    // To be called before the click: the box runs its own event loop inside click(), so the test
    // gets no further until the box is closed. The zero timer fires in that loop, adds the label
    // texts to asked and clicks the button of the given text.
    const auto answer = [&asked](const QString& button) {
        QTimer::singleShot(0, [&asked, button] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            for (const QLabel* label : box->findChildren<QLabel*>())
                asked += label->text();
            // The mnemonic sign & is taken out before comparing, since "&Yes" and "Yes" name the
            // same button.
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text().remove(QLatin1Char('&')) == button) {
                    b->click();
                    return;
                }
            FAIL() << "no button " << button.toStdString();
        });
    };
    // Without the right: refused, nothing queued.
    LongTexts->User.SetRight(ar_ControlProcesses, false);
    answer(QStringLiteral("OK"));
    // The missing right does not keep the button from being clicked: the refusal comes after the
    // click as a message, which OK closes.
    page.CancelManualRunButton->click();
    EXPECT_TRUE(asked.contains(QStringLiteral("does not have control process access rights"))) << asked.toStdString();
    EXPECT_FALSE(kemba.Generator->StopToggle->IsBusy());

    // Answered No: nothing queued.
    LongTexts->User.SetRight(ar_ControlProcesses, true);
    // The answer appends to asked, so it is cleared before a new question is compared; the
    // refusal's text would otherwise still be in it.
    asked.clear();
    answer(QStringLiteral("No"));
    page.CancelManualRunButton->click();
    EXPECT_TRUE(asked.contains(QStringLiteral("Cancel manual run?"))) << asked.toStdString();
    EXPECT_FALSE(kemba.Generator->StopToggle->IsBusy());

    // The run ends while the user is asked: checked again, nothing queued.
    asked.clear();
    std::optional<TKembaNotAvailable> ended;
    // Queued before the answer, so the run time turns not available while the question is still
    // open, and Yes comes after it. The check made before the box was shown is outdated by then.
    QTimer::singleShot(0, [&] { ended.emplace(kemba.Generator->RunTimeRemaining); });
    answer(QStringLiteral("Yes"));
    page.CancelManualRunButton->click();
    // Makes sure that the change really happened while the box was open; without it the next line
    // would prove nothing.
    ASSERT_TRUE(ended);
    EXPECT_FALSE(kemba.Generator->StopToggle->IsBusy());
    // Puts the original run time object back, so that the device is whole again for the steps that
    // follow.
    ended.reset();

    // Confirmed and still allowed: the toggle is queued.
    Changed(kemba);
    answer(QStringLiteral("Yes"));
    page.StartManualRunButton->click();
    EXPECT_TRUE(kemba.Generator->StartToggle->IsBusy());
    // Opening this page deletes the generator page, so page must not be used from here on.
    auto& midpoint = Open<TKembaBatteryMidpointForm>(node, "Midpoint Monitoring");
    Changed(kemba);
    ASSERT_TRUE(midpoint.ClearStringFailButton->isEnabled()) << midpoint.ClearStringFailButton->toolTip().toStdString();
    EXPECT_EQ(midpoint.ClearStringFailButton->toolTip(), "This command attempts to reset string state.");
    answer(QStringLiteral("Yes"));
    midpoint.ClearStringFailButton->click();
    EXPECT_TRUE(kemba.Batteries->ClearStringFailToggle->IsBusy());
}

}  // namespace
}  // namespace ovd::test
