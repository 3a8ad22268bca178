// The Lisko's process pages worked by an operator in the real main window, the Lisko placed from
// the map and polled against the simulator: the equalise duration typed becomes a pending change,
// is written without a lock and read back with its configuration-change event; a periodic equalise
// running at the simulator is stopped from the Equalise page; the compensation slope typed in
// either temperature scale reaches the device in degrees Celsius and the chart follows; the battery
// disconnected at the simulator waits for the bus and is reconnected from the LVD page; and every
// process page shows its texts whole in a language whose words are longer.

#include "LiskoPlacedRun.h"

#include "app/controls/OurComboBox.h"
#include "core/TemperatureScale.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "devices/lisko/pages/LiskoEqualiseFrm.h"
#include "devices/lisko/pages/LiskoLvdFrm.h"
#include "devices/lisko/pages/LiskoTempCompFrm.h"
#include "i18n/forms/LongTexts.h"
#include "mib/EditableMibObject.h"

#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>

namespace ovd::test {
namespace {

const QStringList kLiskoEqualisePath{QStringLiteral("Control Processes"), QStringLiteral("Equalise")};
const QStringList kLiskoTempCompPath{QStringLiteral("Control Processes"), QStringLiteral("Temperature Compensation")};
const QStringList kLiskoLvdPath{QStringLiteral("Control Processes"), QStringLiteral("LVD")};
// EventLog.EventTypeID of a configuration change, and ConfigChange.InitiatedFromID of one this
// system wrote.
constexpr int kLiskoConfigChangeEvent = 10;
constexpr int kLiskoChangeFromSystem = 3;

class LiskoProcessPagesEndToEnd : public LiskoPlacedRunEndToEnd {
protected:
    // The button clicked with its question declined (the item dataId is not written), then again
    // with it confirmed; the questions asked.
    QStringList DeclinedThenConfirmed(QPushButton& button, int dataId)
    {
        QStringList questions;
        AnswerNextModal(QStringLiteral("No"), &questions);
        button.click();
        EXPECT_FALSE(Written.contains(dataId));
        AnswerNextModal(QStringLiteral("Yes"), &questions);
        button.click();
        return questions;
    }
};

// With OVD_RENDER_DIR set, the window as the main window shows the page.
void LiskoProcessRunPicture(QWidget& page, const QString& name)
{
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty())
        page.window()->grab().save(out + QStringLiteral("/LiskoProcessRun-%1.png").arg(name));
}

TEST_F(LiskoProcessPagesEndToEnd, TheDurationTypedIsWrittenWithoutALockAndReadBackWithItsEvent)
{
    ASSERT_TRUE(PlaceRegistered()) << (Rps ? Rps->StatusText.toStdString() : "not placed");
    auto* page = Open<TLiskoEqualiseForm>(kLiskoEqualisePath);
    ASSERT_TRUE(page);
    TEditableMibObject& duration = *Rps->Equalise->Duration;
    ASSERT_TRUE(PollUntil([&] { return page->DurationValue->isEnabled() && page->StartButton->isEnabled(); }))
        << page->StartButton->toolTip().toStdString();
    EXPECT_EQ(page->DurationValue->text(), "3");

    ASSERT_TRUE(TypeInto(*page->DurationValue, QStringLiteral("4")));
    ASSERT_EQ(duration.GetState(), TEditableItemState::pcsPending) << page->DurationValue->text().toStdString();
    EXPECT_FALSE(page->StartButton->isEnabled());
    EXPECT_EQ(page->StartButton->toolTip(),
              "Cannot start equalise because some of it's configuration items have been edited.");
    EXPECT_FALSE(page->StopButton->isEnabled());

    // Sent: written at the simulator with no lock around it; Start stays held until it is done.
    Device().Log.clear();
    bool startedWhileEdited = false;
    Rps->SendPendingChanges();
    ASSERT_TRUE(RunUntil(
        [&] { return !Rps->IsSendingPendingChanges() && duration.GetState() == TEditableItemState::pcsNormal; },
        [&] { startedWhileEdited |= duration.GetState() != TEditableItemState::pcsNormal && page->StartButton->isEnabled(); }))
        << Device().Log.join(' ').toStdString();
    EXPECT_FALSE(startedWhileEdited);
    EXPECT_TRUE(Device().Log.contains(QStringLiteral("Write %1").arg(DataId("ce-Duration"))))
        << Device().Log.join(' ').toStdString();
    EXPECT_FALSE(Device().Log.contains(QStringLiteral("Open"))) << Device().Log.join(' ').toStdString();
    EXPECT_EQ(AtDevice("ce-Duration"), 4.0f);

    // Read back: the page shows the device's value and Start is free again.
    ASSERT_TRUE(PollUntil([&] { return page->DurationValue->text() == "4" && page->StartButton->isEnabled(); }))
        << page->DurationValue->text().toStdString() << " " << page->StartButton->toolTip().toStdString();
    EXPECT_EQ(page->StartButton->toolTip(), "Start Equalise.");
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.EventTypeID, c.InitiatedFromID, c.ConfigItem, c.OldValue, c.NewValue "
                                  "FROM EventLog e JOIN ConfigChange c ON c.EventID = e.EventID WHERE e.RpsID = %1")
                       .arg(Rps->RpsId)),
              QStringList{QStringLiteral("%1|%2|%3|3|4")
                              .arg(kLiskoConfigChangeEvent)
                              .arg(kLiskoChangeFromSystem)
                              .arg(duration.GetVariableCaption())});
}

