// The Belko control-process pages on their nodes below "Control Processes": every page before and
// after registration, the manual equalise buttons with an edited duration, a start in progress and
// a confirmed start, fast charge suspended, the next periodic equalise with an edited interval,
// the temperature compensation value, curve and degree signs, the current limit's unit captions,
// the way back to the control summary, help and longer texts. With OVD_RENDER_DIR set the pages
// are also saved there as pictures to look at.

#include "BelkoPagesWorld.h"
#include "../../../i18n/forms/LongTexts.h"
#include "../../../app/browser/ModalAnswer.h"

#include "alarms/AlarmNotifier.h"
#include "app/controls/OurComboBox.h"
#include "app/pages/SystemFrm.h"
#include "core/TemperatureScale.h"
#include "devices/belko/BelkoControlElements.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoFastChargeElement.h"
#include "devices/belko/BelkoManualEqualiseElement.h"
#include "devices/belko/BelkoPeriodicEqualiseElement.h"
#include "devices/belko/BelkoSystemElement.h"
#include "devices/belko/pages/BelkoProcessFrm.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageFrm.h"
#include "mib/MibObjectSpec.h"

#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>
#include <functional>

namespace ovd::test {
namespace {

using B = TBelkoSystemForm;
const QString kMeEditedHint =
    "Cannot start manual equalise because some of it's configuration items have been edited.";

class BelkoProcessPagesTest : public BelkoPagesWorld {
protected:
    void SetUp() override
    {
        BelkoPagesWorld::SetUp();
        ResetTemperatureScale();
        Main->User.SetRight(ar_ControlProcesses, true);
    }
    void TearDown() override
    {
        ResetTemperatureScale();
        BelkoPagesWorld::TearDown();
    }

    // The page of the process node of that caption, in a panel.
    template <class TPage>
    TPage& Open(const char* caption)
    {
        if (!FNode)
            FNode = &PlaceNode(*Rps);
        auto& node = dynamic_cast<TRpsNode&>(
            *FNode->FindChild(ovd::TBelkoNode::kControlProcesses)->FindChild(QString::fromLatin1(caption)));
        Panel = std::make_unique<QWidget>();
        Panel->resize(900, 760);
        EXPECT_TRUE(node.PageFormClass) << caption;
        node.PageFormClass(nullptr, node, Panel.get());
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(Panel.get()));
        EXPECT_NE(page, nullptr) << caption;
        page->SetBrowser(&Browser);
        Panel->show();
        Panel->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
        return *page;
    }
    // Values as a poll brings them; the pages hear of them.
    void Poll(std::initializer_list<std::pair<TMibObject*, QString>> values)
    {
        for (const auto& [obj, text] : values) {
            ASSERT_NE(obj, nullptr) << text.toStdString();
            // A switch's code comes as the device sends it, named by the enumeration or not.
            if (obj->GetSpec()->GetEnumeratedType())
                obj->SetIntegerValue(text.toInt());
            else
                obj->SetValueAsString(text);
            if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
                editable->PolledValueChanged();
        }
        Rps->NotifyValuesChanged();
    }
    static void Type(QWidget* control, const QString& text)
    {
        control->setFocus(Qt::MouseFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->selectAll();
        QTest::keyClicks(control, text);
        QTest::keyClick(control, Qt::Key_Return);
    }
    static QString Hint(const QWidget* w) { return w->toolTip(); }
    static QString RenderDir() { return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); }
    static void Render(QWidget& page, const QString& name)
    {
        if (RenderDir().isEmpty())
            return;
        SettleLayouts();
        page.grab().save(RenderDir() + QStringLiteral("/BelkoProcess-") + name + QStringLiteral(".png"));
    }
    QString FloatFormat(float value) const { return Rps->Voltages->FloatVoltage->GetSpec()->FormatReal(value); }

    ovd::TBelkoNode* FNode = nullptr;
    TVisitingBrowser Browser;
};

// The value texts and edits of a page, found by the names its rows give them.
QList<QWidget*> ValueControls(QWidget& page)
{
    QList<QWidget*> controls;
    for (QWidget* w : page.findChildren<QWidget*>())
        if (w->objectName().endsWith(QLatin1String("Value")) && (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w)))
            controls << w;
    return controls;
}

