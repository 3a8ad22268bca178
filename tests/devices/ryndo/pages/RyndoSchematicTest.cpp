// The schematic pages of the Gelvo, Hesta, Kemba and Jarol root nodes over devices of the program's
// own classes bound to the project's interface files: their panels and positions, the values by
// model and "?" before registration, the Hesta's lamps re-made when its interface changes, the
// lamps' colours and flash, the battery-current triangle, the navigation and the web view, the
// saved view states, and the pages in a language with longer texts. With OVD_RENDER_DIR set the
// pages are also saved there as pictures to look at.

#include "app/model/NodeTreeFixture.h"
#include "app/pages/UserMainForm.h"
#include "devices/ryndo/RyndoWorld.h"
#include "../../../i18n/forms/LongTexts.h"
#include "../../../mib/MibTestItems.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "app/controls/Meter.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/RpsAlarmBehaviour.h"
#include "devices/ryndo/pages/GelvoSchematicFrm.h"
#include "devices/ryndo/pages/HestaSchematicFrm.h"
#include "devices/ryndo/pages/JarolSchematicFrm.h"
#include "devices/ryndo/pages/KembaSchematicFrm.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QBuffer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace ovd::test {
namespace {

using enum TMonitorType;

// The browser as the page sees it: where it was sent.
class TSchematicBrowser : public ISystemFormBrowser {
public:
    bool EditMode() const override { return false; }
    bool CanGoHome() const override { return false; }
    bool CanGoToNext() const override { return false; }
    bool CanGoToPrevious() const override { return false; }
    void GoToHome() override {}
    void GoToNext() override {}
    void GoToPrevious() override {}
    // Notes the caption instead of navigating, so the navigation test can compare destinations as
    // plain strings.
    void GoToNode(TNode& node) override { Log << "goto " + node.Caption; }
    void PrepareAlarmBehaviourMenu(TNode&, const TAlarmBehaviourMenuItems&) override {}
    void SetLayoutModified() override {}
    QStringList Log;
};

// Every text in brackets, so that a caption stored translated shows it.
class TBracketTexts : public ITextDictionary {
public:
    bool GetActive() const override { return true; }
    QString Translate(const QString& s) const override { return QLatin1Char('[') + s + QLatin1Char(']'); }
};

// Shared ground for the page tests. A test makes a device and node with MakeNode, shows the page
// with Open, then changes the device and calls Changed, or raises alarms and calls
// UpdateAlarmIndicators, before it reads the widgets. SetUp replaces program-wide hooks with ones
// that write into this object, so TearDown has to put the former ones back.
class RyndoSchematicTest : public RyndoWorldOn<NodeTreeFixture> {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so what this fixture adds lives within the
        // base's world.
        RyndoWorldOn::SetUp();
        // The setter hands back the factory it replaces, which is kept for TearDown. The lambda
        // captures this object and must not stay installed after the test.
        FPrevious = SetMiniCoordinatorFactory([this](TRps&, const TPollingServices&) {
            return std::make_unique<TRecordingCoordinator>(CoordinatorLog);
        });
        // Addresses are collected in Opened rather than handed to a browser, so a test can tell
        // exactly what was opened, or that nothing was.
        FPreviousOpener = SetUrlOpener([this](const QString& url) { Opened << url; });
        RegisterRyndoNodes();
        UseAlarmList();
        // Larger than the biggest schematic checked here, 409 x 409, so the panel does not
        // constrain the page.
        Panel.resize(700, 600);
    }
    void TearDown() override
    {
        // The dictionary is unset before LongTexts is freed, because in the test with longer texts
        // it belongs to that object and the pointer would otherwise dangle.
        SetMainWindowDictionary(nullptr);
        Panel.Close();
        LongTexts.reset();
        // Nodes refer to their devices through Rps, so they are freed before the list that holds
        // those devices. The page, made by a node, has been closed before that.
        Nodes.clear();
        ResetRpsList();
        FreeGlobalAlarmList();
        RegisterRpsAlarmBehaviourClass({});
        SetUrlOpener(FPreviousOpener);
        SetMiniCoordinatorFactory(FPrevious);
        RyndoWorldOn::TearDown();
    }

