// The equalise, fast-charge and battery-test pages of the Gelvo, Hesta, Kemba and Jarol over devices
// bound to the project's interface files: their controls by model, "?" before registration and
// after, the timing texts, a pending change holding the commands, the confirmed command, and the
// battery-test chart fed by the device's own results collector. With OVD_RENDER_DIR set the pages
// are also saved there as pictures, in the program's texts and in longer ones.

#include "devices/ryndo/RyndoWorld.h"
#include "../../../i18n/forms/LongTexts.h"
#include "../../../i18n/forms/ModalSafety.h"
#include "../../../mib/MibTestItems.h"

#include "app/controls/OurComboBox.h"
#include "app/model/NodeClassTable.h"
#include "app/pages/PageRender.h"
#include "app/pages/SettingRows.h"
#include "app/pages/TestChart.h"
#include "app/pages/UserMainForm.h"
#include "comms/ManualTimers.h"
#include "core/AppConfig.h"
#include "core/TemperatureScale.h"
#include "core/VexUtils.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "devices/ryndo/pages/RyndoProcessFrm.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageFrm.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "views/PendingChangeQuery.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Open looks for this caption directly under the device's root node and then for the page's own
// caption below it.
const char* const kProcesses = "Control Processes";

// The box's message; then its button of that caption is clicked.
QString Answer(QWidget* box, const QString& button)
{
    const auto* message = qobject_cast<TIvMessageForm*>(box);
    // The text is copied before the click, because a click may close the box. A box of another
    // class gives an empty text, which then fails the caller's comparison with the question.
    const QString text = message ? message->Message()->text() : QString();
    // Captions can carry a mnemonic mark, so "&Yes" is compared as "Yes". The loop stops at the
    // first match, as the button list may no longer be valid once the click has closed the box.
    // Without a match nothing is clicked.
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (QString(b->text()).remove(QLatin1Char('&')) == button) {
            b->click();
            break;
        }
    return text;
}

// Online makes a device and its node tree, and Open builds one page of that tree, so Online has to
// come first. A test that moves on to another device drops Panel, then Node, and then calls
// ReleaseDevices, so that no page or node outlives the device it was built over.
class RyndoProcessPages : public RyndoUnitTest {
protected:
    void SetUp() override
    {
        RyndoUnitTest::SetUp();
        // The temperature scale is shared by the whole program and a chart test switches it to
        // Fahrenheit, so it is reset both before and after each test.
        ResetTemperatureScale();
        // The default services are kept except for the timers, which come from the fixture's own
        // Timers. They are handed over here, before a test makes its first device.
        TPollingServices services = DefaultPollingServices();
        services.Timers = Timers.Factory();
        TRyndoPontal::SetNextServices(services);
        RegisterRyndoNodes();
        Main = std::make_unique<TUserMainForm>();
        // Both rights are granted so that edits and commands are open to the tests. The
        // pending-change test later withdraws the configuration right to see the fields disabled.
        for (TUserAccessRights right : {ar_ConfigChanges, ar_ControlProcesses})
            Main->User.SetRight(right, true);
        Main->User.SetUserId(QStringLiteral("Operator"));
    }
    void TearDown() override
    {
        // Render installs a dictionary that belongs to Main, so the global pointer is cleared
        // before Main is destroyed. The page goes before its node, and the node before the base
        // class's own teardown.
        SetMainWindowDictionary(nullptr);
        Panel.reset();
        Node.reset();
        Main.reset();
        ResetTemperatureScale();
        RyndoUnitTest::TearDown();
    }

