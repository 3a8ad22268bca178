// The identity, battery and control summary pages of the Gelvo, Hesta, Kemba and Jarol over
// devices of the program's own classes bound to the project's interface files: the values by
// model and "?" before registration, the battery's time-remaining estimate, the Kemba's battery
// state reset, the summary's LEDs, float-voltage edit and navigation, and the pages in a language
// with longer texts. With OVD_RENDER_DIR set the pages are also saved there as pictures.

#include "app/model/NodeTreeFixture.h"
#include "app/pages/UserMainForm.h"
#include "app/pages/PageRender.h"
#include "devices/ryndo/RyndoWorld.h"
#include "../../../i18n/forms/LongTexts.h"
#include "../../../i18n/forms/ModalSafety.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "alarms/AlarmNotifier.h"
#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "core/TemperatureScale.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/common/RyndoMeasurements.h"
#include "devices/ryndo/common/RyndoSystem.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/pages/RyndoBatteryFrm.h"
#include "devices/ryndo/pages/RyndoControlSummaryFrm.h"
#include "devices/ryndo/pages/RyndoIdentityFrm.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "devices/ryndo/pages/RyndoPageParts.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageFrm.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Drives the pages without polling a device: a test makes a device and its node, opens one page in
// a panel, writes object values by hand, notifies the device and reads the page's widgets back.
// Registered is switched between notifications, so the same page is seen with and without a
// registration. Tables name widgets and objects by text, which lets one loop serve models whose
// interfaces differ. The fixture holds the window, nodes, panel and sent commands, and takes them
// apart in a fixed order. The two estimate tests need none of this and call their functions
// directly.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Remaining charge divided by the size of the current gives hours, which a correction of 1 to 99 %
// then shortens. The current's sign plays no part here; whether the battery is discharging is
// decided before this function is asked.
TEST(RyndoBatteryEstimate, HoursAndMinutesLeftOrNothing)
{
    struct TCase {
        int Capacity;
        double Discharged;
        double Current;
        int Correction;
        const char* Expected;  // nullptr: no estimate
    };
    // The row with 99 % leaves 1 % of 2 hours, which is 72 seconds, so "00:01". 1 Ah at 7 A is
    // about 514 seconds, 8 minutes and 34 seconds, so "00:08". A zero current gives no estimate
    // even when the battery is already empty, so that check outranks the "00:00" of an exhausted
    // capacity.
    const TCase cases[] = {
        // 80 Ah at 40 A is 2 hours, less 20 %.
        {100, 20.0, -40.0, 20, "01:36"},
        {100, 20.0, 40.0, 20, "01:36"},
        // Outside 1..99 % the estimate is left as it is.
        {100, 20.0, -40.0, 0, "02:00"},
        {100, 20.0, -40.0, 100, "02:00"},
        {100, 20.0, -40.0, 150, "02:00"},
        {100, 20.0, -40.0, -5, "02:00"},
        {100, 20.0, -40.0, 99, "00:01"},
        // Discharged to or past the capacity: nothing is left, whatever the current's sign.
        {10, 30.0, -40.0, 0, "00:00"},
        {10, 30.0, 40.0, 20, "00:00"},
        {100, 100.0, -40.0, 20, "00:00"},
        // Seconds are cut off, not rounded.
        {1, 0.0, -7.0, 0, "00:08"},
        {100, 20.0, 0.0, 20, nullptr},
        {100, 100.0, 0.0, 20, nullptr},
        {100, 20.0, kNaN, 20, nullptr},
        {100, 20.0, -kInf, 20, nullptr},
        {100, kNaN, -40.0, 20, nullptr},
        // Beyond what the clock format counts.
        {2000000000, 0.0, -1e-9, 0, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Capacity << " " << c.Discharged << " " << c.Current << " " << c.Correction);
        const std::optional<QString> text = BatteryTimeRemaining(c.Capacity, c.Discharged, c.Current, c.Correction);
        if (c.Expected) {
            // Fatal, because the next line dereferences the optional.
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, QLatin1String(c.Expected));
        } else {
            // The message dereferences the optional only when the check fails, and then it does
            // hold a text.
            EXPECT_FALSE(text.has_value()) << text->toStdString();
        }
    }
}