    // A listed device of the model bound to that interface, and its node.
    TRyndoRootNode& MakeNode(TMonitorType model, int version)
    {
        // The device belongs to the program's list and not to the node, so it stays there until
        // TearDown resets the list, even when a test goes on to make further nodes.
        TRps& rps = GetRpsList().AddNewRps(CreateRpsIdentity(model));
        std::unique_ptr<TRpsRootNode> node =
            TRpsRootNode::Create(*FindDeviceNodeClass(model), QStringLiteral("Plant"), rps, nullptr);
        // Nodes takes ownership and keeps each node until TearDown. When the vector grows it moves
        // the pointers and not the nodes, so references returned earlier stay valid.
        Nodes.emplace_back(dynamic_cast<TRyndoRootNode*>(node.release()));
        Bind(dynamic_cast<TMiniRps&>(rps), model, version);
        return *Nodes.back();
    }
    static void Bind(TMiniRps& rps, TMonitorType model, int version)
    {
        // The Eskel is read through the Hesta's interface file: Eskel 68 loads Hesta 68, while the
        // device keeps its own model identity.
        const TMonitorType file = model == Eskel ? Hesta : model;
        rps.MibSpec = &GetMibSpecCatalogue().LoadInterface(file, version, false);
        rps.Identity->Version = version;
        // Comes last, so that the device starts over with the new interface and the new version
        // both in place.
        rps.Reinitialise();
    }
    // The root node's page, shown in the panel.
    TRyndoSchematic& Open(TRyndoRootNode& node)
    {
        // The panel holds one page at a time. Opening another deletes the earlier one, so a
        // schematic reference from a former call must not be used afterwards.
        Panel.Close();
        node.CreateForm(nullptr, &Panel.Widget, false);
        Page = dynamic_cast<TRyndoForm*>(TSystemForm::PageIn(&Panel.Widget));
        EXPECT_TRUE(Page);
        Page->SetBrowser(&Browser);
        // A cast across to the interface that the page classes share, so the tests need not know
        // which page class a model gets.
        auto* schematic = dynamic_cast<IRyndoSchematicPage*>(Page.data());
        EXPECT_TRUE(schematic);
        return schematic->GetSchematic();
    }
    // A poll's repaint.
    static void Changed(TRps& rps)
    {
        // The page takes in values and the registered state when this message arrives, so a test
        // sets both first and calls this after.
        TMessage message;
        message.Msg = WM_RPS_CHANGED;
        rps.NotifyObservers(message);
    }
    // An active alarm of that severity in the device's list.
    static TSystemAlarm& Raise(TRps& rps, int id, TAlarmSeverity severity)
    {
        auto* alarm = new TSystemAlarm(rps, id);
        alarm->SetSeverityValue(severity);
        alarm->SetDescription(QStringLiteral("Alarm %1").arg(id));
        // The batch object spans the activation and ends on return. The lamps are not refreshed
        // here; callers do that through UpdateAlarmIndicators.
        TAlarmUpdateBatch batch;
        alarm->Activate(false, -1, true);
        return *alarm;
    }
    static void Acknowledge(TAlarm& alarm)
    {
        TAlarmUpdateBatch batch;
        alarm.Acknowledge();
    }
    // Every value object of the device given a value of its own.
    static void FillValues(TRps& rps)
    {
        for (int i = 0; i < rps.MibObjects.Count(); ++i) {
            TMibObject* obj = rps.MibObjects.GetMibObject(i);
            // Values run from 10 to 99 by index: object 0 gets 10, object 89 gets 99 and object 90
            // gets 10 again. Objects fewer than 90 places apart therefore differ, and a field
            // showing its neighbour's value is noticed. Objects of other types are left as they
            // are.
            if (obj && obj->GetSpec() && obj->GetSpec()->GetSysType() == TSysType::stInteger)
                obj->SetIntegerValue(10 + i % 90);
        }
    }
    static TMibObject* ObjectNamed(TRps& rps, const QString& name)
    {
        int index = 0;
        // An unknown name gives null, which lets callers assert on it or simply try several names.
        return rps.MibObjects.FindComponent(name, index) ? rps.MibObjects.GetMibObject(index) : nullptr;
    }
    static QString Geometry(const QWidget* w)
    {
        // A missing widget reads as "none", so a table can state that a model lacks a field in the
        // same column that gives its place.
        if (!w)
            return QStringLiteral("none");
        const QRect r = w->geometry();
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    // The page's panel, closed with the page it holds.
    struct TPanel {
        QWidget Widget;
        void resize(int w, int h) { Widget.resize(w, h); }
        // Takes the direct children alone, because deleting a child also deletes everything inside
        // it; a list with deeper widgets would lead to deleting them twice.
        void Close() { qDeleteAll(Widget.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)); }
    } Panel;
    QStringList CoordinatorLog;
    QStringList Opened;
    TSchematicBrowser Browser;
    // Qt clears this pointer when the panel deletes the page, so it does not dangle after Close.
    QPointer<TRyndoForm> Page;
    std::vector<std::unique_ptr<TRyndoRootNode>> Nodes;
    // A main window with its own dictionary, made only by the tests that need help contexts or
    // lengthened texts, and empty in the others.
    std::unique_ptr<TUserMainForm> LongTexts;

private:
    TMiniCoordinatorFactory FPrevious;
    TUrlOpener FPreviousOpener;
};