QString TextOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    return qobject_cast<const QLineEdit*>(w)->text();
}

TEST_F(BelkoProcessPagesTest, EveryPageShowsQuestionMarksUntilRegisteredThenItsStateAndValues)
{
    TStatedBelko& rps = Online();
    rps.Codes.fill(2);
    Poll({{Rps->Voltages->FloatVoltage, "54"}, {Rps->Voltages->BusVoltage, "53.5"}});
    for (TBelkoControlElement* process :
         std::initializer_list<TBelkoControlElement*>{Rps->ManualEqualise.get(), Rps->FastCharge.get(),
                                                      Rps->PeriodicEqualise.get(), Rps->TemperatureCompensation.get(),
                                                      Rps->BatteryCurrentLimit.get(), Rps->ActiveVoltageControl.get()})
        Poll({{process->EnableObject, "20"}});
    const std::vector<std::pair<const char*, B::TControlButton>> pages = {
        {"Manual Equalise", B::cbME},      {"Fast Charge", B::cbFC},
        {"Periodic Equalise", B::cbPE},    {"Temperature Compensation", B::cbTC},
        {"Battery Current Limit", B::cbBCL}, {"Active Voltage Control", B::cbAVC},
    };
    for (const auto& [caption, button] : pages) {
        SCOPED_TRACE(caption);
        rps.Registered = false;
        auto& page = Open<TBelkoProcessForm>(caption);
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.StatusText->text(), "Unknown");
        auto* combo = page.findChild<TOurComboBox*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), "?");
        const QList<QWidget*> values = ValueControls(page);
        EXPECT_GE(values.size(), 4);
        for (QWidget* w : values)
            EXPECT_EQ(TextOf(w), "?") << w->objectName().toStdString();
        // A device not registered is not online: the buttons wait for comms.
        for (QPushButton* b : page.findChildren<QPushButton*>())
            if (b != page.GoToControlSummary) {
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
                EXPECT_TRUE(Hint(b).endsWith("until comms are established.")) << Hint(b).toStdString();
            }
        Render(page, QString::fromLatin1(caption).remove(QLatin1Char(' ')) + QStringLiteral("-Unregistered"));

        rps.Registered = true;
        rps.Codes[button] = 8;
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.StatusText->text(), "Active");
        EXPECT_TRUE(combo->isEnabled());
        // The switch's choices are its enumeration's names.
        EXPECT_EQ(combo->currentText(), "Enabled");
        EXPECT_EQ(combo->count(), 2);
        Render(page, QString::fromLatin1(caption).remove(QLatin1Char(' ')) + QStringLiteral("-Registered"));

        // Without the configuration right nothing is editable.
        Main->User.SetRight(ar_ConfigChanges, false);
        rps.NotifyValuesChanged();
        EXPECT_FALSE(combo->isEnabled());
        for (QLineEdit* edit : page.findChildren<QLineEdit*>())
            EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
        Main->User.SetRight(ar_ConfigChanges, true);
        rps.Codes[button] = 2;

        // "Control Functions" goes to the control summary above.
        Browser.Visited.clear();
        page.GoToControlSummary->click();
        EXPECT_EQ(Browser.Visited, FNode->FindChild(ovd::TBelkoNode::kControlProcesses)->GetPath());
        EXPECT_EQ(HelpContextOf(page.GoToControlSummary), 2132);
        EXPECT_EQ(HelpContextOf(combo), 2180);
    }
}

TEST_F(BelkoProcessPagesTest, ManualEqualiseShowsElapsedAndOffsetOnlyWhileActive)
{
    TStatedBelko& rps = Online();
    rps.Codes[B::cbME] = 2;
    TBelkoManualEqualise& me = *Rps->ManualEqualise;
    auto& page = Open<TBelkoManualEqualiseForm>("Manual Equalise");
    Poll({{Rps->Voltages->FloatVoltage, "54"}, {me.Voltage, "56.5"}, {me.Duration, "60"},
          {Rps->System->SecondsOn, "5000"}, {me.StartTime, "4000"}});
    EXPECT_EQ(page.StatusText->text(), "Enabled");
    EXPECT_EQ(page.DurationValue->text(), "60");
    EXPECT_EQ(page.FloatVoltageValue->text(), Rps->Voltages->FloatVoltage->GetValueAsString());
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
    EXPECT_EQ(page.OffSetVoltageValue->text(), FloatFormat(0));
    EXPECT_EQ(HelpContextOf(page.OffSetVoltageValue), 2219);

    rps.Codes[B::cbME] = 8;
    Poll({{Rps->System->SecondsOn, "5065"}});
    EXPECT_EQ(page.ElapsedTimeValue->text(), "17:45");
    EXPECT_EQ(page.OffSetVoltageValue->text(), FloatFormat(2.5f));
    // The device restarted: its counter is below the start time not yet read again.
    Poll({{Rps->System->SecondsOn, "20"}});
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
}