// A negative current means discharge, and it counts from the threshold on, inclusive. The
// threshold is 3 % of 5 % of the shunt rating but at least 5 A: a 1000 A shunt would give 1.5 A,
// so 5 A applies and -4 A is not enough. A rating of 0 falls back to the same 5 A.
TEST(RyndoBatteryEstimate, HestaEstimatesOnlyWhileDischargingAboveItsThreshold)
{
    struct TCase {
        double Current;
        int ShuntRating;
        bool Discharging;
    };
    // The pairs sit on either side of each threshold: -4.99 and -5.0 around the minimum, -14.9 and
    // -15.0 around the computed one. An infinite negative current is refused although it is below
    // every threshold.
    const TCase cases[] = {
        {-40.0, 1000, true}, {-4.0, 1000, false}, {-5.0, 1000, true}, {-4.99, 0, false},
        // 3 % of 5 % of 10000 A is 15 A.
        {-14.9, 10000, false}, {-15.0, 10000, true}, {40.0, 1000, false}, {0.0, 0, false},
        {kNaN, 1000, false}, {-kInf, 1000, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HestaBatteryDischarging(c.Current, c.ShuntRating), c.Discharging) << c.Current << " " << c.ShuntRating;
}

// Records the path of every node a page goes to.
class TPathRecorder : public ISystemFormBrowser {
public:
    // The page asks its browser for the edit mode, so a test that changes InEditMode also calls
    // SetEditMode on the page to keep the two in step.
    bool EditMode() const override { return InEditMode; }
    bool CanGoHome() const override { return false; }
    bool CanGoToNext() const override { return false; }
    bool CanGoToPrevious() const override { return false; }
    void GoToHome() override {}
    void GoToNext() override {}
    void GoToPrevious() override {}
    // Adds to the list and moves nowhere. A test clears Paths before a click and compares the
    // whole list, so a second, unwanted navigation fails as well.
    void GoToNode(TNode& node) override { Paths << node.GetPath(); }
    void PrepareAlarmBehaviourMenu(TNode&, const TAlarmBehaviourMenuItems&) override {}
    void SetLayoutModified() override {}
    QStringList Paths;
    bool InEditMode = false;
};

// Tests get a device and node from MakeNode, a page from Open, and then alternate between setting
// values and calling Changed. One panel exists at a time, while nodes pile up until TearDown, so a
// loop over models can keep making new ones.
class RyndoOverviewPagesTest : public RyndoWorldOn<NodeTreeFixture> {
protected:
    void SetUp() override
    {
        RyndoWorldOn::SetUp();
        // The lambda captures this fixture, so the factory must be put back before the fixture
        // goes. It is set before a device is made, and commands the devices send end up in
        // Commands, where a test can count them.
        FPrevious = SetMiniCoordinatorFactory([this](TRps&, const TPollingServices&) {
            return std::make_unique<TKeepingCoordinator>(CoordinatorLog, Commands);
        });
        ResetTemperatureScale();
        RegisterRyndoNodes();
        Main = std::make_unique<TUserMainForm>();
        // Both rights are granted up front so that a disabled control in a test comes from the
        // state under test. A test that replaces Main gets a new user and has to grant again what
        // it needs.
        for (TUserAccessRights right : {ar_ConfigChanges, ar_ControlProcesses})
            Main->User.SetRight(right, true);
        Main->User.SetUserId(QStringLiteral("Operator"));
    }
    void TearDown() override
    {
        // The order follows who was made from whom: the page goes before the node that created it,
        // the nodes before the devices they were created over, and the kept commands before
        // ReleaseDevices.
        Panel.reset();
        Nodes.clear();
        Main.reset();
        // Some tests install the window's own dictionary for translated pages; without this call
        // it would stay installed for the next test.
        SetMainWindowDictionary(nullptr);
        Commands.clear();
        ReleaseDevices();
        // Done once the devices are released, so that the factory capturing this fixture stays in
        // place for as long as they exist.
        SetMiniCoordinatorFactory(FPrevious);
        RyndoWorldOn::TearDown();
    }

    // A listed device of the model bound to that interface, and its node.
    TRyndoRootNode& MakeNode(TMonitorType model, int version)
    {
        // Each call adds another device, even for a model already in the list, so a test never
        // inherits values or a registration from an earlier page's device.
        TRps& rps = GetRpsList().AddNewRps(CreateRpsIdentity(model));
        std::unique_ptr<TRpsRootNode> node =
            TRpsRootNode::Create(*FindDeviceNodeClass(model), QStringLiteral("Plant"), rps, nullptr);
        // Ownership moves to Nodes. The vector holds pointers, so a node reference returned
        // earlier stays valid when later calls make the vector grow.
        Nodes.emplace_back(dynamic_cast<TRyndoRootNode*>(node.release()));
        auto& mini = dynamic_cast<TMiniRps&>(rps);
        // Eskel has no interface of its own here and is bound to the Hesta's of the same version
        // number.
        mini.MibSpec = &GetMibSpecCatalogue().LoadInterface(model == Eskel ? Hesta : model, version, false);
        // No device answers in these tests, so the version a poll would have found is written by
        // hand. The identity page later shows this number as InterfaceVersion.
        mini.Identity->Version = version;
        // Comes after the specification and the version, so that the device is set up again with
        // both in place. Looking for its objects makes sense only from here on.
        mini.Reinitialise();
        return *Nodes.back();
    }
    // The page of the node below the device's root, shown in a panel.
    template <class TPage>
    TPage& Open(TRyndoRootNode& root, std::initializer_list<const char*> path)
    {
        // The path holds the captions below the device's root, in their stored language, for
        // example {"Control Processes"}.
        TRpsChildNode* node = root.FindPageNode(path);
        EXPECT_NE(node, nullptr);
        // Replaces the previous panel and so destroys the page shown in it. A page reference from
        // an earlier Open must not be used after this, which is why tests take the new one each
        // time.
        Panel = std::make_unique<QWidget>();
        Panel->resize(900, 700);
        node->CreateForm(nullptr, Panel.get(), false);
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(Panel.get()));
        EXPECT_NE(page, nullptr);
        // From here on the page's navigation goes to the recorder, which is how the button tests
        // see where a click leads.
        page->SetBrowser(&Browser);
        Panel->show();
        return *page;
    }
    // Sets all three flags that a fully connected device has. Tests that only compare displayed
    // values set Registered alone, and the summary test sets the first two early and Registered
    // later to see the state in between.
    static void Online(TRps& rps)
    {
        rps.CommsEnabled = true;
        rps.Enabled = true;
        rps.Registered = true;
    }
    static TMibObject* ObjectNamed(TRps& rps, const QString& name)
    {
        // FindComponent fills in the index when it finds the name; a name the interface lacks
        // gives nullptr.
        int index = 0;
        return rps.MibObjects.FindComponent(name, index) ? rps.MibObjects.GetMibObject(index) : nullptr;
    }
    // The first of the names "a|b" the device has.
    static TMibObject* EitherObject(TRps& rps, const char* names)
    {
        // The names are tried from left to right and the first match wins. A text without a bar is
        // a single name, so tables can mix both forms:
        // "cIdentityReadWrite-Serial-Number|cIdentityReadWrite-Serial-No" serves interfaces that
        // use either spelling.
        for (const QString& name : QString::fromLatin1(names).split(QLatin1Char('|')))
            if (TMibObject* obj = ObjectNamed(rps, name))
                return obj;
        return nullptr;
    }
    static void Set(TRps& rps, const char* names, const QString& value)
    {
        TMibObject* obj = EitherObject(rps, names);
        // A fatal check leaves only this helper, not the calling test, which goes on with the
        // failure recorded. The name in the message tells which table row was wrong.
        ASSERT_NE(obj, nullptr) << names;
        obj->SetValueAsString(value);
    }
    // A text of its own in each object, a number where the object holds one.
    static void SetDistinct(TRps& rps, const char* names, int i)
    {
        TMibObject* obj = EitherObject(rps, names);
        ASSERT_NE(obj, nullptr) << names;
        // An object that holds a number refuses a text such as "T3" with an exception and then
        // receives plain 3. As every object gets a different value, a label wired to the wrong
        // object shows up as a mismatch.
        try {
            obj->SetValueAsString(QStringLiteral("T%1").arg(i));
        } catch (const Exception&) {
            obj->SetValueAsString(QString::number(i));
        }
    }
    // Setting an object's value does not by itself refresh the page in these tests; this
    // notification does. Call it after a change of values, of Registered or of the configuration
    // and before reading a label.
    static void Changed(TRps& rps) { rps.NotifyValuesChanged(); }
    static void ShowTimeRemaining(bool shown)
    {
        // The value is written to the application's configuration, not to the fixture, so it
        // outlasts a loop pass. Tests that depend on it set it at their start.
        GetAppConfig().GetIniFile().WriteBool(QStringLiteral("Common"), QStringLiteral("Display Time Remaining Estimate"),
                                             shown);
    }
    static QString RenderDir() { return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); }
    void Render(QWidget& page, const QString& name) const
    {
        // Without the variable no picture is taken, so a call to Render costs nothing in a normal
        // run.
        if (RenderDir().isEmpty())
            return;
        // Lets waiting layout and paint events run first, so that the picture shows the values
        // just set.
        QCoreApplication::processEvents();
        page.grab().save(RenderDir() + QStringLiteral("/RyndoOverview-") + name + QStringLiteral(".png"));
    }

    QStringList CoordinatorLog;
    // The commands are owned here and must be gone before the devices are released.
    std::vector<std::unique_ptr<TOvdCommand>> Commands;
    std::unique_ptr<TUserMainForm> Main;
    std::vector<std::unique_ptr<TRyndoRootNode>> Nodes;
    // Holds the page opened last; Open replaces it.
    std::unique_ptr<QWidget> Panel;
    TPathRecorder Browser;

private:
    // The factory found at SetUp, put back at TearDown.
    TMiniCoordinatorFactory FPrevious;
};

// --- identity ------------------------------------------------------------------------------------

struct TIdentityCase {
    TMonitorType Model;
    int Version;
    // The class name as the meta-object reports it, with its namespace. It proves that the node
    // created the page of its own model, which the cast to the common TRyndoForm would not show.
    const char* PageClass;
    const char* Panel;
    int HelpContext;
    // Value names and their objects ("a|b": whichever the interface has).
    std::vector<std::pair<const char*, const char*>> Values;
};