// Each model gets a fresh node and page and is never registered here, so the table describes the
// state before registration: values unknown, lamps dark, no flashing.
TEST_F(RyndoSchematicTest, EachModelsPanelHasItsPartsAtTheirPlaces)
{
    // Places are written in the form Geometry returns, "x,y WxH" relative to the parent widget,
    // with "none" for a part the page does not have.
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* PageClass;
        int Height;
        int HelpContext;
        const char* BatteryTemperature;
        const char* AhDischarged;
        const char* AuxTemp;
        // Critical, urgent and non-urgent labels and lamps: their left edges (a caption wider
        // than its place in this font ends at its lamp instead).
        std::vector<int> Lamps;
        const char* Captions;
        bool WebView;
    };
    const TCase cases[] = {
        {Gelvo, 20, "ovd::TGelvoSchematicForm", 401, 8001, "305,199 38x17", "none", "56,206 35x17",
         {59, 98, 198, 259}, "Urgent|Non-Urgent", false},
        {Dumar, 20, "ovd::TGelvoSchematicForm", 401, 8001, "305,199 38x17", "none", "56,206 35x17",
         {59, 98, 198, 259}, "Urgent|Non-Urgent", false},
        // The Hesta knows its critical lamp only once registered.
        {Hesta, 137, "ovd::THestaSchematicForm", 409, 10008001, "305,189 38x17", "305,208 38x17", "56,206 35x17",
         {59, 98, 198, 259}, "Urgent|Non-Urgent", true},
        {Kemba, 65, "ovd::TKembaSchematicForm", 409, 10008001, "305,189 38x17", "305,208 38x17", "none",
         {18, 55, 128, 161, 238, 270}, "Critical|Major|Minor", true},
        {Jarol, 14, "ovd::TJarolSchematicForm", 409, 10008001, "305,189 38x17", "305,208 38x17", "56,206 35x17",
         {18, 55, 128, 161, 238, 270}, "Critical|Major|Minor", false},
    };
    // The main window's dictionary gives pages their help.
    LongTexts = std::make_unique<TUserMainForm>();
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        TRyndoSchematic& s = Open(MakeNode(c.Model, c.Version));
        EXPECT_STREQ(Page->metaObject()->className(), c.PageClass);
        EXPECT_EQ(Geometry(s.SchematicPanel), QStringLiteral("0,0 409x%1").arg(c.Height));
        EXPECT_EQ(Page->ScrollPanel->size(), s.SchematicPanel->size());
        // The panel is never shown in this test, so isVisible would be false throughout.
        // isVisibleTo asks instead whether the widget would appear if the page did.
        EXPECT_TRUE(Page->ScrollPanel->isVisibleTo(Page));
        EXPECT_EQ(HelpContextOf(Page), c.HelpContext);

        EXPECT_EQ(Geometry(s.ACDistributionImage), "25,78 48x48");
        EXPECT_EQ(Geometry(s.RectImage), "150,78 48x48");
        // The pointing hand marks the image as clickable; the navigation test clicks it to reach
        // the rectifiers.
        EXPECT_EQ(s.RectImage->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(Geometry(s.DCDistributionImage), "348,78 48x48");
        EXPECT_EQ(Geometry(s.BattCurPaintBox), "265,119 15x14");
        EXPECT_TRUE(s.BattCurPaintBox->isHidden());
        const std::pair<QLabel*, const char*> values[] = {
            {s.ACVoltsIn, "89,51 38x17"},        {s.BusVoltage, "253,51 38x17"},   {s.RectifierCurrent, "213,93 38x17"},
            {s.LoadCurrent, "294,93 38x17"},     {s.SystemPower, "155,151 38x17"}, {s.BatteryCurrent, "253,151 38x17"},
            {s.BatteryTemperature, c.BatteryTemperature}, {s.AhDischarged, c.AhDischarged}, {s.AuxTempValue, c.AuxTemp},
        };
        // A field the page lacks has a null pointer: it is compared as "none" and its text is
        // skipped.
        for (const auto& [field, geometry] : values) {
            EXPECT_EQ(Geometry(field), QLatin1String(geometry));
            if (field) {
                EXPECT_EQ(field->text(), "?") << field->objectName().toStdString();
            }
        }
        EXPECT_EQ(s.ACVoltsIn->toolTip(), "Mean AC Voltage");
        EXPECT_EQ(s.SystemPower->toolTip(), "System Power (% of maximum)");
        // The stored "dC" reads as the degree sign on every temperature.
        EXPECT_EQ(s.BatteryTemperatureUnit->text(), TemperatureUnitText());
        if (s.AuxTempUnit) {
            EXPECT_EQ(s.AuxTempUnit->text(), TemperatureUnitText());
        }

        EXPECT_EQ(Geometry(s.ButtonPanel), "54,284 311x30");
        EXPECT_EQ(s.GoToControlSummary->text(), "Control Functions");
        EXPECT_EQ(Geometry(s.AlarmPanel), "54,318 311x63");
        std::vector<int> lamps;
        QStringList captions;
        for (const TRyndoLamp* lamp : {&s.CriticalLamp, &s.UrgentLamp, &s.NonUrgentLamp}) {
            // A critical lamp can be absent, as on the Gelvo, or present but hidden, as on an
            // unregistered Hesta. Both are passed over, so the table has four edges for two lamps
            // and six for three.
            if (!lamp->Lamp || lamp->Lamp->isHidden())
                continue;
            lamps.insert(lamps.end(), {lamp->LabelLeft, lamp->Lamp->x()});
            // QRect's right() is the last pixel inside, so adding 1 gives the edge and adding 4
            // the gap to the lamp. For a lamp at 98, a label that was moved must end at pixel 93.
            EXPECT_TRUE(lamp->Label->x() == lamp->LabelLeft
                        || lamp->Label->geometry().right() + 1 + 4 == lamp->Lamp->x())
                << lamp->Label->text().toStdString();
            captions << lamp->Label->text();
            EXPECT_EQ(lamp->Lamp->size(), QSize(20, 9));
            EXPECT_EQ(s.LampColour(*lamp), ColorFromBgr(kRyndoLampOffColour));
        }
        EXPECT_EQ(lamps, c.Lamps);
        EXPECT_EQ(captions.join('|'), QLatin1String(c.Captions));
        EXPECT_EQ(s.OpenWebViewLabel != nullptr, c.WebView);
        if (s.OpenWebViewLabel) {
            EXPECT_EQ(s.OpenWebViewLabel->pos(), QPoint(269, 386));
        }
        // Two ticks make one full flash, so a lamp repeats once a second. With no alarm raised the
        // timer has to be idle.
        EXPECT_EQ(s.AlarmFlashTimer.interval(), 500);
        EXPECT_FALSE(s.AlarmFlashTimer.isActive());
    }
}