TEST_F(BelkoProcessPagesTest, AnEditedDurationHoldsStartUntilCancelledAndAConfirmedStartStarts)
{
    TStatedBelko& rps = Online();
    rps.Codes[B::cbME] = 2;
    TBelkoManualEqualise& me = *Rps->ManualEqualise;
    Poll({{me.Duration, "60"}, {me.StateObject, "0"}});
    auto& page = Open<TBelkoManualEqualiseForm>("Manual Equalise");
    ASSERT_TRUE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), "Start Manual Equalise.");
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop manual equalise because it is not active.");

    auto* duration = dynamic_cast<TEditableMibObject*>(me.Duration);
    ASSERT_NE(duration, nullptr);
    Type(page.DurationValue, "30");
    ASSERT_EQ(duration->GetState(), TEditableItemState::pcsPending);
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), kMeEditedHint);
    duration->CancelChange();
    rps.NotifyValuesChanged();
    ASSERT_TRUE(page.StartButton->isEnabled());

    // Declined, nothing starts; confirmed, the element sends its start.
    QStringList question;
    AnswerNextModal(QStringLiteral("No"), &question);
    page.StartButton->click();
    ASSERT_EQ(question.size(), 1);
    EXPECT_TRUE(question[0].contains("Start manual equalise?")) << question[0].toStdString();
    EXPECT_FALSE(me.StartSent);
    AnswerNextModal(QStringLiteral("Yes"));
    page.StartButton->click();
    EXPECT_TRUE(me.StartSent);

    // Starting: both buttons held without a reason.
    rps.Codes[B::cbME] = 5;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Starting");
    for (QPushButton* button : {page.StartButton, page.StopButton}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(Hint(button), "");
    }
}

TEST_F(BelkoProcessPagesTest, ASuspendedFastChargeShowsItsTimeAndCanBeStopped)
{
    TStatedBelko& rps = Online();
    TBelkoFastCharge& fc = *Rps->FastCharge;
    rps.Codes[B::cbFC] = 4;
    auto& page = Open<TBelkoFastChargeForm>("Fast Charge");
    Poll({{fc.EnableObject, "20"}, {Rps->Batteries->DischargeCondition, "35"}, {Rps->System->SecondsOn, "7300"},
          {fc.StartTime, "100"}, {fc.StateObject, "0"}});
    EXPECT_EQ(page.StatusText->text(), "Suspended");
    EXPECT_EQ(page.ElapsedTimeValue->text(), "120:00");
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), Rps->Batteries->DischargeCondition->GetValueAsString());
    EXPECT_TRUE(page.StopButton->isEnabled());
    EXPECT_EQ(Hint(page.StopButton), "Stop Fast Charge.");

    // Pending: nothing to stop, no time yet. Disabled: no discharge condition.
    rps.Codes[B::cbFC] = 3;
    Poll({{fc.EnableObject, "0"}});
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "N/A");
    EXPECT_FALSE(page.StopButton->isEnabled());
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop fast charge because it is not active.");
}