// Shared by the Hesta and the Kemba, whose interfaces use the same names for these five. It has to
// stay above kIdentityCases, which copies it: within one source file such objects are initialised
// in the order they are defined.
const std::vector<std::pair<const char*, const char*>> kReadWriteIdentity = {
    {"SystemType", "cIdentityReadWrite-System-Type"},
    {"SystemLocation", "cIdentityReadWrite-System-Location"},
    {"SystemSerialNumber", "cIdentityReadWrite-System-Serial-Number"},
    {"SiteName", "cIdentityReadWrite-Site-Name"},
    {"SiteAddress", "cIdentityReadWrite-Site-Address"},
};

std::vector<std::pair<const char*, const char*>> With(std::vector<std::pair<const char*, const char*>> values,
                                                      std::vector<std::pair<const char*, const char*>> more)
{
    // The first list came in by value, so the shared table it was copied from stays unchanged and
    // can be extended again for the next model.
    values.insert(values.end(), more.begin(), more.end());
    return values;
}

// Each pair names a label on the page and the object it must show. The test walks the pairs in
// order and numbers them from 1, so the order decides only which value an object gets, not what is
// checked.
const TIdentityCase kIdentityCases[] = {
    {Gelvo, 20, "ovd::TGelvoIdentityForm", "GelvoIdPanel", 8010,
     {{"SystemType", "cid-System-Type"}, {"SystemLocation", "cid-System-Location"},
      {"SystemSerialNumber", "cid-System-Serial-Number"}, {"SiteName", "cid-System-Site-Name"},
      {"SiteAddress", "cid-System-Site-Address"}, {"SerialNumber", "cid-Serial-Number"},
      {"ProductSerialNumber", "cid-Product-Serial-Number"}, {"RunUpDate", "csys-Run-Up-Date"},
      {"ConfigurationName", "ci-Configuration-Name"}, {"SoftwareVersion", "cid-Software-Version"},
      {"HardwareVersion", "cid-Hardware-Version"}, {"SerialAccess", "rac-Serial-Access-Level"}}},
    {Hesta, 137, "ovd::THestaIdentityForm", "HestaIdPanel", 10008010,
     With(kReadWriteIdentity,
          {{"SerialNumber", "cIdentityReadWrite-Serial-Number|cIdentityReadWrite-Serial-No"},
           {"RunUpDate", "cIdentityReadWrite-Run-Up-Date"}, {"ConfigurationName", "cConfigItems2-Configuration-Name"},
           {"SoftwareVersion", "rIdentityReadOnly-Software-Version|rIdentityReadOnly-SW-Version"},
           {"HardwareVersion", "cIdentityReadWrite-HW-Version"}})},
    {Kemba, 65, "ovd::TKembaIdentityForm", "KembaIdPanel", 10008010,
     With(kReadWriteIdentity,
          {{"SerialNumber", "rIdentityReadOnly-Serial-Number"}, {"RunUpDate", "rIdentityReadOnly-Run-Up-Date"},
           {"ConfigurationName", "cConfig2-Configuration-Name"},
           {"SoftwareVersion", "rIdentityReadOnly-Software-Version"},
           {"HardwareVersion", "rIdentityReadOnly-Hardware-Version"}})},
    {Jarol, 14, "ovd::TJarolIdentityForm", "JarolIdPanel", 10008010,
     {{"SystemType", "cSystemId-System-Type"}, {"SystemLocation", "cSystemId-System-Location"},
      {"SystemSerialNumber", "cSystemId-System-Serial-Number"}, {"SiteName", "cSystemId-Site-Name"},
      {"SiteAddress", "cSystemId-Site-Address"}, {"SerialNumber", "r-Serial-Number"},
      {"RunUpDate", "r-Run-Up-Date"}, {"ConfigurationName", "c-Configuration-Name"},
      {"SoftwareVersion", "r-Software-Version"}, {"HardwareVersion", "r-Hardware-Version"}}},
};

// Searches the whole tree below the page and returns nullptr when no widget has that name and
// type. Tests use that result to check that a model's page lacks a widget.
template <class T = QLabel>
T* Child(const QWidget& page, const char* name)
{
    return page.findChild<T*>(QLatin1String(name));
}

// Each model's page goes through its whole life: values set before registration, registered, a
// run-up date of 0, registration lost, and the button back to the root. The values are in the
// objects from the start, so the first "?" proves that the page withholds them rather than having
// none.
TEST_F(RyndoOverviewPagesTest, IdentityPagesShowEachModelsObjectsOnceRegisteredAndQuestionMarksBefore)
{
    for (const TIdentityCase& c : kIdentityCases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        TRyndoForm& page = Open<TRyndoForm>(node, {"System Identification"});
        EXPECT_STREQ(page.metaObject()->className(), c.PageClass);
        QWidget* panel = Child<QWidget>(page, c.Panel);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(HelpContextOf(&page), c.HelpContext);
        // The three other models have the two memos; the Gelvo has the last-reset time and the
        // serial access level instead.
        const bool memos = c.Model != Gelvo;
        for (const char* name : {"Contact", "SiteNotes"})
            EXPECT_EQ(Child<QPlainTextEdit>(page, name) != nullptr, memos) << name;
        EXPECT_EQ(Child(page, "LastResetOn") != nullptr, c.Model == Gelvo);

        // Counting starts at 1 through the ++i below, so no run-up date gets the 0 that would show
        // as "N/A".
        int i = 0;
        for (const auto& [name, objects] : c.Values)
            SetDistinct(rps, objects, ++i);
        if (memos) {
            Set(rps, "c-Contact", QStringLiteral("Ann\nDepot 4\nCall"));
            Set(rps, "c-Site-Notes", QStringLiteral("Gate code 12"));
        }
        Changed(rps);
        for (const auto& [name, objects] : c.Values) {
            // The Gelvo's serial access level is left out because it does not follow the
            // registration like the others. The names are compared by content, as they are plain
            // character pointers.
            if (qstrcmp(name, "SerialAccess") != 0) {
                EXPECT_EQ(Child(page, name)->text(), "?") << name;
            }
        }
        EXPECT_EQ(Child(page, "InterfaceVersion")->text(), "?");

        rps.Registered = true;
        // This check has to come before RunUpTime is set below; afterwards the unread state could
        // no longer be seen.
        if (c.Model == Gelvo) {
            // Registered, its seconds-on counter not read yet: no start time, not one in 1899.
            Changed(rps);
            EXPECT_EQ(Child(page, "LastResetOn")->text(), "?");
            Render(page, QStringLiteral("GelvoIdentity-CounterUnread"));
        }
        if (auto* gelvo = dynamic_cast<TGelvo*>(&rps))
            gelvo->System->RunUpTime = EncodeDate(2026, 3, 4) + 0.5;
        // The Gelvo's start time was just set by hand to 4 March 2026 at noon: the time value
        // counts in days, so 0.5 adds twelve hours.
        Changed(rps);
        for (const auto& [name, objects] : c.Values) {
            const TMibObject* obj = EitherObject(rps, objects);
            ASSERT_NE(obj, nullptr) << objects;
            EXPECT_EQ(Child(page, name)->text(), obj->GetValueAsString()) << name;
            // Guards the line above: two texts of "?" would be equal and prove nothing about a
            // registered device.
            EXPECT_NE(Child(page, name)->text(), "?") << name;
        }
        EXPECT_EQ(Child(page, "InterfaceVersion")->text(), QString::number(c.Version));
        if (c.Model == Gelvo) {
            EXPECT_EQ(Child(page, "LastResetOn")->text(), DateTimeToStr(EncodeDate(2026, 3, 4) + 0.5));
        }
        // A run-up date the device holds as 0 has never been set: not 1 Jan 1970.
        for (const auto& [name, objects] : c.Values)
            if (qstrcmp(name, "RunUpDate") == 0)
                EitherObject(rps, objects)->SetIntegerValue(0);
        // The dates were set to nonzero numbers before, so the "N/A" below can only come from the
        // 0 just written.
        Changed(rps);
        EXPECT_EQ(Child(page, "RunUpDate")->text(), "N/A");
        if (memos) {
            QPlainTextEdit* contact = Child<QPlainTextEdit>(page, "Contact");
            EXPECT_EQ(contact->toPlainText(), "Ann\nDepot 4\nCall");
            // Each newline in the value must start a paragraph of its own; three lines give three
            // blocks.
            EXPECT_EQ(contact->document()->blockCount(), 3);
            // The cursor stands at the beginning, so a memo longer than its field is shown from
            // its first line.
            EXPECT_EQ(contact->textCursor().position(), 0);
            EXPECT_EQ(Child<QPlainTextEdit>(page, "SiteNotes")->toPlainText(), "Gate code 12");
            // Each memo fills its panel.
            EXPECT_EQ(contact->geometry(), contact->parentWidget()->rect());
        }

        // Losing the registration: "?" again, memos a single "?", the Gelvo's serial access kept.
        const QString access = c.Model == Gelvo ? Child(page, "SerialAccess")->text() : QString();
        rps.Registered = false;
        // The objects still hold their values here, so the "?" must come from the lost
        // registration alone. The serial access text was noted before the change and has to be the
        // same afterwards.
        Changed(rps);
        for (const auto& [name, objects] : c.Values)
            EXPECT_EQ(Child(page, name)->text(), qstrcmp(name, "SerialAccess") == 0 ? access : QStringLiteral("?"))
                << name;
        if (memos) {
            for (const char* name : {"Contact", "SiteNotes"})
                EXPECT_EQ(Child<QPlainTextEdit>(page, name)->toPlainText(), "?") << name;
        }

        // Back to the schematic: the device's root.
        Browser.Paths.clear();
        QTest::mouseClick(Child<QPushButton>(page, "GoToSystemSummary"), Qt::LeftButton);
        // The list must hold exactly the root's path, so a click that navigates twice fails too.
        EXPECT_EQ(Browser.Paths, QStringList{node.GetPath()});
    }
}