// The objects are filled with values before the device is registered, and the fields must still
// read "?". That shows it is registration that reveals them, and not the mere presence of a value.
TEST_F(RyndoSchematicTest, EachModelShowsItsObjectsOnceRegisteredAndQuestionMarksBefore)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        // The fields' objects: AC volts, bus volts, rectifier and load current, power, battery
        // current and temperature, ampere-hours, aux temperature; "" for none.
        std::vector<const char*> Objects;
        // Kept apart from the last entry of Objects, since a field can be written while it stays
        // hidden.
        bool AuxShown;
    };
    // The Kemba appears twice because its ampere-hours come from a different object by version: a
    // control-process object at 21 and a dynamics object at 65.
    const TCase cases[] = {
        {Gelvo, 20, {"rana-AC-Voltage", "rana-Bus-Voltage", "rana-Rectifier-Current", "rana-Load-Current",
                     "rana-Percentage-Max-Power", "rana-Battery-Current", "rana-Battery-Temperature", "", ""}, false},
        {Dumar, 20, {"rana-AC-Voltage", "rana-Bus-Voltage", "rana-Rectifier-Current", "rana-Load-Current",
                     "rana-Percentage-Max-Power", "rana-Battery-Current", "rana-Battery-Temperature", "",
                     "rana-Auxiliary-Temperature"}, true},
        // A Hesta writes its aux temperature while hiding it; only the Eskel shows it.
        {Hesta, 137, {"rDynamics-AC-Voltage", "rDynamics-Bus-Voltage", "rDynamics-Rectifier-Current",
                      "rDynamics-Load-Current", "rDynamics-System-Power", "rDynamics-Battery-Current",
                      "rDynamics-Battery-Temperature", "rDynamics-Ampere-Hours-Discharged",
                      "rDynamics-Auxiliary-Temperature"}, false},
        {Eskel, 68, {"rDynamics-AC-Voltage", "rDynamics-Bus-Voltage", "rDynamics-Rectifier-Current",
                     "rDynamics-Load-Current", "rDynamics-System-Power", "rDynamics-Battery-Current",
                     "rDynamics-Battery-Temperature", "rDynamics-Ampere-Hours-Discharged",
                     "rDynamics-Auxiliary-Temperature"}, true},
        {Kemba, 21, {"rSystemAnalogs-AC-Voltage", "rSystemAnalogs-Bus-Voltage", "rSystemAnalogs-Rectifier-Current",
                     "rSystemAnalogs-Load-Current", "rSystemAnalogs-System-Power", "rSystemAnalogs-Battery-Current",
                     "rSystemAnalogs-Battery-Temperature", "rControlProcesses-Fast-Charge-Ah-Discharged", ""}, false},
        {Kemba, 65, {"rSystemAnalogs-AC-Voltage", "rSystemAnalogs-Bus-Voltage", "rSystemAnalogs-Rectifier-Current",
                     "rSystemAnalogs-Load-Current", "rSystemAnalogs-System-Power", "rSystemAnalogs-Battery-Current",
                     "rSystemAnalogs-Battery-Temperature", "rDynamics-Ampere-Hours-Discharged", ""}, false},
        {Jarol, 14, {"rSystemAnalogs-AC-Voltage", "rSystemAnalogs-Bus-Voltage", "rSystemAnalogs-Rectifier-Current",
                     "rSystemAnalogs-Load-Current", "rSystemAnalogs-System-Power-Percentage",
                     "rSystemAnalogs-Battery-Current", "rSystemAnalogs-Battery-Temperature",
                     "rControlProcess-Amp-Hours-Discharged", "rSystemAnalogs-Auxiliary-Temperature"}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString() + " " + std::to_string(c.Version));
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        TRyndoSchematic& s = Open(node);
        // The order has to match that of Objects in the table, since the two are paired by index.
        QLabel* const fields[] = {s.ACVoltsIn, s.BusVoltage, s.RectifierCurrent, s.LoadCurrent, s.SystemPower,
                                  s.BatteryCurrent, s.BatteryTemperature, s.AhDischarged, s.AuxTempValue};
        FillValues(rps);
        Changed(rps);
        for (QLabel* field : fields) {
            if (field) {
                EXPECT_EQ(field->text(), "?") << field->objectName().toStdString();
            }
        }
        EXPECT_EQ(s.AuxTempValue && s.AuxTempValue->isVisibleTo(Page), c.AuxShown);

        rps.Registered = true;
        Changed(rps);
        for (std::size_t i = 0; i < c.Objects.size(); ++i) {
            const QString name = QLatin1String(c.Objects[i]);
            if (name.isEmpty()) {
                // Without an object there are two good outcomes: the page has no such label, or
                // the label keeps its "?" even after registration.
                EXPECT_TRUE(!fields[i] || fields[i]->text() == "?") << i;
                continue;
            }
            ASSERT_TRUE(fields[i]) << name.toStdString();
            const TMibObject* obj = ObjectNamed(rps, name);
            ASSERT_TRUE(obj) << name.toStdString();
            // The expected text is taken from the object itself, so its own formatting applies and
            // the table need only name the object.
            EXPECT_EQ(fields[i]->text(), obj->GetValueAsString()) << name.toStdString();
            // Needed beside the comparison above: if the object's own text were "?", the two would
            // agree although no value was shown.
            EXPECT_NE(fields[i]->text(), "?") << name.toStdString();
        }
        EXPECT_EQ(s.AuxTempValue && s.AuxTempValue->isVisibleTo(Page), c.AuxShown);
        EXPECT_EQ(s.AuxTempImage && s.AuxTempImage->isVisibleTo(Page), c.AuxShown);
        EXPECT_EQ(s.AuxTempUnit && s.AuxTempUnit->isVisibleTo(Page), c.AuxShown);
        // The device remains in the list until TearDown, so it is set back to unregistered before
        // the next case.
        rps.Registered = false;
    }
}

// Starts at version 68, without a critical lamp, and rebinds the same device while the page stays
// open, so the lamps have to be rearranged in place.
TEST_F(RyndoSchematicTest, AHestaLaysItsLampsOutAgainWhenItsInterfaceChanges)
{
    TRyndoRootNode& node = MakeNode(Hesta, 68);
    TRps& rps = *node.Rps;
    TRyndoSchematic& s = Open(node);
    // Not registered: the start's layout stays, whatever the interface.
    Bind(dynamic_cast<TMiniRps&>(rps), Hesta, 137);
    Changed(rps);
    EXPECT_TRUE(s.CriticalLamp.Lamp->isHidden());

    struct TStep {
        int Version;
        bool Critical;
        const char* Urgent;
        const char* NonUrgent;
        std::vector<int> Lefts;
    };
    // Version 111 has the critical lamp with the old captions and 137 has it with the new ones, so
    // the lamp and the captions are checked apart. The return to 68 proves that the three-lamp
    // layout can be undone. Lefts holds pairs of label and lamp, as in 18 and 55 for the critical
    // one.
    const TStep steps[] = {
        {68, false, "Urgent", "Non-Urgent", {59, 98, 198, 259}},
        {137, true, "Major", "Minor", {18, 55, 122, 161, 209, 270}},
        {111, true, "Urgent", "Non-Urgent", {18, 55, 122, 161, 209, 270}},
        {68, false, "Urgent", "Non-Urgent", {59, 98, 198, 259}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Version);
        // A reload binds the new interface, then the device registers again.
        Bind(dynamic_cast<TMiniRps&>(rps), Hesta, step.Version);
        rps.Registered = true;
        Changed(rps);
        EXPECT_EQ(s.CriticalLamp.Lamp->isVisibleTo(Page), step.Critical);
        EXPECT_EQ(s.CriticalLamp.Label->isVisibleTo(Page), step.Critical);
        EXPECT_EQ(s.UrgentLamp.Label->text(), QLatin1String(step.Urgent));
        EXPECT_EQ(s.NonUrgentLamp.Label->text(), QLatin1String(step.NonUrgent));
        std::vector<int> lefts;
        for (const TRyndoLamp* lamp : {&s.CriticalLamp, &s.UrgentLamp, &s.NonUrgentLamp})
            if (lamp->Lamp->isVisibleTo(Page))
                lefts.insert(lefts.end(), {lamp->LabelLeft, lamp->Lamp->x()});
        EXPECT_EQ(lefts, step.Lefts);
    }
    rps.Registered = false;
}