TEST_F(BelkoProcessPagesTest, AnEditedIntervalMovesTheNextActiveDateInGreen)
{
    TStatedBelko& rps = Online();
    rps.Codes[B::cbPE] = 2;
    TBelkoPeriodicEqualise& pe = *Rps->PeriodicEqualise;
    auto& page = Open<TBelkoPeriodicEqualiseForm>("Periodic Equalise");
    Poll({{pe.EnableObject, "0"}, {pe.Interval, "14"}, {pe.StartTime, "86400"}});
    EXPECT_EQ(page.NextActiveTimeValue->text(), "N/A");

    Rps->System->LastResetTime = EncodeDate(2026, 5, 1);
    Poll({{pe.EnableObject, "20"}});
    EXPECT_EQ(page.NextActiveTimeValue->text(), DateTimeToStr(EncodeDate(2026, 5, 16)));
    const QColor normal = page.NextActiveTimeValue->palette().color(QPalette::WindowText);

    Type(page.IntervalValue, "30");
    ASSERT_EQ(dynamic_cast<TEditableMibObject*>(pe.Interval)->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(page.NextActiveTimeValue->text(), DateTimeToStr(EncodeDate(2026, 6, 1)));
    EXPECT_EQ(page.NextActiveTimeValue->palette().color(QPalette::WindowText),
              page.GetStateColor(TEditableItemState::pcsPending));
    EXPECT_NE(page.GetStateColor(TEditableItemState::pcsPending), normal);
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop periodic equalise because it is not active.");
}

class BelkoTempCompPageTest : public BelkoProcessPagesTest {
protected:
    // Reference 25, cutoffs 0 and 50, 24 cells, compensation active.
    TBelkoTempCompForm& Compensating(const QString& slope)
    {
        TStatedBelko& rps = Online();
        rps.Codes[B::cbTC] = 8;
        TBelkoTemperatureCompensation& tc = *Rps->TemperatureCompensation;
        auto& page = Open<TBelkoTempCompForm>("Temperature Compensation");
        Poll({{tc.Slope, slope}, {tc.ReferenceTemperature, "25"}, {tc.LowTemperatureCutoff, "0"},
              {tc.HighTemperatureCutoff, "50"}, {Rps->Batteries->CellsPerString, "24"}});
        return page;
    }
    static QList<QPointF> Points(const QLineSeries* s) { return s->points(); }
};

TEST_F(BelkoTempCompPageTest, TheValueIsClampedToTheCutoffsAndTheCurveSpansTheAxis)
{
    auto& page = Compensating("-3");
    Poll({{Rps->Batteries->BatteryTemperature, "60"}});
    EXPECT_EQ(page.TempCompValue->text(), "-1800");
    EXPECT_EQ(Hint(page.BatteryTempValue), "");
    Poll({{Rps->Batteries->BatteryTemperature, "-10"}});
    EXPECT_EQ(page.TempCompValue->text(), "1800");
    EXPECT_DOUBLE_EQ(page.LeftAxis->min(), -3000);
    EXPECT_DOUBLE_EQ(page.LeftAxis->max(), 3000);
    EXPECT_DOUBLE_EQ(page.BottomAxis->min(), -25);
    EXPECT_DOUBLE_EQ(page.BottomAxis->max(), 85);
    EXPECT_EQ(Points(page.TCSeries),
              (QList<QPointF>{{-25, 1800}, {0, 1800}, {50, -1800}, {85, -1800}}));
    EXPECT_EQ(page.TCLabels(), (QStringList{" ", "TMin", "TMax", " "}));
    EXPECT_EQ(Points(page.TMinSeries), (QList<QPointF>{{0, 0}, {0, 1800}}));
    EXPECT_EQ(Points(page.TMaxSeries), (QList<QPointF>{{50, 0}, {50, -1800}}));
    EXPECT_EQ(Points(page.MinOffsetSeries), (QList<QPointF>{{-25, -1800}, {50, -1800}}));
    Render(page, "TempComp-NegativeSlope");

    // Not active: no compensation.
    static_cast<TStatedBelko&>(*Rps).Codes[B::cbTC] = 2;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.TempCompValue->text(), "0");

    // An unreadable temperature.
    Poll({{Rps->Batteries->BatteryTemperature, "NaN"}});
    Rps->Batteries->BatteryTemperature->SetRealValue(std::numeric_limits<float>::quiet_NaN());
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.BatteryTempValue->text(), "O/R");
    EXPECT_EQ(Hint(page.BatteryTempValue), "Out of range.");
    EXPECT_EQ(page.TempCompValue->text(), "0");

    // Losing registration clears the curve and every value.
    Rps->Registered = false;
    Rps->NotifyValuesChanged();
    for (QLineSeries* s : {page.TCSeries, page.TMinSeries, page.TMaxSeries, page.MinOffsetSeries})
        EXPECT_TRUE(s->points().isEmpty());
    EXPECT_EQ(page.BatteryTempValue->text(), "?");
    EXPECT_EQ(Hint(page.BatteryTempValue), "");
    EXPECT_EQ(page.StatusText->text(), "Unknown");
}