// --- batteries -----------------------------------------------------------------------------------

TEST_F(RyndoOverviewPagesTest, BatteryPagesShowEachModelsObjectsAndTheEstimateByTheConfiguration)
{
    // The estimate's label exists only where Estimates is true, for the Hesta and the Kemba. The
    // second Kemba row checks an interface version whose discharged ampere-hours may go by the
    // other name, and lists only that value.
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* PageClass;
        const char* Panel;
        int HelpContext;
        const char* CurrentCaption;
        std::vector<std::pair<const char*, const char*>> Values;
        bool Estimates;
    };
    const TCase cases[] = {
        {Gelvo, 20, "ovd::TGelvoBatteryForm", "GelvoBatteryPanel", 8010, "Battery Current",
         {{"BatteryCurrent", "rana-Battery-Current"}, {"BatteryTemperature", "rana-Battery-Temperature"},
          {"CellsPerString", "cb-Cells-Per-String"}, {"BatteryCapacity", "cb-Battery-Capacity"},
          // The Gelvo counts it in its fast charge element.
          {"AhDischarged", "rfc-AH-Discharged"}},
         false},
        {Hesta, 137, "ovd::THestaBatteryForm", "HestaBatteryPanel", 10008010, "Battery Current (A)",
         {{"BatteryCurrent", "rDynamics-Battery-Current"}, {"BatteryTemperature", "rDynamics-Battery-Temperature"},
          {"CellsPerString", "cConfigItems-Cells-Per-String"}, {"BatteryCapacity", "cConfigItems-Battery-Capacity"},
          {"AhDischarged", "rDynamics-Ampere-Hours-Discharged|rDynamics-Fast-Charge-Ah-Discharged"}},
         true},
        {Kemba, 65, "ovd::TKembaBatteryForm", "KembaBatteryPanel", 10008010, "Battery Current (A)",
         {{"BatteryChargeState", "rControlProcesses-Battery-State|rControlProcesses-Battery-Charge-State"},
          {"BatteryCurrent", "rSystemAnalogs-Battery-Current"},
          {"BatteryTemperature", "rSystemAnalogs-Battery-Temperature"},
          {"CellsPerString", "cSystemControlsConfig-Cells-Per-String"},
          {"BatteryCapacity", "cSystemControlsConfig-Battery-Capacity"},
          {"AhDischarged", "rDynamics-Ampere-Hours-Discharged|rControlProcesses-Fast-Charge-Ah-Discharged"}},
         true},
        {Kemba, 21, "ovd::TKembaBatteryForm", "KembaBatteryPanel", 10008010, "Battery Current (A)",
         {{"AhDischarged", "rDynamics-Ampere-Hours-Discharged|rControlProcesses-Fast-Charge-Ah-Discharged"}}, true},
        {Jarol, 14, "ovd::TJarolBatteryForm", "JarolBatteryPanel", 10008010, "Battery Current (A)",
         {{"BatteryCurrent", "rSystemAnalogs-Battery-Current"},
          {"BatteryTemperature", "rSystemAnalogs-Battery-Temperature"},
          {"CellsPerString", "cBatteryConfiguration-Cells-Per-String"},
          {"BatteryCapacity", "cBatteryConfiguration-Battery-Capacity"},
          {"AhDischarged", "rControlProcess-Amp-Hours-Discharged"}},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString() + " " + std::to_string(c.Version));
        // The previous pass may have left the switch on, and the configuration keeps it, so each
        // pass starts by turning it off.
        ShowTimeRemaining(false);
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        TRyndoForm& page = Open<TRyndoForm>(node, {"Batteries"});
        EXPECT_STREQ(page.metaObject()->className(), c.PageClass);
        EXPECT_NE(Child<QWidget>(page, c.Panel), nullptr);
        EXPECT_EQ(HelpContextOf(&page), c.HelpContext);
        // The link runs from caption to value: a caption has its value label as buddy, and the
        // value label itself has none. The loop below finds captions by that link.
        EXPECT_EQ(Child(page, "BatteryCurrent")->buddy(), nullptr);
        EXPECT_EQ(Child(page, "BatteryChargeState") != nullptr, c.Model == Kemba);
        // The stored "dC" reads as the user's degree unit.
        bool degree = false;
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            EXPECT_FALSE(label->text().contains(QLatin1String("(dC)"))) << label->text().toStdString();
            // One matching label is enough, so the results are combined with "or" and checked
            // after the loop. The unit comes from the current temperature scale and is not written
            // into the test.
            degree = degree || label->text() == QStringLiteral("Battery Temperature (%1)").arg(TemperatureUnitText());
            if (label->buddy() == Child(page, "BatteryCurrent")) {
                EXPECT_EQ(label->text(), QLatin1String(c.CurrentCaption));
            }
        }
        EXPECT_TRUE(degree);
        QLabel* estimate = Child(page, "TimeRemaining");
        // Fatal, because a label that is expected but absent would be dereferenced further down.
        ASSERT_EQ(estimate != nullptr, c.Estimates);

        int i = 0;
        for (const auto& [name, objects] : c.Values)
            SetDistinct(rps, objects, ++i);
        Changed(rps);
        for (const auto& [name, objects] : c.Values)
            EXPECT_EQ(Child(page, name)->text(), "?") << name;
        rps.Registered = true;
        Changed(rps);
        for (const auto& [name, objects] : c.Values) {
            const TMibObject* obj = EitherObject(rps, objects);
            ASSERT_NE(obj, nullptr) << objects;
            EXPECT_EQ(Child(page, name)->text(), obj->GetValueAsString()) << name;
        }
        // The Gelvo and the Jarol have no estimate and end their pass here.
        if (!estimate)
            continue;
        // The switch is read at every update, registered or not; the caption follows its value.
        EXPECT_FALSE(estimate->isVisibleTo(&page));
        ShowTimeRemaining(true);
        Changed(rps);
        // isVisibleTo asks whether the label would show if the page did, so the answer does not
        // depend on the window's own state.
        EXPECT_TRUE(estimate->isVisibleTo(&page));
        EXPECT_TRUE(estimate->buddy() == nullptr);
        // The numbered values amount to no discharge: the Hesta's current is 1 and so not
        // negative, and the Kemba 65's battery state is 1 and not the 101 that counts as
        // discharging in the next test.
        EXPECT_EQ(estimate->text(), "N/A");
        rps.Registered = false;
        ShowTimeRemaining(false);
        // Switched off and on again while unregistered, to show that the visibility follows the
        // configuration alone; only the text, "?" in place of "N/A", follows the registration.
        Changed(rps);
        EXPECT_FALSE(estimate->isVisibleTo(&page));
        ShowTimeRemaining(true);
        Changed(rps);
        EXPECT_TRUE(estimate->isVisibleTo(&page));
        EXPECT_EQ(estimate->text(), "?");
        for (const QLabel* label : page.findChildren<QLabel*>())
            if (label->buddy() == estimate) {
                EXPECT_TRUE(label->isVisibleTo(&page));
            }
    }
}