// Walks one Kemba through raising, flashing and acknowledging, then repeats the flash on a Gelvo.
// Ticks are made by calling the timer's handler, so the test neither waits nor depends on timing.
TEST_F(RyndoSchematicTest, LampsShowTheirColoursAndFlashOnlyWhileUnacknowledged)
{
    const QColor grey = ColorFromBgr(kRyndoLampOffColour);
    const QColor magenta = ColorFromBgr(kRyndoCriticalColour);
    const QColor red = ColorFromBgr(kRyndoUrgentColour);
    const QColor yellow = ColorFromBgr(kRyndoNonUrgentColour);
    // Pins the constants to plain RGB values. The checks below compare lamps with these same
    // constants and would not notice a wrong one.
    EXPECT_EQ(magenta, QColor(255, 0, 255));
    EXPECT_EQ(red, QColor(255, 0, 0));
    EXPECT_EQ(yellow, QColor(255, 255, 0));

    // Not registered: the lamps follow the alarm list all the same.
    TRyndoRootNode& node = MakeNode(Kemba, 65);
    TRps& rps = *node.Rps;
    TRyndoSchematic& s = Open(node);
    TSystemAlarm& critical = Raise(rps, 1, asCritical);
    TSystemAlarm& urgent = Raise(rps, 2, asUrgent);
    Acknowledge(urgent);
    Page->UpdateAlarmIndicators();
    EXPECT_TRUE(s.AlarmFlashTimer.isActive());
    // Reads the lamps anew on each call, in the order critical, urgent, non-urgent.
    const auto colours = [&] {
        return std::vector<QColor>{s.LampColour(s.CriticalLamp), s.LampColour(s.UrgentLamp),
                                   s.LampColour(s.NonUrgentLamp)};
    };
    EXPECT_EQ(colours(), (std::vector<QColor>{magenta, red, grey}));
    // The unacknowledged critical lamp flashes; the acknowledged urgent one stays lit.
    s.AlarmFlashTimerTimer();
    EXPECT_EQ(colours(), (std::vector<QColor>{grey, red, grey}));
    // The second tick brings the lamp back to its own colour, so the flash alternates between lit
    // and off.
    s.AlarmFlashTimerTimer();
    EXPECT_EQ(colours(), (std::vector<QColor>{magenta, red, grey}));

    // Acknowledged, nothing flashes any longer.
    Acknowledge(critical);
    Page->UpdateAlarmIndicators();
    EXPECT_FALSE(s.AlarmFlashTimer.isActive());
    EXPECT_EQ(colours(), (std::vector<QColor>{magenta, red, grey}));

    // A non-urgent alarm flashes yellow; the Gelvo's lamps the same without a critical lamp.
    Raise(rps, 3, asNonUrgent);
    Page->UpdateAlarmIndicators();
    // Of the two ticks, the first darkens the new lamp and the second lights it again, while the
    // acknowledged critical and urgent lamps stay lit through both.
    s.AlarmFlashTimerTimer();
    EXPECT_EQ(colours(), (std::vector<QColor>{magenta, red, grey}));
    s.AlarmFlashTimerTimer();
    EXPECT_EQ(colours(), (std::vector<QColor>{magenta, red, yellow}));

    TRyndoRootNode& gelvoNode = MakeNode(Gelvo, 20);
    // This closes the Kemba's page, so from here on only g may be used and not s.
    TRyndoSchematic& g = Open(gelvoNode);
    EXPECT_FALSE(g.CriticalLamp.Lamp);
    // A major alarm lights the urgent lamp: red at first, grey after one tick, with the non-urgent
    // lamp off throughout.
    Raise(*gelvoNode.Rps, 4, asMajor);
    Page->UpdateAlarmIndicators();
    EXPECT_TRUE(g.AlarmFlashTimer.isActive());
    EXPECT_EQ(g.LampColour(g.UrgentLamp), red);
    g.AlarmFlashTimerTimer();
    EXPECT_EQ(g.LampColour(g.UrgentLamp), grey);
    EXPECT_EQ(g.LampColour(g.NonUrgentLamp), grey);
}