TEST_F(BelkoTempCompPageTest, APositiveSlopeStaysOnTheChart)
{
    auto& page = Compensating("5");
    Poll({{Rps->Batteries->BatteryTemperature, "20"}});
    EXPECT_EQ(page.TempCompValue->text(), "-600");
    EXPECT_DOUBLE_EQ(page.LeftAxis->min(), -3750);
    EXPECT_DOUBLE_EQ(page.LeftAxis->max(), 3750);
    Render(page, "TempComp-PositiveSlope");
}

TEST_F(BelkoTempCompPageTest, TemperaturesShowInTheUsersScale)
{
    auto& page = Compensating("-3");
    for (QWidget* control : {static_cast<QWidget*>(page.ReferenceTempValue), static_cast<QWidget*>(page.BatteryTempValue)}) {
        const QWidget* caption = nullptr;
        for (QLabel* label : page.findChildren<QLabel*>())
            if (label->buddy() == control)
                caption = label;
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(qobject_cast<const QLabel*>(caption)->text().contains(QStringLiteral("°C")))
            << qobject_cast<const QLabel*>(caption)->text().toStdString();
    }
    EXPECT_EQ(page.AxisLabel->text(), QStringLiteral("Battery Temperature (°C)"));
    EXPECT_EQ(HelpContextOf(page.TCChart), 2201);

    // In Fahrenheit the temperature axis runs from -13 to 185 °F, its labels whole.
    Panel.reset();
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    auto& fahrenheit = Open<TBelkoTempCompForm>("Temperature Compensation");
    Rps->NotifyValuesChanged();
    EXPECT_EQ(fahrenheit.AxisLabel->text(), QStringLiteral("Battery Temperature (°F)"));
    EXPECT_DOUBLE_EQ(fahrenheit.BottomAxis->min(), -13);
    EXPECT_DOUBLE_EQ(fahrenheit.BottomAxis->max(), 185);
    Render(fahrenheit, "TempComp-Fahrenheit");
}

TEST_F(BelkoProcessPagesTest, CurrentLimitCaptionsCarryTheirUnits)
{
    Online();
    TBelkoBatteryCurrentLimit& bcl = *Rps->BatteryCurrentLimit;
    auto& page = Open<TBelkoBatteryCurrentLimitForm>("Battery Current Limit");
    const auto captionOf = [&page](const QWidget* control) {
        for (QLabel* label : page.findChildren<QLabel*>())
            if (label->buddy() == control)
                return label->text();
        return QString();
    };
    ASSERT_NE(bcl.CurrentLimit, nullptr);
    EXPECT_EQ(captionOf(page.CurrentLimitValue),
              QStringLiteral("Current Limit (%1)").arg(bcl.CurrentLimit->GetSpec()->GetUnitsText()));
    EXPECT_EQ(captionOf(page.DeadBandValue),
              QStringLiteral("Dead Band (%1)").arg(bcl.Deadband->GetSpec()->GetUnitsText()));
}

TEST_F(BelkoProcessPagesTest, LongerTextsAreShownWhole)
{
    Online();
    for (const char* caption : {"Manual Equalise", "Fast Charge", "Periodic Equalise", "Temperature Compensation",
                                "Battery Current Limit", "Active Voltage Control"}) {
        SCOPED_TRACE(caption);
        const QStringList natives = ShownTexts(Open<TBelkoProcessForm>(caption));
        Panel.reset();
        const TUser user = Main->User;
        Main.reset();
        Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
        Main->User = user;
        auto& page = Open<TBelkoProcessForm>(caption);
        Panel->resize(1200, 900);
        SettleLayouts();
        EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLongerText));
        EXPECT_EQ(ClippedTexts(page), QStringList{});
        Render(page, QString::fromLatin1(caption).remove(QLatin1Char(' ')) + QStringLiteral("-LongerTexts"));
        Panel.reset();
        Main.reset();
        Main = std::make_unique<TUserMainForm>();
        Main->User = user;
    }
}

}  // namespace
}  // namespace ovd::test