// The two models decide differently whether the battery discharges: the Hesta by the sign and size
// of its current, the Kemba by its battery state. Only then is a time worked out, from the same
// capacity of 100 Ah with 20 Ah used.
TEST_F(RyndoOverviewPagesTest, TheEstimateNeedsTheHestasDischargeOrTheKembasBatteryState)
{
    ShowTimeRemaining(true);
    struct TCase {
        TMonitorType Model;
        int Version;
        double Current;
        // Used by the Kemba rows only; the Hesta rows carry 0.
        int KembaState;
        const char* Expected;
    };
    // The good rows give 100 - 20 = 80 Ah, at 40 A 120 minutes, less 20 % 96 minutes, hence
    // "01:36". The Kemba with state 100 has the very same numbers and still shows "N/A", so there
    // the state decides.
    const TCase cases[] = {
        // 80 Ah left at 40 A: 2 hours less the default 20 %.
        {Hesta, 137, -40, 0, "01:36"},
        // Below the 5 A least threshold of a 1000 A shunt rating.
        {Hesta, 137, -4, 0, "N/A"},
        {Hesta, 137, 40, 0, "N/A"},
        {Kemba, 65, -40, 101, "01:36"},
        {Kemba, 65, -40, 100, "N/A"},
        // Discharging by its state, but no current to divide by.
        {Kemba, 65, 0, 101, "N/A"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString() + " " + std::to_string(c.Current) + " "
                     + std::to_string(c.KembaState));
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        Online(rps);
        TRyndoForm& page = Open<TRyndoForm>(node, {"Batteries"});
        if (auto* hesta = dynamic_cast<THesta*>(&rps)) {
            // Written straight into the element, so that the threshold is the known 5 A of the
            // first Hesta rows.
            hesta->Batteries->ShuntRating = 1000;
            Set(rps, "rDynamics-Battery-Current", QString::number(c.Current));
            Set(rps, "cConfigItems-Battery-Capacity", "100");
            Set(rps, "rDynamics-Ampere-Hours-Discharged|rDynamics-Fast-Charge-Ah-Discharged", "20");
        } else {
            Set(rps, "rControlProcesses-Battery-State|rControlProcesses-Battery-Charge-State",
                QString::number(c.KembaState));
            Set(rps, "rSystemAnalogs-Battery-Current", QString::number(c.Current));
            Set(rps, "cSystemControlsConfig-Battery-Capacity", "100");
            Set(rps, "rDynamics-Ampere-Hours-Discharged|rControlProcesses-Fast-Charge-Ah-Discharged", "20");
        }
        Changed(rps);
        EXPECT_EQ(Child(page, "TimeRemaining")->text(), QLatin1String(c.Expected));
    }
}

// The next question is answered with that button.
void AnswerNext(const QString& button)
{
    // The answer has to be arranged before the click that opens the question, because the box runs
    // its own event loop inside that click. The button's text is captured by value, since the
    // handler runs after this function has returned.
    AnswerModal([button](QWidget* box) {
        // The & that marks a shortcut key is removed before comparing, so "&Yes" matches "Yes".
        // The loop stops after the click, which may already have closed the box.
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
            if (QString(b->text()).remove(QLatin1Char('&')) == button) {
                b->click();
                break;
            }
    });
}

// Takes the button through its reasons for being disabled and then through both answers. The
// tooltip is checked each time, because it tells which reason applied.
TEST_F(RyndoOverviewPagesTest, KembaResetsItsBatteryStateOnlyFromThreePhaseInterfacesWhenConfirmed)
{
    // An interface without three-phase objects cannot.
    TKembaBatteryForm* page = &Open<TKembaBatteryForm>(MakeNode(Kemba, 21), {"Batteries"});
    // The device is fully online here, so the only reason left for the disabled button is its
    // interface.
    Online(page->GetRps());
    Changed(page->GetRps());
    EXPECT_FALSE(page->ResetBatteryStateButton->isEnabled());
    EXPECT_EQ(page->ResetBatteryStateButton->toolTip(), "This version of Kemba does not support reseting battery state.");

    TRyndoRootNode& node = MakeNode(Kemba, 65);
    TRps& rps = *node.Rps;
    // The first page is gone once this one is open, so the pointer is set anew. Without Online the
    // interface is now fine and the missing connection is the reason shown.
    page = &Open<TKembaBatteryForm>(node, {"Batteries"});
    Changed(rps);
    EXPECT_FALSE(page->ResetBatteryStateButton->isEnabled());
    EXPECT_EQ(page->ResetBatteryStateButton->toolTip(), "Cannot reset battery state until comms are established.");
    Online(rps);
    Changed(rps);
    ASSERT_TRUE(page->ResetBatteryStateButton->isEnabled()) << page->ResetBatteryStateButton->toolTip().toStdString();
    EXPECT_EQ(page->ResetBatteryStateButton->toolTip(),
              "Reset Amp hours discharged and revert all control process states to inactive.");

    // Declined: nothing is sent.
    AnswerNext(QStringLiteral("No"));
    // The click returns only after the box has been answered, so the result can be checked right
    // away.
    QTest::mouseClick(page->ResetBatteryStateButton, Qt::LeftButton);
    EXPECT_TRUE(Commands.empty());
    // Confirmed: the reset toggle's command goes to the device.
    AnswerNext(QStringLiteral("Yes"));
    QTest::mouseClick(page->ResetBatteryStateButton, Qt::LeftButton);
    auto& kemba = dynamic_cast<TKemba&>(rps);
    // Exactly one command in total also shows that the declined click before it left nothing
    // behind. The busy toggle below ties that command to the reset.
    EXPECT_EQ(Commands.size(), 1u);
    EXPECT_TRUE(kemba.Batteries->ResetBatteryStateToggle->IsBusy());
}