// Goes from the rule to the drawing to the page: first BatteryCurrentDirection alone, then the
// rows of the triangle, then the box as a registered device drives it.
TEST_F(RyndoSchematicTest, TheTriangleShowsTheBatteryCurrentsDirectionAboveHalfALastDecimal)
{
    TTestItem item(Primitive(TSysType::stReal, 4), QStringLiteral("r-Battery-Current"));
    item.WithDecimals(1);
    std::unique_ptr<TMibObject> current = item.Object();
    // An object that has never been given a value has no direction, even when the device counts as
    // registered.
    EXPECT_EQ(BatteryCurrentDirection(current.get(), true), std::nullopt) << "not yet polled";
    struct TCase {
        float Value;
        bool Registered;
        std::optional<int> Direction;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // With one decimal the last place is 0.1, so the limit is 0.05: 0.04 gives no direction, 0.06
    // gives 1 and -0.06 gives -1. An unregistered device, NaN and infinity give none either,
    // whatever the size of the current.
    const TCase cases[] = {
        {0.04f, true, std::nullopt}, {-0.06f, true, -1}, {0.06f, true, 1},     {-0.04f, true, std::nullopt},
        {0.0f, true, std::nullopt},  {12.5f, true, 1},   {12.5f, false, std::nullopt},
        {nan, true, std::nullopt},   {inf, true, std::nullopt},
    };
    for (const TCase& c : cases) {
        current->SetRealValue(c.Value);
        EXPECT_EQ(BatteryCurrentDirection(current.get(), c.Registered), c.Direction) << c.Value << " " << c.Registered;
    }
    // Without decimals half an ampere is the least current shown.
    TTestItem whole(Primitive(TSysType::stReal, 4), QStringLiteral("r-Battery-Current"));
    std::unique_ptr<TMibObject> amps = whole.Object();
    amps->SetRealValue(-0.4f);
    EXPECT_EQ(BatteryCurrentDirection(amps.get(), true), std::nullopt);
    amps->SetRealValue(-0.6f);
    EXPECT_EQ(BatteryCurrentDirection(amps.get(), true), -1);

    // Rows of the 15 x 14 box: wide at the top pointing down when charging, the reverse when not.
    const auto span = [](const std::vector<QLine>& rows, std::size_t i) {
        return std::pair(rows[i].x1(), rows[i].x2());
    };
    // Row y, from 1 to 13, starts at x = (y * 15 / 14) / 2 in whole-number division and ends at 15
    // - x. Row 7 thus runs from 3 to 12, and the rows narrow downwards to a tip three wide.
    const std::vector<QLine> down = BatteryTriangleRows(15, 14, 1);
    // The same rule with 14 - y in place of y, which turns the triangle upside down: the first row
    // is the narrowest and the last spans the whole box.
    const std::vector<QLine> up = BatteryTriangleRows(15, 14, -1);
    // Asserted rather than expected, because the lines below index into the rows and read the
    // first and last, which needs them to exist.
    ASSERT_EQ(down.size(), 13u);
    ASSERT_EQ(up.size(), 13u);
    EXPECT_EQ(down.front().y1(), 1);
    EXPECT_EQ(down.back().y1(), 13);
    EXPECT_EQ(span(down, 0), std::pair(0, 15));   // y 1: (1*15/14)/2 = 0
    EXPECT_EQ(span(down, 6), std::pair(3, 12));   // y 7: (105/14)/2 = 3
    EXPECT_EQ(span(down, 12), std::pair(6, 9));   // y 13: (195/14)/2 = 6
    EXPECT_EQ(span(up, 0), std::pair(6, 9));      // y 1: (13*15/14)/2 = 6
    EXPECT_EQ(span(up, 12), std::pair(0, 15));    // y 13: (15/14)/2 = 0

    // On the page: hidden until registered, then shown pointing the current's way.
    TRyndoRootNode& node = MakeNode(Hesta, 137);
    TRps& rps = *node.Rps;
    TRyndoSchematic& s = Open(node);
    TMibObject* battery = ObjectNamed(rps, QStringLiteral("rDynamics-Battery-Current"));
    ASSERT_TRUE(battery);
    battery->SetIntegerValue(-5);
    Changed(rps);
    // The current is already -5 here, so it is the missing registration that keeps the triangle
    // hidden.
    EXPECT_TRUE(s.BattCurPaintBox->isHidden());
    rps.Registered = true;
    Changed(rps);
    EXPECT_FALSE(s.BattCurPaintBox->isHidden());
    EXPECT_EQ(s.BattCurPaintBox->Direction(), -1);
    battery->SetIntegerValue(7);
    Changed(rps);
    EXPECT_EQ(s.BattCurPaintBox->Direction(), 1);
    // Zero hides the box again, so a direction shown earlier does not linger once the current
    // stops.
    battery->SetIntegerValue(0);
    Changed(rps);
    EXPECT_TRUE(s.BattCurPaintBox->isHidden());
    rps.Registered = false;
}

TEST_F(RyndoSchematicTest, NavigationFindsThePagesAsStoredAndTheWebViewOpensOnlyItsHost)
{
    // Under a dictionary the Kemba stores "Rectifiers" translated: the image still finds it.
    TBracketTexts brackets;
    // Set before the nodes are made, because a stored caption is fixed at that moment. The
    // brackets then show which model keeps a translated name in its tree.
    SetMainWindowDictionary(&brackets);
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* Rectifiers;
    };
    const TCase cases[] = {{Gelvo, 20, "Rectifiers"}, {Hesta, 137, "Rectifiers"}, {Kemba, 65, "[Rectifiers]"},
                           {Jarol, 14, "Rectifiers"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        TRyndoSchematic& s = Open(MakeNode(c.Model, c.Version));
        // One browser serves all the cases, so destinations from the model before have to be
        // dropped.
        Browser.Log.clear();
        QTest::mouseClick(s.GoToControlSummary, Qt::LeftButton);
        QTest::mouseClick(s.RectImage, Qt::LeftButton);
        // Destinations come in the order of the clicks. The button reads "Control Functions", yet
        // the node it leads to is stored as "Control Processes".
        EXPECT_EQ(Browser.Log, (QStringList{"goto Control Processes", "goto " + QLatin1String(c.Rectifiers)}));
    }
    // Unset while brackets still exists, and so that the pages opened below use plain texts again.
    SetMainWindowDictionary(nullptr);

    // The web view: only over Ethernet with an address; the host alone, cut at its first blank.
    struct TLink {
        TMonitorType Model;
        int Version;
        TLinkType Link;
        const char* Host;
        bool Shown;
        const char* Url;
    };
    const TLink links[] = {
        {Hesta, 137, ltEthernet, "  10.1.2.3 proxy:8080 ", true, "http://10.1.2.3"},
        {Kemba, 65, ltEthernet, "plant.example", true, "http://plant.example"},
        {Hesta, 137, ltEthernet, "", false, nullptr},
        {Kemba, 65, ltEthernet, "   ", false, nullptr},
        {Kemba, 65, ltDirect, "10.1.2.3", false, nullptr},
    };
    for (const TLink& l : links) {
        SCOPED_TRACE(std::string(l.Host) + " " + std::to_string(l.Link));
        TRyndoRootNode& node = MakeNode(l.Model, l.Version);
        // The link settings go in before the page opens, because it decides on the label as it is
        // made. A later change needs PropertiesChanged, as the end of this test shows.
        node.Rps->CommsSettings->LinkType = l.Link;
        node.Rps->CommsSettings->IpHost = QLatin1String(l.Host);
        TRyndoSchematic& s = Open(node);
        EXPECT_EQ(s.OpenWebViewLabel->isVisibleTo(Page), l.Shown);
        Opened.clear();
        // The click is sent even when the label is hidden, and then nothing may be opened.
        QTest::mouseClick(s.OpenWebViewLabel, Qt::LeftButton);
        EXPECT_EQ(Opened, l.Url ? QStringList{QLatin1String(l.Url)} : QStringList{});
    }

    // A properties change shows or hides the link again.
    TRyndoRootNode& node = MakeNode(Hesta, 137);
    TRyndoSchematic& s = Open(node);
    // A new device's own settings do not offer the web view, so the change made below is what
    // brings the label up.
    EXPECT_FALSE(s.OpenWebViewLabel->isVisibleTo(Page));
    node.Rps->CommsSettings->LinkType = ltEthernet;
    node.Rps->CommsSettings->IpHost = QStringLiteral("10.9.9.9");
    Page->PropertiesChanged();
    EXPECT_TRUE(s.OpenWebViewLabel->isVisibleTo(Page));
}

// Writes two records into one buffer, the page's own state and a handmade one set to true, and
// reads both back, which checks the stored form as well as the round trip.
TEST_F(RyndoSchematicTest, GelvoAndHestaPagesSaveAStateOfOneBoolean)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* ClassName;
    };
    // The Eskel uses the Hesta's page and so its state class. A null name means that the page has
    // no state to save.
    const TCase cases[] = {{Gelvo, 20, "TGelvoSchematicFormState"}, {Eskel, 68, "THestaSchematicFormState"},
                           {Kemba, 65, nullptr}, {Jarol, 14, nullptr}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        Open(MakeNode(c.Model, c.Version));
        const std::unique_ptr<TRpsFormState> state = Page->CreateFormState();
        if (!c.ClassName) {
            EXPECT_FALSE(state);
            continue;
        }
        ASSERT_TRUE(state);
        EXPECT_EQ(state->ClassName(), QLatin1String(c.ClassName));
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        {
            // The inner block ends the writer's life before the buffer is rewound for reading.
            TWriter writer(buffer);
            state->SaveToWriter(writer);
            // A state read back with the Boolean set keeps it, and so does its copy.
            writer.WriteIdent(QLatin1String(c.ClassName));
            writer.WriteBoolean(true);
        }
        buffer.seek(0);
        TReader reader(buffer);
        // The class name is read as an argument, so it is consumed before the function goes on to
        // the state's contents. The two reads must stay in the order of writing, the page's own
        // record first.
        const std::unique_ptr<TRpsFormState> saved = CreateRpsFormState(reader, reader.ReadIdent());
        const std::unique_ptr<TRpsFormState> set = CreateRpsFormState(reader, reader.ReadIdent());
        ASSERT_TRUE(saved && set);
        // Nothing may be left over: each record is exactly a class name and one Boolean, as the
        // handmade record has it.
        EXPECT_TRUE(buffer.atEnd());
        // Gives no value for a state of some other class, so a wrongly made state fails the
        // comparison with false as well as with true.
        const auto value = [](const TRpsFormState& s) {
            if (auto* gelvo = dynamic_cast<const TGelvoSchematicFormState*>(&s))
                return std::optional<bool>(gelvo->Value);
            if (auto* hesta = dynamic_cast<const THestaSchematicFormState*>(&s))
                return std::optional<bool>(hesta->Value);
            return std::optional<bool>();
        };
        EXPECT_EQ(value(*saved), false);
        EXPECT_EQ(value(*set), true);
        // The copy is checked with the Boolean set, because a copy that lost it would fall back to
        // false, the value a new state has.
        EXPECT_EQ(value(*set->Clone()), true);
        EXPECT_EQ(set->Clone()->ClassName(), QLatin1String(c.ClassName));
        // Applying it changes nothing the page shows.
        Page->ApplyFormState(*set);
    }
}