    // A bound device of the model, registered and online, with its node.
    template <class T>
    T& Online(TMonitorType model, int version)
    {
        T& rps = Bound<T>(model, version);
        // With all three flags set the pages show live values. Tests later reverse single flags:
        // Registered to bring back the question marks, CommsEnabled to get the comms reason on the
        // buttons.
        rps.CommsEnabled = true;
        rps.Enabled = true;
        rps.Registered = true;
        // The node class is looked up by model while T fixes the device's class, so a caller has
        // to pass a matching pair, such as TKemba with Kemba.
        Node = TRpsRootNode::Create(*FindDeviceNodeClass(model), QStringLiteral("Plant"), rps, nullptr);
        // Open finds its page by walking child nodes, so they have to exist before it is called.
        Node->CreateChildNodes();
        return rps;
    }
    // The page below "Control Processes", shown in a panel.
    template <class TPage>
    TPage& Open(const char* caption)
    {
        TNode* node = Node->FindChild(QString::fromLatin1(kProcesses))->FindChild(QString::fromLatin1(caption));
        auto& pageNode = dynamic_cast<TRpsNode&>(*node);
        // Assigning a new panel destroys the previous one together with the page inside it. A page
        // reference from an earlier Open must therefore not be used after the next one.
        Panel = std::make_unique<QWidget>();
        Panel->resize(700, 760);
        // The node's form class builds the page inside the panel, and PageIn then fetches it from
        // there. TPage may be the common base TRPSForm, as in the loops over models, or the
        // concrete form when a test needs its members.
        pageNode.PageFormClass(nullptr, pageNode, Panel.get());
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(Panel.get()));
        EXPECT_NE(page, nullptr);
        Panel->show();
        Panel->activateWindow();
        // Typing and popups depend on keyboard focus, which a widget gets only in an active
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
        return *page;
    }
    static void Set(TMibObject* obj, const QString& text)
    {
        // A failed ASSERT leaves just this helper. The test is marked as failed but carries on
        // after the call.
        ASSERT_NE(obj, nullptr) << text.toStdString();
        obj->SetValueAsString(text);
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            editable->PolledValueChanged();
    }
    static void SetInteger(TMibObject* obj, int value)
    {
        ASSERT_NE(obj, nullptr) << value;
        // An editable object is also told that its polled value changed, so the number stands for
        // what the device reports and not for a user's edit. The page shows it after
        // NotifyValuesChanged.
        obj->SetIntegerValue(value);
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            editable->PolledValueChanged();
    }
    static void Type(QWidget* control, const QString& text)
    {
        control->setFocus(Qt::MouseFocusReason);
        // Selecting the old text makes the keys replace it: with "45" in the field, typing "30"
        // gives "30" and not a mix of both. Return then ends the edit.
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->selectAll();
        QTest::keyClicks(control, text);
        QTest::keyClick(control, Qt::Key_Return);
    }
    static QString Hint(const QAbstractButton* button) { return button->toolTip(); }
    // The process element of that page.
    template <class T>
    static TRyndoControlElement* ElementOf(T& device, const QString& caption)
    {
        // A caption that is neither of the two named here falls through to the battery test, so a
        // misspelt one is not reported.
        if (caption == "Equalise")
            return device.Equalise;
        if (caption == "Fast Charge")
            return device.FastCharge;
        return device.BatteryTest;
    }
    static TRyndoControlElement* ElementOf(TRps& rps, const QString& caption)
    {
        // The calls below pass the concrete class, for which the template is a better match than
        // this overload, so they do not recurse. A device that is none of the four models ends in
        // the reference cast, which throws std::bad_cast.
        if (auto* gelvo = dynamic_cast<TGelvo*>(&rps))
            return ElementOf(*gelvo, caption);
        if (auto* hesta = dynamic_cast<THesta*>(&rps))
            return ElementOf(*hesta, caption);
        if (auto* kemba = dynamic_cast<TKemba*>(&rps))
            return ElementOf(*kemba, caption);
        return ElementOf(dynamic_cast<TJarol&>(rps), caption);
    }
    static TMibObject* DurationOf(TRyndoControlElement* element)
    {
        // The three elements share no common duration member: the fast charge keeps its value in
        // MaxDuration, the other two in Duration. Each class is therefore tried in turn, and the
        // last cast throws if the element is none of them.
        if (auto* e = dynamic_cast<TRyndoEqualise*>(element))
            return e->Duration;
        if (auto* f = dynamic_cast<TRyndoFastCharge*>(element))
            return f->MaxDuration;
        return dynamic_cast<TRyndoBatteryTest&>(*element).Duration;
    }
    static TRyndoModel ModelOf(TMonitorType model)
    {
        // Gelvo, Hesta and Kemba are matched by name; every other monitor type ends up as Jarol,
        // so callers pass one of the four.
        return model == Gelvo ? TRyndoModel::Gelvo
               : model == Hesta ? TRyndoModel::Hesta
               : model == Kemba ? TRyndoModel::Kemba
                                : TRyndoModel::Jarol;
    }
    // An unset variable gives an empty string, which the tests take as a sign that no pictures are
    // wanted.
    static QString RenderDir() { return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); }

    // Declared first and so destroyed last of these four, which keeps the timers alive while
    // forms, nodes and pages go.
    TManualTimers Timers;
    std::unique_ptr<TUserMainForm> Main;
    std::unique_ptr<TRpsRootNode> Node;
    std::unique_ptr<QWidget> Panel;
};