TEST_F(LiskoProcessPagesEndToEnd, APeriodicEqualiseRunningIsStoppedFromTheEqualisePage)
{
    ASSERT_TRUE(PlaceRegistered()) << (Rps ? Rps->StatusText.toStdString() : "not placed");
    SetAtDevice(QStringLiteral("re-Equalise-State %1").arg(TLiskoEqualise::esPeriodicEqualiseActive));
    SetAtDevice(QStringLiteral("re-Minutes-Remaining 90"));
    auto* page = Open<TLiskoEqualiseForm>(kLiskoEqualisePath);
    ASSERT_TRUE(page);
    ASSERT_TRUE(PollUntil([&] { return page->StopButton->isEnabled(); })) << page->StopButton->toolTip().toStdString();
    EXPECT_EQ(page->StatusText->text(), "Active");
    EXPECT_EQ(page->TimeRemainingValue->text(), "90");
    EXPECT_EQ(page->StopButton->toolTip(), "Stop Periodic Equalise.");
    LiskoProcessRunPicture(*page, QStringLiteral("PeriodicEqualiseRunning"));

    // Declined: nothing is written. Confirmed: the stop reaches the simulator and the page follows.
    const QStringList questions = DeclinedThenConfirmed(*page->StopButton, DataId("re-Equalise-Control"));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[1].contains(QStringLiteral("Stop periodic equalise?"))) << questions[1].toStdString();
    ASSERT_TRUE(RunUntil([&] {
        return !Rps->PeriodicEqualise->IsActive() && !Rps->PeriodicEqualise->IsCommandPending()
               && page->TimeRemainingValue->text() == "N/A";
    })) << Rps->StatusText.toStdString();
    EXPECT_TRUE(Written.contains(DataId("re-Equalise-Control")));
    EXPECT_EQ(AtDevice("re-Equalise-State"), 0.0f);
    EXPECT_FALSE(page->StopButton->isEnabled());
    EXPECT_EQ(page->StopButton->toolTip(), "Cannot stop equalise because it is not active.");
}

// A slope typed in the user's scale: the device holds it per degree Celsius.
struct TLiskoSlopeCase {
    std::uint8_t Scale;
    const char* Unit;
    const char* Typed;
    float AtDevice;
    // The low cutoff and the reference, as the chart's temperature axis shows them.
    double LowCutoff;
    double Reference;
};