// The currents on the DC bus: their units stand clear of their boxes, the wire hidden from each box
// to the next part of the drawing rather than showing as a stub glued to the box or the unit.
TEST_F(RyndoSchematicTest, TheBusCurrentsUnitsStandClearOfTheirBoxes)
{
    TRyndoRootNode& node = MakeNode(Hesta, 21);
    TRyndoSchematic& s = Open(node);
    node.Rps->Registered = true;
    Changed(*node.Rps);
    // Unlike most tests here this one looks at pixels, so the page is sized and shown and pending
    // events are handled before the picture is taken.
    Page->resize(s.SchematicPanel->size());
    Page->show();
    QCoreApplication::processEvents();
    const QImage drawn = s.SchematicPanel->grab().toImage();
    // The number has blue in its high byte, so 0xFF0000 is pure blue and not red.
    const QColor wire = ColorFromBgr(0xFF0000);
    // Along the middle of the bus, from each box's right edge to the next part.
    const int y = 102;
    // The second figure is where the next part begins, 348 being the left edge of the DC
    // distribution image. The load current's box starts at 294 and is 38 wide, so its scan runs
    // from 332 to 347.
    const std::pair<QLabel*, int> values[] = {{s.RectifierCurrent, 270}, {s.LoadCurrent, 348}};
    for (const auto& [value, next] : values) {
        SCOPED_TRACE(value->objectName().toStdString());
        QList<int> wireAt;
        // The positions are collected rather than counted, so a failure tells where the wire
        // shows.
        for (int x = value->geometry().right() + 1; x < next; ++x)
            if (drawn.pixelColor(x, y) == wire)
                wireAt << x;
        EXPECT_EQ(wireAt, QList<int>{});
    }
    // The picture is an extra for the eye, at twice the size; the checks above do not depend on
    // it.
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty())
        s.SchematicPanel->grab().scaled(s.SchematicPanel->size() * 2).save(out + QStringLiteral("/RyndoSchematic-BusUnits.png"));
}