// Each page goes through three stages on one open form: not registered, registered with values,
// and not registered again. The last stage catches texts that were filled in once and then left
// standing.
TEST_F(RyndoProcessPages, EachModelsPagesHaveTheirRowsAndShowQuestionMarksWhileNotRegistered)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        // Object names present (+) and absent (-) on the equalise, fast-charge and battery-test pages.
        QStringList Equalise, FastCharge, BatteryTest;
        int FastChargeHelp, BatteryTestHelp;
    };
    // A sign before each name says whether the page must have that widget: "-FirstDateTimeValue"
    // in the Gelvo's first list means its equalise page must not contain one. The two numbers are
    // the expected help contexts of the fast-charge and battery-test pages.
    const TCase cases[] = {
        {Gelvo, 20, {"+ElapsedTimeValue", "+NextActiveTimeValue", "+ExternalInputValue", "-FirstDateTimeValue",
                     "-RemainingTimeValue"},
         {"+elapsedTimeLabel"}, {"+ElapsedTimeValue", "+LockoutRemaining", "-LockoutRemainingValue"}, 8050, 8070},
        {Hesta, 137, {"+RemainingTimeValue", "+NextStartTimeValue", "+ExternalInputValue", "+FirstDateTimeValue",
                      "-ElapsedTimeValue"},
         {"+elapsedTimeLabel"}, {"+RemainingTimeValue", "+LockoutRemainingValue", "-LockoutRemaining"}, 10008050,
         10008070},
        {Kemba, 65, {"+RemainingTimeValue", "-ExternalInputValue", "+FirstDateTimeValue"}, {"+ElapsedTimeValue"},
         {"+NextStartTimeValue", "+LockoutRemainingValue"}, 10008050, 10008070},
        {Jarol, 14, {"+RemainingTimeValue", "-ExternalInputValue", "-FirstDateTimeValue"}, {"+ElapsedTimeValue"},
         {"+NextStartTimeValue", "-NextActiveTimeValue"}, 10008050, 10008070},
    };
    // This replaces the main form from SetUp, and the rights and user id set there go with it.
    Main = std::make_unique<TUserMainForm>();
    const auto has = [](QWidget& page, const QStringList& names) {
        // The sign is cut off for the lookup and then compared with the outcome:
        // "+RemainingTimeValue" looks for "RemainingTimeValue" and passes if it is found, while a
        // "-" entry passes if nothing is found.
        for (const QString& entry : names)
            EXPECT_EQ(page.findChild<QWidget*>(entry.mid(1)) != nullptr, entry.startsWith('+')) << entry.toStdString();
    };
    // Every edit and value "?", every combo box "?", the status unknown.
    const auto unknown = [](QWidget& page) {
        EXPECT_EQ(page.findChild<QLabel*>("StatusText")->text(), "Unknown");
        for (const QLineEdit* edit : page.findChildren<QLineEdit*>())
            EXPECT_EQ(edit->text(), "?") << edit->objectName().toStdString();
        // The pattern takes labels whose names end in "Value", plus the Gelvo's LockoutRemaining,
        // which lacks that ending. Captions such as elapsedTimeLabel match neither part and may
        // keep their words.
        for (const QLabel* value : page.findChildren<QLabel*>(QRegularExpression("Value$|^LockoutRemaining$")))
            EXPECT_EQ(value->text(), "?") << value->objectName().toStdString();
        for (const TOurComboBox* combo : page.findChildren<TOurComboBox*>())
            EXPECT_EQ(combo->currentText(), "?") << combo->objectName().toStdString();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        // The arms bind different device classes, so each is cast to TRps& to give the conditional
        // one common type.
        TRps& rps = c.Model == Gelvo   ? static_cast<TRps&>(Online<TGelvo>(c.Model, c.Version))
                    : c.Model == Hesta ? static_cast<TRps&>(Online<THesta>(c.Model, c.Version))
                    : c.Model == Kemba ? static_cast<TRps&>(Online<TKemba>(c.Model, c.Version))
                                       : static_cast<TRps&>(Online<TJarol>(c.Model, c.Version));
        const std::tuple<const char*, const QStringList*, int> pages[] = {
            {"Equalise", &c.Equalise, 8030}, {"Fast Charge", &c.FastCharge, c.FastChargeHelp},
            {"Battery Test", &c.BatteryTest, c.BatteryTestHelp}};
        for (const auto& [caption, names, help] : pages) {
            EXPECT_EQ(RyndoProcessPageModel(ModelOf(c.Model)).EqualiseHelp, 8030);
            EXPECT_EQ(QString(caption) == "Fast Charge"   ? RyndoProcessPageModel(ModelOf(c.Model)).FastChargeHelp
                      : QString(caption) == "Battery Test" ? RyndoProcessPageModel(ModelOf(c.Model)).BatteryTestHelp
                                                           : 8030,
                      help);
            SCOPED_TRACE(caption);
            // Cleared before the page opens, so the form is built over an unregistered device and
            // its first refresh already sees that state.
            rps.Registered = false;
            auto& page = Open<TRPSForm>(caption);
            has(page, *names);
            rps.NotifyValuesChanged();
            unknown(page);
            // Registered: the settings show their objects and the combo box the enable's name.
            rps.Registered = true;
            rps.NotifyValuesChanged();
            // value(0) gives null for an empty list, which the ASSERT then catches before the box
            // is used. The first combo box found is taken to be the enable choice.
            auto* combo = page.findChildren<TOurComboBox*>().value(0);
            ASSERT_NE(combo, nullptr);
            TRyndoControlElement* element = ElementOf(rps, caption);
            // The enable values: 20 on the Gelvo and the Jarol, 1 on the Hesta and the Kemba.
            SetInteger(element->EnableObject, c.Model == Gelvo || c.Model == Jarol ? 20 : 1);
            TMibObject* duration = DurationOf(element);
            SetInteger(duration, 45);
            rps.NotifyValuesChanged();
            // The fixture files give the enables no enumeration: the combo box names the value
            // with its model's word.
            EXPECT_EQ(combo->currentText(), "Enabled");
            const char* durationName = QString(caption) == "Fast Charge" ? "MaxDurationValue" : "DurationValue";
            // The edit is compared with the object's own text, so the test does not depend on how
            // 45 is formatted. The next check rules out that both sides agree merely by showing
            // "?".
            EXPECT_EQ(page.findChild<QLineEdit*>(durationName)->text(), duration->GetValueAsString());
            EXPECT_NE(duration->GetValueAsString(), "?");
            // Back to not registered: "?" everywhere again, the Gelvo's time texts too.
            rps.Registered = false;
            rps.NotifyValuesChanged();
            unknown(page);
            // The anchored pattern picks buttons with exactly these names. A page without one of
            // them, such as Reset, still passes.
            for (const QPushButton* button : page.findChildren<QPushButton*>(QRegularExpression("^(Start|Stop|Reset)Button$")))
                EXPECT_FALSE(button->isEnabled());
        }
        Panel.reset();
        Node.reset();
        ReleaseDevices();
    }
}