TEST_F(LiskoProcessPagesEndToEnd, TheSlopeTypedReachesTheDeviceAndTheChartFollowsInEitherScale)
{
    ASSERT_TRUE(PlaceRegistered()) << (Rps ? Rps->StatusText.toStdString() : "not placed");
    TEditableMibObject& slope = *Rps->TemperatureCompensation->Slope;
    for (const TLiskoSlopeCase& c : {TLiskoSlopeCase{TTemperatureScale::kCelsius, "°C", "-80", -80.0f, 10, 20},
                                     TLiskoSlopeCase{TTemperatureScale::kFahrenheit, "°F", "-50", -90.0f, 50, 68}}) {
        SCOPED_TRACE(c.Unit);
        // The page is made again in the scale: its captions and values take it when made.
        Browser().SelectNode(Node);
        GetTemperatureScale().SetScale(c.Scale);
        auto* page = Open<TLiskoTempCompForm>(kLiskoTempCompPath);
        ASSERT_TRUE(page);
        ASSERT_TRUE(PollUntil([&] { return page->SlopeValue->isEnabled() && page->SlopeValue->text() != "?"; }));
        const QStringList texts = ShownTexts(*page);
        EXPECT_TRUE(texts.contains(QStringLiteral("Slope (mV/%1)").arg(QString::fromUtf8(c.Unit))))
            << texts.join('|').toStdString();
        // The reference and the low cutoff in the same scale as their captions.
        EXPECT_EQ(page->RefTempCombo->currentText(), QString::number(c.Reference));
        EXPECT_EQ(page->LowTempCutOffValue->text(), QString::number(c.LowCutoff));

        ASSERT_TRUE(TypeInto(*page->SlopeValue, QString::fromLatin1(c.Typed)));
        ASSERT_EQ(slope.GetState(), TEditableItemState::pcsPending) << page->SlopeValue->text().toStdString();
        Rps->SendPendingChanges();
        ASSERT_TRUE(RunUntil([&] {
            return !Rps->IsSendingPendingChanges() && slope.GetState() == TEditableItemState::pcsNormal;
        })) << Device().Log.join(' ').toStdString();
        EXPECT_FLOAT_EQ(AtDevice("ctc-Slope"), c.AtDevice);

        // Read back: the typed value again, and the curve through the cutoffs at slope x -10 and
        // slope x +10 (in millivolts, whatever the scale).
        ASSERT_TRUE(PollUntil([&] { return page->SlopeValue->text().toDouble() == QString::fromLatin1(c.Typed).toDouble(); }))
            << page->SlopeValue->text().toStdString();
        const QList<QPointF> curve = page->TCChart.TCSeries->points();
        ASSERT_EQ(curve.size(), 5);
        EXPECT_NEAR(curve[1].x(), c.LowCutoff, 1e-3);
        EXPECT_NEAR(curve[1].y(), c.AtDevice * -10, 1e-2);
        EXPECT_NEAR(curve[2].x(), c.Reference, 1e-3);
        EXPECT_EQ(curve[2].y(), 0);
        EXPECT_NEAR(curve[3].y(), c.AtDevice * 10, 1e-2);
        EXPECT_EQ(page->TCChart.LeftAxis->min(), -2500);
        LiskoProcessRunPicture(*page, QStringLiteral("TempComp-%1").arg(QLatin1String(c.Typed)));
    }
}