// Opens each page twice: once in its own language to gather the texts, and once under a dictionary
// made from them in which each is longer.
TEST_F(RyndoSchematicTest, LongerTextsAreShownWholeWithoutOverlapping)
{
    // Every text of each page, lengthened, for the language the main window speaks.
    const TMonitorType models[] = {Gelvo, Hesta, Kemba, Jarol};
    // Paired with the models by index.
    const int versions[] = {20, 137, 65, 14};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(MonitorTypeName(models[i]).toStdString());
        // Unset before the main window that owns it is freed. It also makes the first opening show
        // native texts, which are the keys of the next dictionary.
        SetMainWindowDictionary(nullptr);
        LongTexts.reset();
        TRyndoRootNode& node = MakeNode(models[i], versions[i]);
        // With an Ethernet link and an address the web view label is shown where the page has one,
        // so its text is gathered and checked too.
        node.Rps->CommsSettings->LinkType = ltEthernet;
        node.Rps->CommsSettings->IpHost = QStringLiteral("10.1.2.3");
        QStringList natives = ShownTexts(*Open(node).SchematicPanel);
        // Added by hand because the page is not registered yet and may show other lamp captions. A
        // Hesta 137 starts with "Urgent" and turns to "Major" only once registered.
        natives << "Major" << "Minor" << "Urgent" << "Non-Urgent";
        for (QWidget* w : Page->findChildren<QWidget*>())
            natives << w->toolTip();
        SetMainWindowDictionary(nullptr);
        LongTexts = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
        // The texts the page sets itself as well, as under the real main window.
        SetMainWindowDictionary(LongTexts->OwnDictionary());
        TRyndoSchematic& s = Open(node);
        // The device is registered just long enough for one repaint to settle the lamps and
        // captions for its interface. The flag is then cleared without another repaint, so that
        // arrangement stays.
        node.Rps->Registered = true;
        Changed(*node.Rps);
        node.Rps->Registered = false;
        Page->resize(s.SchematicPanel->size());
        Page->show();
        SettleLayouts();
        // Shows that the longer texts really arrived. Without this the checks for clipping and
        // overlap could pass on the short ones.
        EXPECT_TRUE(s.GoToControlSummary->text().endsWith(kLongerText));
        EXPECT_TRUE(s.ACVoltsIn->toolTip().endsWith(kLongerText));
        EXPECT_EQ(ClippedTexts(*s.SchematicPanel), QStringList{});
        // Each lamp right of its label, each label right of the lamp before, all inside the panel.
        int right = 0;
        // The variable right carries the last lamp's right edge from one turn to the next. The
        // page is shown here, so isVisible can be used directly, and lamps the model lacks or
        // hides are skipped.
        for (const TRyndoLamp* lamp : {&s.CriticalLamp, &s.UrgentLamp, &s.NonUrgentLamp}) {
            if (!lamp->Lamp || !lamp->Lamp->isVisible())
                continue;
            EXPECT_TRUE(lamp->Label->text().endsWith(kLongerText));
            EXPECT_GE(lamp->Label->x(), right);
            EXPECT_GT(lamp->Lamp->x(), lamp->Label->geometry().right());
            right = lamp->Lamp->geometry().right();
        }
        EXPECT_LE(right, s.AlarmPanel->width());
        // The scroll panel has to keep to the schematic's size with the longer texts too, or part
        // of the drawing could not be reached.
        EXPECT_EQ(Page->ScrollPanel->size(), s.SchematicPanel->size());
        EXPECT_LE(s.AlarmPanel->geometry().right(), s.SchematicPanel->width());
        EXPECT_LE(s.ButtonPanel->geometry().right(), s.SchematicPanel->width());
        if (s.OpenWebViewLabel) {
            EXPECT_LE(s.OpenWebViewLabel->geometry().right(), s.SchematicPanel->width());
        }
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            Page->grab().save(out + QStringLiteral("/RyndoSchematic-LongTexts-%1.png").arg(MonitorTypeName(models[i])));
    }
}

// The four schematics not registered and registered, with lamps lit and dark, both triangle
// directions and the aux temperature.
TEST_F(RyndoSchematicTest, Render)
{
    // Without the folder the test is skipped rather than passed, as it only makes pictures and
    // checks nothing.
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (out.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    struct TCase {
        TMonitorType Model;
        int Version;
        int BatteryCurrent;
    };
    // The Dumar stands for the Gelvo's page because it shows the aux temperature, which the Gelvo
    // hides. Currents of both signs give both directions of the triangle.
    const TCase cases[] = {{Dumar, 20, 12}, {Hesta, 137, -8}, {Eskel, 68, 3}, {Kemba, 65, -20}, {Jarol, 14, 5}};
    for (const TCase& c : cases) {
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        node.Rps->CommsSettings->LinkType = ltEthernet;
        node.Rps->CommsSettings->IpHost = QStringLiteral("10.1.2.3");
        TRyndoSchematic& s = Open(node);
        Page->resize(s.SchematicPanel->size());
        // Taken before any value, alarm or registration, so it shows the question marks and dark
        // lamps.
        Page->grab().save(out + QStringLiteral("/RyndoSchematic-%1-Unregistered.png").arg(MonitorTypeName(c.Model)));
        FillValues(rps);
        // FillValues gives positive numbers only, so the battery current is set again with the
        // sign wanted. The names belong to different models, and those the device does not have
        // are passed over.
        for (const char* name : {"rana-Battery-Current", "rDynamics-Battery-Current", "rSystemAnalogs-Battery-Current"})
            if (TMibObject* obj = ObjectNamed(rps, QLatin1String(name)))
                obj->SetIntegerValue(c.BatteryCurrent);
        Raise(rps, 1, asCritical);
        // The major alarm alone is acknowledged, so its lamp stays lit in the dark picture while
        // the lamps of unacknowledged alarms go out.
        Acknowledge(Raise(rps, 2, asMajor));
        Raise(rps, 3, asMinor);
        rps.Registered = true;
        Changed(rps);
        Page->UpdateAlarmIndicators();
        Page->grab().save(out + QStringLiteral("/RyndoSchematic-%1-Lit.png").arg(MonitorTypeName(c.Model)));
        // One tick by hand moves the flash to its dark half, so the second picture needs no
        // waiting.
        s.AlarmFlashTimerTimer();
        Page->grab().save(out + QStringLiteral("/RyndoSchematic-%1-Dark.png").arg(MonitorTypeName(c.Model)));
        rps.Registered = false;
    }
}

}  // namespace
}  // namespace ovd::test