// Each control is paired with the object it must show, so a field wired to its neighbour's object
// would be caught. The callback both writes the value and refreshes the page, because the write
// alone does not call NotifyValuesChanged.
TEST_F(RyndoProcessPages, FastChargeSettingsShowTheirOwnObjects)
{
    THesta& hesta = Online<THesta>(Hesta, 137);
    TRyndoFastCharge& fc = *hesta.FastCharge;
    auto& page = Open<THestaFastChargeForm>("Fast Charge");
    ExpectSettingsShowTheirOwnObjects({{page.VoltageValue, fc.Voltage},
                                       {page.VoltsThresholdValue, fc.VoltsThreshold},
                                       {page.DischargeThresholdValue, fc.AhThreshold},
                                       {page.MaxDurationValue, fc.MaxDuration},
                                       {page.RechargeValue, fc.RechargePercentage}},
                                      [&](TMibObject* obj, const QString& text) {
                                          Set(obj, text);
                                          hesta.NotifyValuesChanged();
                                      });
}

TEST_F(RyndoProcessPages, TimingTextsByModel)
{
    // Hesta: the not-available code reads "N/A", other values as a duration; the fast-charge label
    // is set at every refresh and says "Max Time Remaining" for 135 only of these.
    THesta& hesta = Online<THesta>(Hesta, 135);
    auto& equalise = Open<THestaEqualiseForm>("Equalise");
    THestaEqualise& e = *hesta.Equalise;
    // The interface files here have no not-available code on their times: an item of such a type
    // stands in for the device's.
    TTestItem item(Primitive(TSysType::stInteger, 4, false, QStringLiteral("Unsigned32NAN")),
                   QStringLiteral("rStates-Equalize-Remaining-Time"));
    const std::unique_ptr<TMibObject> coded = item.Object();
    coded->SetCardinalValue(0xFFFFFFFF);
    ASSERT_TRUE(coded->IsNotAvailable());
    TMibObject* const bound = std::exchange(e.RemainingTime, coded.get());
    hesta.NotifyValuesChanged();
    EXPECT_EQ(equalise.TimingValue->text(), "N/A");
    coded->SetCardinalValue(3725);
    hesta.NotifyValuesChanged();
    EXPECT_EQ(equalise.TimingValue->text(), FormatDuration(3725));
    e.RemainingTime = bound;
    SetInteger(e.RemainingTime, 3725);
    hesta.NotifyValuesChanged();
    EXPECT_EQ(equalise.TimingValue->text(), FormatDuration(3725));
    EXPECT_EQ(equalise.TimingValue->objectName(), "RemainingTimeValue");

    // Opening this page destroys the equalise page, so its reference is finished with here.
    auto& fast = Open<THestaFastChargeForm>("Fast Charge");
    hesta.NotifyValuesChanged();
    EXPECT_EQ(fast.elapsedTimeLabel->text(), "Max Time Remaining");
    SetInteger(hesta.FastCharge->MaxTimeRemaining, 60);
    hesta.NotifyValuesChanged();
    EXPECT_EQ(fast.ElapsedTimeValue->text(), FormatDuration(60));
    Panel.reset();
    Node.reset();
    ReleaseDevices();
    THesta& older = Online<THesta>(Hesta, 137);
    auto& fast137 = Open<THestaFastChargeForm>("Fast Charge");
    // A wrong text is planted first, so the check can pass only if the refresh itself writes the
    // label, not because the label was right from the start.
    fast137.elapsedTimeLabel->setText("stale");
    older.NotifyValuesChanged();
    EXPECT_EQ(fast137.elapsedTimeLabel->text(), "Elapsed Time");
    Panel.reset();
    Node.reset();
    ReleaseDevices();

    // Gelvo: the lockout by whole days in the long time format; the time texts from the element.
    TGelvo& gelvo = Online<TGelvo>(Gelvo, 20);
    auto& test = Open<TGelvoBatteryTestForm>("Battery Test");
    // 86400 + 3661 seconds is one whole day with 3661 left over, which is 1 hour, 1 minute and 1
    // second, hence QTime(1, 1, 1) and the singular "day". The second case, 2 * 86400, leaves
    // nothing over and so expects midnight and "days".
    SetInteger(gelvo.BatteryTest->LockoutRemaining, 86400 + 3661);
    gelvo.BatteryTest->ElapsedText = TRyndoTimeText::Duration(90);
    gelvo.BatteryTest->NextStartText = TRyndoTimeText::NotAvailable();
    gelvo.NotifyValuesChanged();
    EXPECT_EQ(test.LockoutValue->text(), "1 day, " + QTime(1, 1, 1).toString(GetFormatSettings().LongTimeFormat));
    EXPECT_EQ(test.TimingValue->text(), FormatDuration(90));
    EXPECT_EQ(test.NextStartValue->text(), "N/A");
    SetInteger(gelvo.BatteryTest->LockoutRemaining, 2 * 86400);
    gelvo.NotifyValuesChanged();
    EXPECT_EQ(test.LockoutValue->text(), "2 days, " + QTime(0, 0).toString(GetFormatSettings().LongTimeFormat));
}