// --- control summary ------------------------------------------------------------------------------

// The summary page of every model as its shared design.
template <class TPage>
void CheckSummaryValues(TPage& page, TRps& rps, const std::vector<const char*>& objects)
{
    // The labels follow the order of the objects from the second one on, as the first object
    // belongs to the float voltage, an edit field and not a label. Object 5, the bus voltage, is
    // therefore compared with labels[4]. A list may hold at most nine names.
    QLabel* const labels[] = {page.MaxVoltageValue, page.MinVoltageValue, page.BatteryTempValue,
                              page.BatteryCurrentValue, page.BusVoltageValue, page.ControlVoltageValue,
                              page.TargetVoltageValue, page.OperatingVoltageValue};
    int index = 0;
    for (const char* name : objects) {
        int found = 0;
        ASSERT_TRUE(rps.MibObjects.FindComponent(QLatin1String(name), found)) << name;
        const QString text = rps.MibObjects.GetMibObject(found)->GetValueAsString();
        if (index == 0) {
            EXPECT_EQ(page.FloatVoltageValue->text(), text) << name;
        } else {
            EXPECT_EQ(labels[index - 1]->text(), text) << name;
        }
        // Without this, a page showing "?" could match an object whose own text is "?".
        EXPECT_NE(text, "?");
        ++index;
    }
}

// One row describes one model's summary page. The order of Objects is fixed by CheckSummaryValues,
// which matches names to widgets by position.
struct TSummaryCase {
    TMonitorType Model;
    int Version;
    const char* PageClass;
    const char* Panel;
    int HelpContext;
    // Float, max, min, battery temperature and current, bus, control, target, operating.
    std::vector<const char*> Objects;
};

// The Hesta and the Kemba have no object named control voltage in this list: their base voltage
// stands in the seventh place and is shown in the same label as the others' control voltage.
const TSummaryCase kSummaryCases[] = {
    {Gelvo, 20, "ovd::TGelvoControlSummaryForm", "GelvoCSPanel", 8020,
     {"csv-Float-Voltage", "csv-Max-System-Voltage", "csv-Min-System-Voltage", "rana-Battery-Temperature",
      "rana-Battery-Current", "rana-Bus-Voltage", "rvc-Control-Voltage", "rvc-Target-Voltage",
      "rvc-Operating-Voltage"}},
    {Hesta, 137, "ovd::THestaControlSummaryForm", "HestaCSPanel", 10008020,
     {"cConfigItems-Float-Voltage", "cConfigItems-Maximum-System-Voltage", "cConfigItems-Minimum-System-Voltage",
      "rDynamics-Battery-Temperature", "rDynamics-Battery-Current", "rDynamics-Bus-Voltage", "rDynamics-Base-Voltage",
      "rDynamics-Target-Voltage", "rDynamics-Operating-Voltage"}},
    {Kemba, 65, "ovd::TKembaControlSummaryForm", "KembaCSPanel", 10008020,
     {"cSystemControlsConfig-Float-Voltage", "cSystemControlsConfig-Maximum-System-Voltage",
      "cSystemControlsConfig-Minimum-System-Voltage", "rSystemAnalogs-Battery-Temperature",
      "rSystemAnalogs-Battery-Current", "rSystemAnalogs-Bus-Voltage", "rControlProcesses-Base-Voltage",
      "rControlProcesses-Target-Voltage", "rControlProcesses-Operating-Voltage"}},
    {Jarol, 14, "ovd::TJarolControlSummaryForm", "JarolCSPanel", 10008020,
     {"cSystemControlsConfig-Float-Voltage", "cSystemControlsConfig-Maximum-System-Voltage",
      "cSystemControlsConfig-Minimum-System-Voltage", "rSystemAnalogs-Battery-Temperature",
      "rSystemAnalogs-Battery-Current", "rSystemAnalogs-Bus-Voltage", "rOperatingVoltage-Control-Voltage",
      "rOperatingVoltage-Target-Voltage", "rOperatingVoltage-Operating-Voltage"}},
};

// Every process element's state object at its own value.
void SetProcessStates(const TRyndoPageParts& parts, int first)
{
    // Counts only elements that exist and have a state object, so the numbers stay consecutive.
    // Starting from 1, six complete elements receive 1 to 6, Equalise first and AVC last.
    int value = first;
    for (TRyndoControlElement* element :
         {parts.Equalise, parts.BatteryTest, parts.FastCharge, parts.TC, parts.BCL, parts.AVC})
        if (element && element->StateObject)
            element->StateObject->SetIntegerValue(value++);
}