TEST_F(LiskoProcessPagesEndToEnd, TheBatteryDisconnectedWaitsForTheBusAndIsReconnectedFromTheLvdPage)
{
    ASSERT_TRUE(PlaceRegistered()) << (Rps ? Rps->StatusText.toStdString() : "not placed");
    auto* page = Open<TLiskoLowVoltsDisconnectForm>(kLiskoLvdPath);
    ASSERT_TRUE(page);
    ASSERT_TRUE(PollUntil([&] { return page->LVDStateValue->text() == "Idle State"; }))
        << page->LVDStateValue->text().toStdString();
    EXPECT_EQ(page->ReconnectButton->toolTip(), "Cannot reconect the battery because its already connected.");

    // The bus falls to 40 V, below the 42 V threshold: the simulator disconnects the battery.
    SetLiskoBusVoltage(Device(), *Spec, 40);
    ASSERT_TRUE(PollUntil([&] { return page->LVDStateValue->text() == "Disconnected"; }))
        << page->LVDStateValue->text().toStdString();
    EXPECT_EQ(page->BusVoltageValue->text().toDouble(), 40.0);
    EXPECT_FALSE(page->ReconnectButton->isEnabled());
    EXPECT_EQ(page->ReconnectButton->toolTip(),
              "The battery cannot be reconnected because the bus voltage is below the disconnect voltage.");

    // It rises to 44 V, short of the 46 V reconnect voltage: waiting, and the operator may reconnect.
    SetLiskoBusVoltage(Device(), *Spec, 44);
    ASSERT_TRUE(PollUntil([&] { return page->LVDStateValue->text() == "Waiting To Connect"; }))
        << page->LVDStateValue->text().toStdString();
    ASSERT_TRUE(page->ReconnectButton->isEnabled()) << page->ReconnectButton->toolTip().toStdString();
    EXPECT_EQ(page->ReconnectButton->toolTip(), "Reconnect the battery.");
    LiskoProcessRunPicture(*page, QStringLiteral("LvdWaitingToConnect"));

    const QStringList questions = DeclinedThenConfirmed(*page->ReconnectButton, DataId("rlvd-Reset"));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[1].contains(QStringLiteral("Reconnect battery?"))) << questions[1].toStdString();
    ASSERT_TRUE(RunUntil([&] {
        return !Rps->LowVoltsDisconnect->IsActive() && !Rps->LowVoltsDisconnect->IsCommandPending()
               && page->LVDStateValue->text() == "Idle State";
    })) << page->LVDStateValue->text().toStdString();
    EXPECT_TRUE(Written.contains(DataId("rlvd-Reset")));
    EXPECT_FALSE(page->ReconnectButton->isEnabled());
}

TEST_F(LiskoProcessPagesEndToEnd, EveryProcessPageShowsItsTextsWholeInALongerLanguage)
{
    ASSERT_TRUE(PlaceRegistered()) << (Rps ? Rps->StatusText.toStdString() : "not placed");
    // The battery disconnected, so that the LVD page shows its longest state.
    SetLiskoBusVoltage(Device(), *Spec, 40);
    ASSERT_TRUE(PollUntil([&] { return Rps->LowVoltsDisconnect->IsActive(); }));
    const QList<QStringList> pages = {kLiskoEqualisePath, kLiskoEqualisePath + QStringList{"Periodic Equalise"},
                                      kLiskoEqualisePath + QStringList{"Fast Charge"}, kLiskoTempCompPath,
                                      kLiskoLvdPath};
    QStringList natives;
    for (const QStringList& path : pages) {
        auto* page = Open<TLiskoProcessForm>(path);
        ASSERT_TRUE(page) << path.join('/').toStdString();
        natives += ShownTexts(*page);
    }
    ASSERT_TRUE(natives.contains(QStringLiteral("Disconnected")));

    auto& dictionary = dynamic_cast<TMemoryDictionary&>(*Main->Dictionary());
    dictionary.Rows = LongerTextRows(natives);
    dictionary.Close();
    dictionary.SetLanguage(kFrench);
    dictionary.Open();
    for (const QStringList& path : pages) {
        SCOPED_TRACE(path.join('/').toStdString());
        auto* page = Open<TLiskoProcessForm>(path);
        ASSERT_TRUE(page);
        SettleLayouts();
        EXPECT_TRUE(page->StatusText->text().endsWith(kLongerText)) << page->StatusText->text().toStdString();
        EXPECT_TRUE(ShownTexts(*page).join('|').contains(kLongerText));
        EXPECT_EQ(ClippedTexts(*page), QStringList{});
        LiskoProcessRunPicture(*page, QStringLiteral("LongerTexts-%1").arg(path.last()));
    }
    auto* lvd = Open<TLiskoLowVoltsDisconnectForm>(kLiskoLvdPath);
    ASSERT_TRUE(lvd);
    EXPECT_EQ(lvd->LVDStateValue->text(), QStringLiteral("Disconnected") + kLongerText);
}

}  // namespace
}  // namespace ovd::test