TEST_F(RyndoProcessPages, APendingChangeHoldsTheCommandsUntilCancelledAndAConfirmedStartRunsTheToggle)
{
    THesta& hesta = Online<THesta>(Hesta, 137);
    THestaBatteryTest& test = *hesta.BatteryTest;
    // With these two values the page offers Start and refuses Stop, as the checks below confirm.
    // The rest of the test builds on that idle state.
    SetInteger(test.StateObject, 96);
    SetInteger(test.StartAllowed, 191);
    auto& page = Open<THestaBatteryTestForm>("Battery Test");
    hesta.NotifyValuesChanged();
    ASSERT_TRUE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), test.StartAllowed->GetValueHint());
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop a battery test because it is not active.");

    auto& duration = dynamic_cast<TEditableMibObject&>(*test.Duration);
    // The edit is typed into the field rather than set on the object, so the whole path from keys
    // to pending change is covered. No refresh follows, so the page has to block the Start button
    // by itself.
    Type(page.DurationValue, "30");
    ASSERT_EQ(duration.GetState(), TEditableItemState::pcsPending);
    EXPECT_TRUE(page.HasEditedConfigItems());
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton),
              "Cannot start battery test because some of it's configuration items have been edited.");
    duration.CancelChange();
    hesta.NotifyValuesChanged();
    EXPECT_FALSE(page.HasEditedConfigItems());
    ASSERT_TRUE(page.StartButton->isEnabled());

    // Declined: nothing queued. Confirmed: the start toggle is queued and the page shows Starting at once.
    const size_t before = Commands.size();
    QString question;
    // The answer is arranged before the click, because the click opens the question and returns
    // once it has been dealt with.
    AnswerModal([&](QWidget* box) { question = Answer(box, "No"); });
    page.StartButton->click();
    EXPECT_EQ(question, "Start battery test?");
    EXPECT_EQ(Commands.size(), before);
    AnswerModal([&](QWidget* box) { Answer(box, "Yes"); });
    page.StartButton->click();
    // Exactly one more command than before is expected. The checks that follow run without a
    // refresh or a reply from the device, so the new status and the blocked button come from the
    // page's own reaction to the click.
    EXPECT_EQ(Commands.size(), before + 1);
    EXPECT_EQ(page.StatusText->text(), "Starting");
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), "Cannot start a battery test because the battery test is already starting.");

    // Without the configuration right nothing can be edited.
    Main->User.SetRight(ar_ConfigChanges, false);
    hesta.NotifyValuesChanged();
    EXPECT_FALSE(page.DurationValue->isEnabled());
    EXPECT_FALSE(page.BTCombo->isEnabled());
}

// Three separate scenes, each with its own device: what Start accepts by interface version,
// stopping from the Pending state, and losing comms. Panel, Node and devices are released between
// them.
TEST_F(RyndoProcessPages, EqualiseAndFastChargeButtonsFollowTheirDevices)
{
    // The Kemba takes 192 from interface version 33 on.
    for (const auto& [version, allowed] : {std::pair{21, false}, std::pair{36, true}}) {
        // Both rounds write the same 192, and just the version differs: 21 lies below 33 and
        // leaves Start disabled, 36 lies above it and enables it.
        SCOPED_TRACE(version);
        TKemba& kemba = Online<TKemba>(Kemba, version);
        SetInteger(kemba.Equalise->StartAllowed, 192);
        auto& page = Open<TKembaEqualiseForm>("Equalise");
        kemba.NotifyValuesChanged();
        EXPECT_EQ(page.StartButton->isEnabled(), allowed);
        Panel.reset();
        Node.reset();
        ReleaseDevices();
    }
    // A Hesta fast charge in Pending is stopped from its page with one toggle.
    THesta& hesta = Online<THesta>(Hesta, 137);
    SetInteger(hesta.FastCharge->StateObject, 3);
    auto& fast = Open<THestaFastChargeForm>("Fast Charge");
    hesta.NotifyValuesChanged();
    ASSERT_TRUE(fast.StopButton->isEnabled());
    EXPECT_EQ(Hint(fast.StopButton), "Stop Fast Charge.");
    const size_t before = Commands.size();
    QString question;
    AnswerModal([&](QWidget* box) { question = Answer(box, "Yes"); });
    fast.StopButton->click();
    EXPECT_EQ(question, "Stop fast charge?");
    EXPECT_EQ(Commands.size(), before + 1);
    EXPECT_FALSE(fast.StopButton->isEnabled());
    Panel.reset();
    Node.reset();
    ReleaseDevices();

    // The device going offline disables the buttons with the comms reason.
    TJarol& jarol = Online<TJarol>(Jarol, 14);
    SetInteger(jarol.Equalise->StartAllowed, 1);
    auto& equalise = Open<TJarolEqualiseForm>("Equalise");
    jarol.NotifyValuesChanged();
    EXPECT_TRUE(equalise.StartButton->isEnabled());
    // StartAllowed still holds the value that enabled the button a moment ago, so the lost comms
    // are the sole reason for it to be disabled now.
    jarol.CommsEnabled = false;
    jarol.NotifyValuesChanged();
    EXPECT_FALSE(equalise.StartButton->isEnabled());
    EXPECT_EQ(Hint(equalise.StartButton), "Cannot start equalise until comms are established.");
}