template <class TPage, class TDevice>
void CheckSummaryPage(RyndoOverviewPagesTest& test, const TSummaryCase& c, TPage& page, TDevice& device)
{
    (void)test;
    TRps& rps = device;
    EXPECT_STREQ(page.metaObject()->className(), c.PageClass);
    // The word template is needed because the page's type is a template parameter; without it the
    // < would be read as a comparison.
    EXPECT_NE(page.template findChild<QWidget*>(QLatin1String(c.Panel)), nullptr);
    EXPECT_EQ(HelpContextOf(&page), c.HelpContext);
    EXPECT_EQ(page.BatteryTempLabel->text(), QStringLiteral("Battery Temp (%1)").arg(TemperatureUnitText()));
    EXPECT_EQ(page.BCLButton->text(), "Battery Current Limit");

    const TRyndoPageParts parts = RyndoPagePartsOf(device);
    for (size_t i = 0; i < c.Objects.size(); ++i) {
        int found = 0;
        ASSERT_TRUE(rps.MibObjects.FindComponent(QLatin1String(c.Objects[i]), found)) << c.Objects[i];
        TMibObject* obj = rps.MibObjects.GetMibObject(found);
        // The objects get 40, 41 and so on to 48, nine different numbers, so two labels exchanged
        // by mistake are noticed.
        obj->SetValueAsString(QString::number(40 + i));
        // An editable object also has to be told that its polled value changed, as the real poll
        // that would do so does not run here.
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            editable->PolledValueChanged();
    }
    SetProcessStates(parts, 1);
    rps.NotifyValuesChanged();
    // Polling but not yet registered: "?" and every LED Unknown.
    for (QLabel* label : page.template findChildren<QLabel*>())
        if (label->objectName().endsWith(QLatin1String("Value"))) {
            // Found by the ending of their names, so a value label added to the page is covered as
            // well. The float voltage is an edit field, which this search for labels misses, hence
            // the separate check below.
            EXPECT_EQ(label->text(), "?") << label->objectName().toStdString();
        }
    EXPECT_EQ(page.FloatVoltageValue->text(), "?");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page.Led(i).State(), 0) << i;
    EXPECT_EQ(page.AvcState(), 0);

    rps.Registered = true;
    rps.NotifyValuesChanged();
    CheckSummaryValues(page, rps, c.Objects);
    // The order must match the page's LED numbers 0 to 4. AVC is left out because it is drawn as
    // an image and has its own state and draw counter.
    const TRyndoControlElement* elements[] = {parts.Equalise, parts.BatteryTest, parts.FastCharge, parts.TC, parts.BCL};
    bool lit = false;
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(elements[i], nullptr) << i;
        EXPECT_EQ(page.Led(i).State(), elements[i]->GetProcessState()) << i;
        // Comparing LEDs with their elements would also pass if all states were 0, so at least one
        // has to be lit.
        lit = lit || page.Led(i).State() != 0;
    }
    EXPECT_TRUE(lit);
    ASSERT_NE(parts.AVC, nullptr);
    EXPECT_EQ(page.AvcState(), parts.AVC->GetProcessState());
    EXPECT_NE(page.AvcState(), 0);

    // The image is drawn again only when the state changes, and after a lost registration.
    const int draws = page.AvcDrawCount();
    // Nothing changed since the last notification, so the draw counter must stand still.
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.AvcDrawCount(), draws);
    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.AvcState(), 0);
    const int unregisteredDraws = page.AvcDrawCount();
    // Losing the registration turns the state to 0, which needs at least one new drawing.
    EXPECT_GT(unregisteredDraws, draws);
    rps.Registered = true;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.AvcState(), parts.AVC->GetProcessState());
    // Coming back costs exactly one more drawing, although the element's own state never changed:
    // the page compares with what it last showed.
    EXPECT_EQ(page.AvcDrawCount(), unregisteredDraws + 1);
}

TEST_F(RyndoOverviewPagesTest, SummaryPagesShowEachModelsValuesAndProcessStates)
{
    for (const TSummaryCase& c : kSummaryCases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        TRyndoRootNode& node = MakeNode(c.Model, c.Version);
        TRps& rps = *node.Rps;
        // Comms are on but Registered stays false, because CheckSummaryPage first looks at the
        // page before registration and sets the flag itself.
        rps.CommsEnabled = true;
        rps.Enabled = true;
        // The page class and the device class are template arguments and must be known at compile
        // time, so each model needs its own branch. The default branch serves the Jarol, the only
        // other model in the table.
        switch (c.Model) {
        case Gelvo:
            CheckSummaryPage(*this, c, Open<TGelvoControlSummaryForm>(node, {"Control Processes"}),
                             dynamic_cast<TGelvo&>(rps));
            break;
        case Hesta:
            CheckSummaryPage(*this, c, Open<THestaControlSummaryForm>(node, {"Control Processes"}),
                             dynamic_cast<THesta&>(rps));
            break;
        case Kemba:
            CheckSummaryPage(*this, c, Open<TKembaControlSummaryForm>(node, {"Control Processes"}),
                             dynamic_cast<TKemba&>(rps));
            break;
        default:
            CheckSummaryPage(*this, c, Open<TJarolControlSummaryForm>(node, {"Control Processes"}),
                             dynamic_cast<TJarol&>(rps));
            break;
        }
    }
}

// Goes through the conditions that forbid editing one at a time, then a refused text, then a poll
// that arrives while the user types. The object starts at 54, and each later step builds on the
// state left by the one before.
TEST_F(RyndoOverviewPagesTest, TheFloatVoltageIsEditedThroughThePageWhileTheUserMayEdit)
{
    TRyndoRootNode& node = MakeNode(Hesta, 137);
    TRps& rps = *node.Rps;
    auto& page = Open<THestaControlSummaryForm>(node, {"Control Processes"});
    // Keyboard focus belongs to the active window, so the typing below needs the panel to be
    // active first.
    Panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
    auto* floatVoltage = dynamic_cast<TEditableMibObject*>(RyndoPagePartsOf(dynamic_cast<THesta&>(rps)).Voltages->FloatVoltage);
    ASSERT_NE(floatVoltage, nullptr);
    floatVoltage->SetValueAsString(QStringLiteral("54"));
    floatVoltage->PolledValueChanged();

    // Offline, then in map edit mode, then without the right: never editable.
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.FloatVoltageValue->isEnabled());
    Online(rps);
    Browser.InEditMode = true;
    // Unlike a change of rights, which needs a notification, the edit mode is passed to the page
    // directly. The recorder gets the same value so that both sources agree.
    page.SetEditMode(true);
    EXPECT_FALSE(page.FloatVoltageValue->isEnabled());
    Browser.InEditMode = false;
    page.SetEditMode(false);
    Main->User.SetRight(ar_ConfigChanges, false);
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.FloatVoltageValue->isEnabled());
    Main->User.SetRight(ar_ConfigChanges, true);
    rps.NotifyValuesChanged();
    // With the right back, the device online and the edit mode off, nothing forbids editing any
    // more. Fatal, since the rest of the test types into this field.
    ASSERT_TRUE(page.FloatVoltageValue->isEnabled());
    EXPECT_EQ(page.FloatVoltageValue->text(), floatVoltage->GetValueAsString());
    for (QLabel* label : {page.MaxVoltageValue, page.BusVoltageValue})
        EXPECT_FALSE(label->hasFocus());

    // A text the object refuses is reported, and the object keeps its value.
    AnswerNext(QStringLiteral("OK"));
    page.FloatVoltageValue->setFocus(Qt::MouseFocusReason);
    // Selecting everything makes the typed text replace the old value; otherwise "53.5" would be
    // added to "54".
    page.FloatVoltageValue->selectAll();
    QTest::keyClicks(page.FloatVoltageValue, QStringLiteral("53.5"));
    QTest::keyClick(page.FloatVoltageValue, Qt::Key_Return);
    // The refused text must leave no pending change behind, and the value stays at 54 as before.
    EXPECT_EQ(floatVoltage->GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(floatVoltage->GetValueAsString(), "54");

    // A poll while the user types leaves his text; Enter makes it the new value.
    Panel->activateWindow();
    // The message box took the activation away, so the panel has to become the active window again
    // before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
    page.FloatVoltageValue->setFocus(Qt::MouseFocusReason);
    page.FloatVoltageValue->selectAll();
    QTest::keyClicks(page.FloatVoltageValue, QStringLiteral("53"));
    // Plays a poll that brings 55 between the user's typing and his Enter.
    floatVoltage->SetValueAsString(QStringLiteral("55"));
    floatVoltage->PolledValueChanged();
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.FloatVoltageValue->text(), "53");
    // Only Enter hands the text to the object. The device's value went from 54 to 55 in the
    // meantime, so the new 53 is held as a conflicting change and not as a plain pending one.
    QTest::keyClick(page.FloatVoltageValue, Qt::Key_Return);
    // Pending, and marked as changed on the device meanwhile.
    EXPECT_EQ(floatVoltage->GetState(), TEditableItemState::pcsConflicting);
    EXPECT_EQ(floatVoltage->GetNewValueAsString(), "53");
}