// Running has to be called first: it opens the page and fills Rps and Collector, which Sample and
// the tests then use. Both pointers belong to the current device and are stale after
// ReleaseDevices until Running is called again.
class RyndoBatteryTestChart : public RyndoProcessPages {
protected:
    // A running test of the Hesta, its page open and its collector sampling.
    THestaBatteryTestForm& Running()
    {
        THesta& hesta = Online<THesta>(Hesta, 137);
        Rps = &hesta;
        auto& page = Open<THestaBatteryTestForm>("Battery Test");
        Collector = hesta.BatteryTest->Collector.get();
        // The state is written before the collector is told of new values, since it decides from
        // that state. The check then confirms that it is fast polling, which Sample needs in order
        // to have a read to complete.
        SetInteger(Collector->StateObject, 97);
        Collector->RealTime2Available();
        EXPECT_TRUE(Collector->IsFastPolling());
        return page;
    }
    // One sample of these values, as the collector's read brings it.
    void Sample(double bus, double current, double temperature)
    {
        Collector->BusVoltageObject->SetRealValue(static_cast<float>(bus));
        Collector->BatteryCurrentObject->SetRealValue(static_cast<float>(current));
        Collector->BatteryTemperatureObject->SetRealValue(static_cast<float>(temperature));
        // The values are in place before the last queued command completes, because completion
        // makes the collector take its sample. The last command therefore has to be the
        // collector's read, and a test must not queue another in between.
        Commands.back()->CommandComplete();
    }
    static QList<double> Ys(const QLineSeries* series)
    {
        QList<double> ys;
        // Just the heights are kept, as the horizontal positions depend on when the samples were
        // taken. The bus voltages and currents used here are exact in single precision, so the
        // lists can be compared without a tolerance.
        for (const QPointF& p : series->points())
            ys << p.y();
        return ys;
    }

    THesta* Rps = nullptr;
    TRyndoBatteryTestResultsCollector* Collector = nullptr;
};

TEST_F(RyndoBatteryTestChart, SamplesAreAddedAsTheyComeAndACollectorStartingOverRestartsTheChart)
{
    auto& page = Running();
    TTestChart& chart = *page.Chart;
    // The normal text colour is taken before the first sample. The temperature text must still
    // have it then and must differ from it once samples are drawn.
    const QColor windowText = chart.palette().color(QPalette::WindowText);
    Rps->NotifyValuesChanged();
    EXPECT_EQ(chart.BatteryTemperatureText->palette().color(QPalette::WindowText), windowText);

    Sample(54, -20, 25);
    Sample(53.5, NAN, 25.5);
    Sample(53, -437, 26);
    ASSERT_EQ(Collector->GetResultCount(), 3);
    EXPECT_EQ(Ys(chart.BusVoltageSeries), (QList<double>{54, 53.5, 53}));
    // Current negated, the NaN left out of its series.
    EXPECT_EQ(Ys(chart.BatteryCurrentSeries), (QList<double>{20, 437}));
    EXPECT_EQ(chart.BatteryTemperatureSeries->count(), 3);
    // The largest current drawn so far is 437, and the next full hundred is 500. Further down, 512
    // raises the limit to 600, and a later 10 leaves it there.
    EXPECT_EQ(chart.RightAxis->max(), 500);
    EXPECT_NE(chart.BatteryTemperatureText->palette().color(QPalette::WindowText), windowText);
    // The curve shows the current with its sign reversed, but the text beside it keeps the
    // device's own sign, so -437 is expected here.
    EXPECT_EQ(chart.BatteryCurrentText->text(),
              Collector->BatteryCurrentObject->GetSpec()->FormatReal(-437));

    // The right axis grows by hundreds and never shrinks.
    Sample(52, -512, 26);
    EXPECT_EQ(chart.RightAxis->max(), 600);
    Sample(52, -10, 26);
    EXPECT_EQ(chart.RightAxis->max(), 600);

    // A sample while the device is not registered is not drawn; the next refresh catches up.
    Rps->Registered = false;
    Sample(51, -10, 26);
    // Five samples were drawn earlier. The sixth is held by the collector but not drawn, and the
    // refresh after registration brings the count to six.
    EXPECT_EQ(chart.BusVoltageSeries->count(), 5);
    Rps->Registered = true;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(chart.BusVoltageSeries->count(), 6);

    // A new test: the collector holds fewer samples than drawn and the chart starts over.
    Collector->ClearResults();
    // The collector now holds one result while the chart has drawn six. That drop tells the chart
    // to start over, so both series end up with just the new point.
    Sample(50, -30, 20);
    EXPECT_EQ(Ys(chart.BusVoltageSeries), QList<double>{50});
    EXPECT_EQ(Ys(chart.BatteryCurrentSeries), QList<double>{30});
}

TEST_F(RyndoBatteryTestChart, TheTemperatureSeriesUsesTheAxisOfTheUsersScale)
{
    for (std::uint8_t scale : {TTemperatureScale::kCelsius, TTemperatureScale::kFahrenheit}) {
        SCOPED_TRACE(int(scale));
        // The scale is set before Running opens the page, so the chart is built for it. Celsius
        // temperatures share the left axis with the volts, Fahrenheit ones the right axis with the
        // amps.
        GetTemperatureScale().SetScale(scale);
        auto& page = Running();
        TTestChart& chart = *page.Chart;
        Sample(54, -20, 25);
        const bool fahrenheit = scale == TTemperatureScale::kFahrenheit;
        EXPECT_EQ(chart.BatteryTemperatureSeries->attachedAxes().contains(chart.RightAxis), fahrenheit);
        EXPECT_EQ(chart.BatteryTemperatureSeries->attachedAxes().contains(chart.LeftAxis), !fahrenheit);
        // 25 degrees Celsius is 25 * 9 / 5 + 32 = 77 Fahrenheit. The small tolerance allows for
        // rounding in the conversion.
        EXPECT_NEAR(chart.BatteryTemperatureSeries->at(0).y(), fahrenheit ? 77 : 25, 0.01);
        const QString unit = TemperatureUnitText();
        EXPECT_EQ(chart.LeftAxis->titleText(), fahrenheit ? "Volts" : "Volts         " + unit);
        EXPECT_EQ(chart.RightAxis->titleText(), fahrenheit ? "Amps (-ve)     " + unit : "Amps (-ve)");
        if (!RenderDir().isEmpty()) {
            // A second sample gives the picture a line instead of a single point. It comes after
            // the checks and does not affect them.
            Sample(52, -120, 26);
            QCoreApplication::processEvents();
            page.grab().save(RenderDir() + (fahrenheit ? "/RyndoBatteryTest-F.png" : "/RyndoBatteryTest-C.png"));
        }
        Panel.reset();
        Node.reset();
        ReleaseDevices();
    }
}

// The installation's interface files of these models in the data directory, in place of the
// fixtures' of the same names; each as its model and version.
std::vector<std::pair<TMonitorType, int>> InstallInstalledRyndoFiles()
{
    const std::pair<const char*, TMonitorType> prefixes[] = {{"Gelvo-MIB-", Gelvo}, {"Dumar-MIB-", Dumar},
                                                             {"Eskel-00C-MIB-", Eskel_00c}, {"Hesta-MIB-", Hesta},
                                                             {"Kemba-MIB-", Kemba}, {"Jarol-MIB-", Jarol}};
    const QString data = GetAppConfig().GetDataPath();
    const QString built = QDir::cleanPath(BuiltFixturesPath("../interfaces")) + QLatin1Char('/');
    std::vector<std::pair<TMonitorType, int>> files;
    // The source folder is copied first and the built one second, so where both have a file of the
    // same name the built one stays in the data directory.
    for (const QString& folder : {SourcePath("data/interfaces/"), built}) {
        for (const auto& [prefix, model] : prefixes) {
            for (const QString& file : QDir(folder).entryList({QLatin1String(prefix) + "*.xml", QLatin1String(prefix) + "*.bin"})) {
                // QFile::copy does not overwrite, so a fixture file of the same name has to be
                // removed first. If there is none, the removal simply fails and the copy goes
                // ahead.
                QFile::remove(data + file);
                EXPECT_TRUE(QFile::copy(folder + file, data + file)) << file.toStdString();
                // The version is what stands between the prefix and the first dot:
                // "Kemba-MIB-21.xml" loses its prefix to become "21.xml", then "21", and is stored
                // as 21.
                files.emplace_back(model, file.mid(static_cast<qsizetype>(std::strlen(prefix))).section('.', 0, 0).toInt());
            }
        }
    }
    // This has to follow the copying, so that devices bound later do not get specifications
    // already loaded from the files just replaced.
    FreeMibSpecCatalogue();
    return files;
}

// The pending-change list's value columns: old, new and polled.
constexpr int kOldValueColumn = 13;
constexpr int kNewValueColumn = 14;
constexpr int kPolledValueColumn = 40;

// An interface file may declare a process's enable switch a bare number: the page's choice then
// names the values its model gives the switch, shows a value it does not name as the number, and
// takes a new choice as a pending change of the value.
TEST_F(RyndoProcessPages, AnEnableWithoutAListOfValuesShowsTheModelsWordsOrTheNumber)
{
    InstallInstalledRyndoFiles();
    TKemba& kemba = Online<TKemba>(Kemba, 21);
    TMibObject* enable = kemba.Equalise->EnableObject;
    ASSERT_NE(enable, nullptr);
    // The test has a meaning only while this file gives the switch no list of values, so that is
    // checked before anything else.
    ASSERT_EQ(enable->GetSpec()->GetEnumeratedType(), nullptr);
    auto& page = Open<TKembaEqualiseForm>("Equalise");
    TOurComboBox* combo = page.ECombo;
    const struct {
        int Held;
        QStringList Items;
        const char* Shown;
    } cases[] = {
        {1, {"Enabled", "Disabled"}, "Enabled"},
        {0, {"Enabled", "Disabled"}, "Disabled"},
        {7, {"Enabled", "Disabled", "7"}, "7"},
    };
    for (const auto& c : cases) {
        SetInteger(enable, c.Held);
        kemba.NotifyValuesChanged();
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, c.Items) << c.Held;
        EXPECT_EQ(combo->currentText(), c.Shown) << c.Held;
    }
    if (const QString out = RenderDir(); !out.isEmpty())
        page.grab().save(out + "/RyndoEqualise-Kemba21-Held7.png");

    // "Disabled" chosen from the list: a pending change of the value the word names, which the
    // pending-change list names with the page's words.
    SetInteger(enable, 1);
    kemba.NotifyValuesChanged();
    combo->setFocus(Qt::MouseFocusReason);
    combo->showPopup();
    // Row 1 is "Disabled", after "Enabled" in row 0. Setting the current index merely highlights
    // the row; the Return key makes the choice, as it would for a user.
    const QModelIndex disabled = combo->view()->model()->index(1, 0);
    combo->view()->setCurrentIndex(disabled);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    auto& editable = dynamic_cast<TEditableMibObject&>(*enable);
    EXPECT_EQ(editable.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(editable.GetNewIntegerValue(), 0);
    EXPECT_EQ(combo->currentText(), "Disabled");
    if (const QString out = RenderDir(); !out.isEmpty())
        page.grab().save(out + "/RyndoEqualise-Kemba21-Disabled.png");
    TPendingChangeQuery query;
    const TPendingChangeRec row(editable, query);
    // The device still reports 1, so the old and polled columns both read "Enabled", while the new
    // value 0 reads "Disabled". The record is built while the change is still pending.
    EXPECT_EQ(row.GetFieldText(kOldValueColumn), "Enabled");
    EXPECT_EQ(row.GetFieldText(kNewValueColumn), "Disabled");
    EXPECT_EQ(row.GetFieldText(kPolledValueColumn), "Enabled");
    editable.CancelChange();
}