TEST_F(RyndoOverviewPagesTest, ProcessButtonsOpenTheirPagesByStoredCaptionsInAnyLanguage)
{
    TRyndoRootNode& node = MakeNode(Kemba, 65);
    auto& page = Open<TKembaControlSummaryForm>(node, {"Control Processes"});
    // Its path is the parent part of every expected target, and later one child is removed from
    // it.
    TNode& processes = *node.FindPageNode({"Control Processes"});
    // A null caption stands for the device's root, where the button back to the schematic leads.
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {page.EButton, "Equalise"},
        {page.BTButton, "Battery Test"},
        {page.FCButton, "Fast Charge"},
        {page.TCButton, "Temperature Compensation"},
        {page.BCLButton, "Battery Current Limit"},
        {page.GoToSystemSummary, nullptr},
    };
    // Builds the path from stored captions joined with a backslash. It refers to the nodes and not
    // to a page, so it still holds after the page is opened anew in another language.
    const auto expected = [&](const char* child) {
        return child ? processes.GetPath() + QLatin1Char('\\') + QLatin1String(child) : node.GetPath();
    };
    for (const auto& [button, child] : buttons) {
        Browser.Paths.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Browser.Paths, QStringList{expected(child)}) << button->objectName().toStdString();
    }
    // A missing child node leaves the browser where it is.
    std::unique_ptr<TNode> removed = processes.RemoveChild(*processes.FindChild(QStringLiteral("Battery Test")));
    // The removed child is held by a local variable until the test ends, so it is only out of the
    // tree, not destroyed, when the button looks for it.
    Browser.Paths.clear();
    QTest::mouseClick(page.BTButton, Qt::LeftButton);
    EXPECT_TRUE(Browser.Paths.isEmpty());

    // In another language the captions show translated, and the buttons still find their nodes.
    // The old main window goes first: its end clears the application's main window.
    Main.reset();
    Main = std::make_unique<TUserMainForm>(LongerTextRows({"Equalise", "Fast Charge", "Temp Comp"}), kFrench);
    // The new window comes with a new user, who does not have the rights given in SetUp.
    Main->User.SetRight(ar_ConfigChanges, true);
    // Installed before the page is opened, so that the page is built with the translated captions.
    SetMainWindowDictionary(Main->OwnDictionary());
    auto& translated = Open<TKembaControlSummaryForm>(node, {"Control Processes"});
    EXPECT_EQ(translated.EButton->text(), QStringLiteral("Equalise") + kLongerText);
    Browser.Paths.clear();
    QTest::mouseClick(translated.FCButton, Qt::LeftButton);
    // The caption on the button is longer now, yet the path still has the stored "Fast Charge".
    EXPECT_EQ(Browser.Paths, QStringList{expected("Fast Charge")});
}

// --- every page in a language with longer texts, and as pictures ----------------------------------------

TEST_F(RyndoOverviewPagesTest, LongerTextsAreShownWholeAndEveryPageRenders)
{
    // Turned on so that the estimate's row is visible and its texts are measured too.
    ShowTimeRemaining(true);
    const std::pair<TMonitorType, int> models[] = {{Gelvo, 20}, {Hesta, 137}, {Kemba, 65}, {Jarol, 14}};
    const char* const pages[] = {"System Identification", "Batteries", "Control Processes"};
    for (const auto& [model, version] : models) {
        for (const char* caption : pages) {
            SCOPED_TRACE(MonitorTypeName(model).toStdString() + " " + caption);
            // A new device for each page, so the registration set at the end of one pass does not
            // reach the next page.
            TRyndoRootNode& node = MakeNode(model, version);
            TRps& rps = *node.Rps;
            // The page's own texts, lengthened.
            Main.reset();
            // The texts have to be collected without a dictionary: rows made from texts already
            // lengthened would not match the stored ones.
            SetMainWindowDictionary(nullptr);
            Main = std::make_unique<TUserMainForm>();
            // A first opening only serves to list the texts; the second, with the rows made from
            // them, is the one that is measured.
            QStringList natives = ShownTexts(Open<TRyndoForm>(node, {caption}));
            Main.reset();
            Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
            SetMainWindowDictionary(Main->OwnDictionary());
            TRyndoForm& page = Open<TRyndoForm>(node, {caption});
            const QString name = MonitorTypeName(model) + QLatin1Char('-') + QString::fromLatin1(caption).remove(' ');
            // The page is made as large as its scrolled content, so that all of it is in view for
            // the picture.
            page.resize(page.ScrollPanel->size());
            // Widths are final only once the layouts have settled, and the check for cut texts
            // measures them.
            SettleLayouts();
            Render(page, name + QStringLiteral("-LongTexts"));
            EXPECT_EQ(ClippedTexts(*page.ScrollPanel), QStringList{});

            Main.reset();
            SetMainWindowDictionary(nullptr);
            Main = std::make_unique<TUserMainForm>();
            TRyndoForm& plain = Open<TRyndoForm>(node, {caption});
            plain.resize(plain.ScrollPanel->size());
            Render(plain, name + QStringLiteral("-Unregistered"));
            for (int i = 0; i < rps.MibObjects.Count(); ++i) {
                TMibObject* obj = rps.MibObjects.GetMibObject(i);
                // Touches only integer objects, with 10 + i % 90 giving 10 to 99: index 0 gets 10,
                // 89 gets 99 and 90 starts again at 10. Each number so has two digits, a plausible
                // width for the layout.
                if (obj && obj->GetSpec() && obj->GetSpec()->GetSysType() == TSysType::stInteger)
                    obj->SetIntegerValue(10 + i % 90);
            }
            // Only interfaces with this object have the memo; for the others the lookup gives
            // nullptr.
            if (TMibObject* contact = ObjectNamed(rps, QStringLiteral("c-Contact")))
                contact->SetValueAsString(QStringLiteral("Ann\nDepot 4\nCall"));
            rps.Registered = true;
            Changed(rps);
            SettleLayouts();
            Render(plain, name + QStringLiteral("-Registered"));
            // The same check in the stored language, now with real values in place of the "?"
            // texts.
            EXPECT_EQ(ClippedTexts(*plain.ScrollPanel), QStringList{});
        }
    }
}

// Every page of each model's tree drawn to pictures where OVD_RENDER_DIR asks for them.
TEST_F(RyndoOverviewPagesTest, EveryPageOfEachModelsTreeDraws)
{
    // Eskel appears only in this test and uses the Hesta's interface, which MakeNode selects for
    // it.
    const std::pair<TMonitorType, int> models[] = {{Gelvo, 20}, {Hesta, 137}, {Eskel, 137}, {Kemba, 65}, {Jarol, 14}};
    for (const auto& [model, version] : models) {
        TRyndoRootNode& node = MakeNode(model, version);
        Online(*node.Rps);
        const int drawn = RenderPageTree(node, QStringLiteral("Ryndo") + MonitorTypeName(model));
        // With no folder set the count does not matter and the test passes. With one, more than
        // five pages must be drawn, so a tree cut short is noticed.
        EXPECT_TRUE(PageRenderDir().isEmpty() || drawn > 5) << drawn;
    }
}

}  // namespace
}  // namespace ovd::test