// Every installed interface file of these models, its device holding a value in every number it
// has: no choice in sight on any page of its tree shows nothing.
TEST_F(RyndoProcessPages, EveryChoiceOnEveryPageShowsWhatTheDeviceHoldsWithEachInstalledFile)
{
    const std::vector<std::pair<TMonitorType, int>> files = InstallInstalledRyndoFiles();
    // A lower bound on the number of files keeps the loop from passing unnoticed when the folders
    // are empty or cannot be found.
    ASSERT_GE(files.size(), 16u);
    for (const auto& [model, version] : files) {
        SCOPED_TRACE(testing::Message() << MonitorTypeName(model).toStdString() << " " << version);
        // The device is made from its model at run time and not through Online, which needs the
        // class at compile time. Open is not used either, as BlankChoices works on the node tree
        // itself.
        TMiniRps& rps = New(model);
        Bind(rps, version);
        rps.CommsEnabled = true;
        rps.Enabled = true;
        rps.Registered = true;
        // Entries without an object or a specification are skipped, and just those of integer type
        // are set to 1.
        for (int i = 0; i < rps.MibObjects.Count(); ++i) {
            TMibObject* obj = rps.MibObjects.GetMibObject(i);
            if (obj && obj->GetSpec() && obj->GetSpec()->GetSysType() == TSysType::stInteger)
                SetInteger(obj, 1);
        }
        Node = TRpsRootNode::Create(*FindDeviceNodeClass(model), QStringLiteral("Plant"), rps, nullptr);
        int seen = 0;
        EXPECT_EQ(BlankChoices(*Node, seen), QStringList{});
        // At least one choice must have been looked at, or the empty list of blank ones would
        // prove nothing.
        EXPECT_GT(seen, 0);
        Node.reset();
        ReleaseDevices();
    }
}

// Each model's three pages, not registered and registered, in the program's texts and longer ones.
TEST_F(RyndoProcessPages, Render)
{
    const QString out = RenderDir();
    if (out.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    const std::pair<TMonitorType, int> models[] = {{Gelvo, 20}, {Hesta, 137}, {Kemba, 65}, {Jarol, 14}};
    for (bool longer : {false, true}) {
        for (const auto& [model, version] : models) {
            for (const char* caption : {"Equalise", "Fast Charge", "Battery Test"}) {
                TRps& rps = model == Gelvo   ? static_cast<TRps&>(Online<TGelvo>(model, version))
                            : model == Hesta ? static_cast<TRps&>(Online<THesta>(model, version))
                            : model == Kemba ? static_cast<TRps&>(Online<TKemba>(model, version))
                                             : static_cast<TRps&>(Online<TJarol>(model, version));
                // Every value as a poll that read all zeros leaves it.
                for (int i = 0; i < rps.MibObjects.Count(); ++i) {
                    // Objects that already hold a value keep it; just the integers not yet set
                    // become 0.
                    TMibObject* obj = rps.MibObjects.GetMibObject(i);
                    if (obj && obj->GetSpec() && !obj->GetValueIsSet()
                        && obj->GetSpec()->GetSysType() == TSysType::stInteger)
                        SetInteger(obj, 0);
                }
                const QString name = out + "/Ryndo" + QString(caption).remove(' ') + "-" + MonitorTypeName(model)
                                     + (longer ? "-Long" : "");
                if (longer) {
                    // The dictionary is cleared first, so the texts are collected in the program's
                    // own words and nothing points to the old Main when it is replaced. The new
                    // form's dictionary is then installed, and the page is opened again below so
                    // that it is built with the longer texts.
                    SetMainWindowDictionary(nullptr);
                    QStringList natives = ShownTexts(Open<TRPSForm>(caption));
                    Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
                    SetMainWindowDictionary(Main->OwnDictionary());
                }
                auto& page = Open<TRPSForm>(caption);
                rps.Registered = false;
                rps.NotifyValuesChanged();
                // Changed texts can alter sizes, so the layouts are settled before each picture
                // and before the check for clipped texts.
                SettleLayouts();
                page.grab().save(name + "-Unregistered.png");
                rps.Registered = true;
                rps.NotifyValuesChanged();
                SettleLayouts();
                // Of the clipped texts, those containing the marker of the longer wording count as
                // failures.
                EXPECT_EQ(ClippedTexts(page).filter(kLongerText), QStringList{}) << name.toStdString();
                page.grab().save(name + ".png");
                Panel.reset();
                Node.reset();
                ReleaseDevices();
            }
        }
    }
}

}  // namespace
}  // namespace ovd::test
