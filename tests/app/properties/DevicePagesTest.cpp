// The device pages over real test devices: the comms-enabled choice, the rule that settings change
// only while comms are off and polling has stopped, the Polling page, the Notes page's place, and the
// Map page.

#include "PropertiesFixture.h"

#include "app/model/MapModel.h"
#include "app/model/PropertiesOpener.h"
#include "app/pages/RPSFrm.h"
#include "app/properties/CommsSettingsFrme.h"
#include "app/properties/MapPropertiesFrm.h"
#include "app/properties/RPSPollingPropertiesFrm.h"
#include "app/properties/RpsCommsPropertiesFrm.h"
#include "app/properties/RpsNotePropertiesFrm.h"
#include "devices/framework/ListedObserver.h"
#include "devices/framework/Rps.h"
#include "i18n/forms/HelpContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace ovd::test {
namespace {

// Changes devices and a map through their properties pages and reads the result from the objects
// themselves. The device pages share one comms choice, and the other fields follow it. Turning
// comms off takes two steps: the store puts the device into a stopping state, and the fields open
// again once PollingStopped has run and a page's timer tick has noticed it. Tests call both by
// hand, in that order, so they need not wait. The two colour helpers tell a greyed field from an
// editable one; later tests cover the map page and the functions that open the dialogs.
class DevicePages : public PropertiesFixture {
protected:
    // The colour the widget itself has now, including whatever the page has set on it.
    static QColor FieldColour(const QWidget* w) { return w->palette().color(QPalette::Base); }
    // Taken from the application's palette for this kind of widget, so a colour the page sets on
    // the widget does not change it. Equal to FieldColour means the field is greyed.
    static QColor ButtonFace(const QWidget* w) { return QApplication::palette(w).color(QPalette::Button); }
};

TEST_F(DevicePages, TheCommsChoiceFollowsAcrossPagesAndTakesEffectAfterTheSettingsAreStored)
{
    TRpsRootNode& node = AddDevice(120);
    TRps& rps = *node.Rps;
    auto form = DialogFor(node);
    // Two pages, the connection and the polling; there is no Notes page here.
    ASSERT_EQ(form->PageCount(), 2);
    auto& comms = PageOf<TRPSCommsPropertiesForm>(*form);
    auto& polling = PageOf<TRPSPollingPropertiesForm>(*form);
    EXPECT_EQ(form->PropertiesTabControl->tabText(0), "Abrin");
    EXPECT_EQ(form->PropertiesTabControl->tabText(1), "Polling");
    EXPECT_EQ(HelpContextOf(&polling), 9953);
    EXPECT_EQ(polling.CommsEnabledComboBox->currentText(), "False");
    EXPECT_FALSE(form->ApplyButton->isEnabled());
    EXPECT_TRUE(polling.UseGlobalSettingsCB->isEnabled());

    // Switches the device to rates of its own, which is why UseDefaults is false after the store.
    polling.UseGlobalSettingsCB->click();
    polling.AlarmPollIntervalEdit->setText(QStringLiteral("30"));
    // Minutes and seconds: 5 * 60 + 30 gives the 330 expected below.
    polling.DataPollIntervalEdit->setText(QStringLiteral("5:30"));
    // Entry 0 is "True" and entry 1 is "False". The choice is made on either page in turn to show
    // that the other follows in both directions.
    comms.CommsEnabledComboBox->setCurrentIndex(0);
    EXPECT_EQ(polling.CommsEnabledComboBox->currentText(), "True");
    polling.CommsEnabledComboBox->setCurrentIndex(1);
    EXPECT_EQ(comms.CommsEnabledComboBox->currentText(), "False");
    comms.CommsEnabledComboBox->setCurrentIndex(0);

    // When the device starts polling, its new rates are in place already.
    int alarmIntervalAtStart = -1;
    TRecordingObserver observer;
    // Reads the rate at the moment the device reports the change of its comms state. The value -1
    // marks that nothing was recorded yet, so later messages do not overwrite the first.
    observer.OnMessage = [&](TMessage& m) {
        if (m.Msg == WM_RPS_COMMS_STATE_CHANGED && alarmIntervalAtStart < 0)
            alarmIntervalAtStart = rps.PollingRates.GetProperties().AlarmInterval;
    };
    TListedObserver listed(rps, observer);
    // The store has to write the rates before it turns comms on; the other way round the observer
    // would have seen the old alarm interval.
    ASSERT_TRUE(form->ApplyChanges());
    listed.Remove();
    EXPECT_EQ(alarmIntervalAtStart, 30);
    EXPECT_TRUE(rps.CommsEnabled);
    // A single "start" shows that comms were turned on once, although the choice was changed three
    // times.
    EXPECT_EQ(AsTest(rps).ManagerLog, QStringList{"start"});
    const TRpsPollingRatesProperties rates = rps.PollingRates.GetProperties();
    EXPECT_FALSE(rates.UseDefaults);
    EXPECT_EQ(rates.DataInterval, 330);
    EXPECT_EQ(rates.AlarmInterval, 30);
    // With comms on, nothing of the connection or the rates can be edited.
    EXPECT_FALSE(polling.UseGlobalSettingsCB->isEnabled());
    EXPECT_FALSE(polling.AlarmPollIntervalEdit->isEnabled());
    EXPECT_FALSE(comms.CSFrame->FrameEnabled());
    // The choice itself stays open, otherwise comms could not be turned off again from here.
    EXPECT_TRUE(comms.CommsEnabledComboBox->isEnabled());
}

TEST_F(DevicePages, FieldsFollowTheChoiceAndStayGreyWhileTheDeviceStopsPolling)
{
    TRpsRootNode& node = AddDevice(121);
    TRps& rps = *node.Rps;
    // Comms are on before the dialog is built, so the pages have to come up greyed and not just
    // turn grey on a change.
    rps.EnableComms();
    auto form = DialogFor(node);
    auto& comms = PageOf<TRPSCommsPropertiesForm>(*form);
    auto& polling = PageOf<TRPSPollingPropertiesForm>(*form);
    EXPECT_FALSE(comms.CSFrame->FrameEnabled());
    EXPECT_EQ(FieldColour(comms.CSFrame->TarselpAddressEdit), ButtonFace(comms.CSFrame->TarselpAddressEdit));
    EXPECT_FALSE(comms.CSFrame->TarselpAddressEdit->isEnabled());
    EXPECT_FALSE(comms.CSFrame->ProtocolComboBox->isEnabled());
    EXPECT_FALSE(polling.UseGlobalSettingsCB->isEnabled());

    // The fields follow the choice at once, on both pages, and back.
    comms.CommsEnabledComboBox->setCurrentIndex(1);
    EXPECT_TRUE(comms.CSFrame->FrameEnabled());
    EXPECT_TRUE(comms.CSFrame->TarselpAddressEdit->isEnabled());
    // The colour is checked besides the enabled state because the page has to change both.
    EXPECT_NE(FieldColour(comms.CSFrame->TarselpAddressEdit), ButtonFace(comms.CSFrame->TarselpAddressEdit));
    EXPECT_TRUE(polling.UseGlobalSettingsCB->isEnabled());
    polling.CommsEnabledComboBox->setCurrentIndex(0);
    EXPECT_FALSE(comms.CSFrame->FrameEnabled());
    EXPECT_FALSE(polling.UseGlobalSettingsCB->isEnabled());
    polling.CommsEnabledComboBox->setCurrentIndex(1);
    // Rates typed now are stored with the choice.
    polling.UseGlobalSettingsCB->click();
    polling.AlarmPollIntervalEdit->selectAll();
    // With the old text selected the keys replace it, so the field holds "45" and not the old
    // digits with 45 added.
    QTest::keyClicks(polling.AlarmPollIntervalEdit, QStringLiteral("45"));
    // Succeeds at once although the device is still stopping: only rates were typed here. A
    // changed connection setting has to wait, as the next test shows.
    ASSERT_TRUE(form->ApplyChanges());
    EXPECT_FALSE(rps.CommsEnabled);
    EXPECT_EQ(rps.PollingRates.GetProperties().AlarmInterval, 45);
    ASSERT_TRUE(rps.Stopping);
    // Both pages are cast to their common base because a braced list needs elements of one type.
    for (TRPSPropertiesForm* page : {static_cast<TRPSPropertiesForm*>(&comms), static_cast<TRPSPropertiesForm*>(&polling)}) {
        // Each page runs a timer of its own and polls for the end of the stop every 50 ms. Until
        // then even the choice is greyed, so comms cannot be turned on again half way.
        EXPECT_TRUE(page->CommsDisablingTimer.isActive());
        EXPECT_EQ(page->CommsDisablingTimer.interval(), 50);
        EXPECT_FALSE(page->CommsEnabledComboBox->isEnabled());
        EXPECT_EQ(FieldColour(page->CommsEnabledComboBox), ButtonFace(page->CommsEnabledComboBox));
    }
    // Called directly, so the test does not depend on time passing. The device is still stopping,
    // so the tick must change nothing.
    comms.CommsDisablingTimerTick();
    EXPECT_TRUE(comms.CommsDisablingTimer.isActive());
    EXPECT_FALSE(comms.CSFrame->FrameEnabled());

    rps.PollingStopped();
    // Each page must tick for itself; one page noticing the end does not open the fields of the
    // other.
    comms.CommsDisablingTimerTick();
    polling.CommsDisablingTimerTick();
    EXPECT_FALSE(comms.CommsDisablingTimer.isActive());
    EXPECT_TRUE(comms.CSFrame->FrameEnabled());
    EXPECT_TRUE(comms.CSFrame->TarselpAddressEdit->isEnabled());
    EXPECT_NE(FieldColour(comms.CSFrame->TarselpAddressEdit), ButtonFace(comms.CSFrame->TarselpAddressEdit));
    EXPECT_TRUE(polling.UseGlobalSettingsCB->isEnabled());
    EXPECT_TRUE(comms.CommsEnabledComboBox->isEnabled());
}

// Settings typed after choosing "False" for a polling device are stored, but only once its polling has
// stopped on the line it was using; until then the dialog says so and keeps what was typed.
TEST_F(DevicePages, SettingsTypedWhileDisablingAPollingDeviceAreStoredOnceItHasStopped)
{
    TRpsRootNode& node = AddDevice(123);
    TRps& rps = *node.Rps;
    rps.EnableComms();
    // Kept to show that the first store leaves the address alone.
    const QString oldAddress = rps.CommsSettings->Address;
    auto form = DialogFor(node);
    auto& comms = PageOf<TRPSCommsPropertiesForm>(*form);
    comms.CommsEnabledComboBox->setCurrentIndex(1);
    QTest::keyClicks(comms.CSFrame->TarselpAddressEdit, QStringLiteral("42"));
    // The keys are added to whatever the field already held, so the text is read back and not
    // assumed to be "42".
    const QString typed = comms.CSFrame->TarselpAddressEdit->text();
    // If the two were equal, the checks below could not tell a stored address from an untouched
    // one.
    ASSERT_NE(typed, oldAddress);

    // Fails as a whole, yet does its first half: comms are turned off, and the typed address
    // waits. The Apply button therefore stays enabled.
    EXPECT_FALSE(form->ApplyChanges());
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_TRUE(Messages.Entries[0].Text.startsWith("The device is stopping its communications."));
    // Comms went off first, on the old settings; nothing typed is lost.
    EXPECT_FALSE(rps.CommsEnabled);
    EXPECT_TRUE(rps.Stopping);
    EXPECT_EQ(rps.CommsSettings->Address, oldAddress);
    EXPECT_EQ(comms.CSFrame->TarselpAddressEdit->text(), typed);
    EXPECT_FALSE(comms.CSFrame->FrameEnabled());
    EXPECT_TRUE(form->ApplyButton->isEnabled());

    // Ends the stop; the tick that follows lets the page open its fields, and the same typed text
    // can then be stored.
    rps.PollingStopped();
    comms.CommsDisablingTimerTick();
    EXPECT_TRUE(comms.CSFrame->FrameEnabled());
    ASSERT_TRUE(form->ApplyChanges());
    // Compared as a number, since leading zeros or blanks in the typed text need not survive the
    // store.
    EXPECT_EQ(rps.CommsSettings->Address, QString::number(typed.toInt()));
    EXPECT_FALSE(rps.CommsEnabled);
    // Still the one message of the refused store; the second attempt added none.
    EXPECT_EQ(Messages.Entries.size(), 1u);
}

TEST_F(DevicePages, AUserWhoMayNotEditCommsSeesTheDevicePagesReadOnly)
{
    // The right is taken away before the dialog is opened, because the pages and the title are
    // expected to be read-only from the start.
    MainForm->User.SetRight(ar_EditComms, false);
    TRpsRootNode& node = AddDevice(122);
    auto form = DialogFor(node);
    auto& comms = PageOf<TRPSCommsPropertiesForm>(*form);
    auto& polling = PageOf<TRPSPollingPropertiesForm>(*form);
    EXPECT_EQ(form->windowTitle(), "Properties  (Read only)");
    EXPECT_FALSE(comms.CSFrame->FrameEnabled());
    EXPECT_FALSE(comms.CommsEnabledComboBox->isEnabled());
    EXPECT_FALSE(polling.CommsEnabledComboBox->isEnabled());
    // Comms are off on a new device, which would leave this box enabled. That it is not comes from
    // the missing right.
    EXPECT_FALSE(polling.UseGlobalSettingsCB->isEnabled());
}

TEST_F(DevicePages, ThePollingPageShowsTheGlobalRatesAndRefusesIntervalsThatDoNotConvert)
{
    TRpsRootNode& node = AddDevice(123);
    auto form = DialogFor(node);
    auto& polling = PageOf<TRPSPollingPropertiesForm>(*form);
    EXPECT_EQ(polling.Label1->text(), "The global polling rates are as follows.\r\n    Alarm polling is 60 (s).\r\n"
                                      "    Regular data polling is 10 (min).");
    EXPECT_EQ(polling.DataPollIntervalEdit->toolTip(), "Can be entered as mins:secs");
    polling.UseGlobalSettingsCB->click();
    // The data interval is given as minutes or as mins:secs. "5:30" gives 330 seconds and "10080"
    // gives 10080 * 60 = 604800. 10081 is refused, so 10080 is the largest number of minutes. The
    // last row has a good data interval and fails on the alarm interval.
    struct TCase {
        const char* Data;
        const char* Alarm;
        int Seconds;  // -1: refused
        // Empty on rows that store. Null means that the row is refused but its wording is not
        // compared, just the number and kind of messages.
        const char* Message;
    } cases[] = {
        {"5:30", "60", 330, ""},
        {"10080", "60", 604800, ""},
        {":", "60", -1, "The data poll interval is not in a valid mins:secs format."},
        {"0:00", "60", -1, "The data poll interval cannot be 0 minutes and 0 seconds."},
        {"10081", "60", -1, nullptr},
        {"7", "0", -1, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Data);
        // Cleared for each row, so that the count of one belongs to this row alone.
        Messages.Entries.clear();
        polling.DataPollIntervalEdit->setText(QString::fromLatin1(c.Data));
        polling.AlarmPollIntervalEdit->setText(QString::fromLatin1(c.Alarm));
        const bool stored = form->ApplyChanges();
        EXPECT_EQ(stored, c.Seconds >= 0);
        if (c.Seconds >= 0) {
            EXPECT_EQ(node.Rps->PollingRates.GetProperties().DataInterval, c.Seconds);
            EXPECT_TRUE(Messages.Entries.empty());
        } else {
            ASSERT_EQ(Messages.Entries.size(), 1u);
            EXPECT_EQ(Messages.Entries[0].Kind, TUserMessageKind::Error);
            if (c.Message) {
                EXPECT_EQ(Messages.Entries[0].Text, c.Message);
            }
        }
    }
    // Own rates show another tree image: the node's image follows the store.
    EXPECT_TRUE(node.HasOwnPollingRates());
}

TEST_F(DevicePages, TheNotesPageNeedsTheDatabaseFromANodeAndFromAHotSpot)
{
    TRpsRootNode& node = AddDevice(124);
    auto fromNode = DialogFor(node);
    EXPECT_EQ(fromNode->PageCount(), 2);
    // The hot spot refers to the node of the same device, so the dialog should find the same
    // device pages through it.
    TMapHotSpotDef hotSpot;
    hotSpot.Node = &node;
    auto fromHotSpot = TPropertiesForm::CreateForHotSpot(nullptr, hotSpot);
    ASSERT_NE(fromHotSpot, nullptr);
    ASSERT_EQ(fromHotSpot->PageCount(), 2);
    // The connection page comes first: no hot-spot page stands before it here, unlike in the last
    // test, which sets a factory and gets three pages.
    EXPECT_NE(dynamic_cast<TRPSCommsPropertiesForm*>(fromHotSpot->Page(0)), nullptr);
}

TEST_F(DevicePages, TheMapPageLoadsClearsAndStoresTheBackground)
{
    const QString picture = Dir() + QStringLiteral("/Site.bmp");
    // Twice as wide as high, so that keeping the aspect ratio gives a size that can be calculated
    // below.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture, "BMP"));
    const QString broken = Dir() + QStringLiteral("/Broken.bmp");
    // Has the name of a picture but not the content, to make loading fail after the file has been
    // found.
    WriteFile(broken, "not a picture");

    TMapNode map(QStringLiteral("Region"));
    map.Background = QStringLiteral("Broken.bmp");
    // Pictures live in the map directory; the node keeps the file name.
    WriteConfig("[Common]\nMap Path=" + Dir().toUtf8() + "\n");
    // The map directory was just written to the configuration file. The reset comes before the
    // dialog is created because the page looks for the background there while loading.
    ResetAppConfig();
    auto form = TPropertiesForm::CreateForMap(nullptr, map);
    auto& page = PageOf<TMapPropertiesForm>(*form);
    form->resize(400, 520);
    form->show();
    EXPECT_EQ(form->PropertiesTabControl->tabText(0), "Map");
    EXPECT_EQ(HelpContextOf(form.get()), 9947);
    EXPECT_EQ(page.NameEdit->text(), "Region");
    EXPECT_TRUE(page.NameEdit->isEnabled());
    // A background that is no picture is dropped on loading.
    EXPECT_TRUE(page.Properties().BackgroundPath.isEmpty());
    // Without a picture there is no aspect ratio to keep, so the box is off and the caption reads
    // "(none)".
    EXPECT_FALSE(page.AspectRatioCheckBox->isEnabled());
    EXPECT_EQ(page.PanelCaption->text(), "(none)");

    // A failed load reports one message and leaves the background empty. The count also shows that
    // the bad background dropped on opening was not reported.
    EXPECT_FALSE(page.LoadPicture(broken));
    EXPECT_EQ(Messages.Entries.size(), 1u);
    EXPECT_TRUE(page.Properties().BackgroundPath.isEmpty());
    ASSERT_TRUE(page.LoadPicture(picture));
    EXPECT_TRUE(page.AspectRatioCheckBox->isEnabled());
    EXPECT_TRUE(page.PanelCaption->text().isEmpty());
    // Without the aspect ratio the picture fills the panel except for one pixel on each side.
    EXPECT_EQ(page.Image1->geometry(), QRect(1, 1, page.Panel1->width() - 2, page.Panel1->height() - 2));
    page.AspectRatioCheckBox->click();
    // The smaller of the two ratios, so that the whole picture fits. A panel of 302 by 102 would
    // give min(300 / 200, 100 / 100) = 1, a width of 200 and a left edge at (302 - 200 - 2) / 2 =
    // 50.
    const double scale = std::min((page.Panel1->width() - 2) / 200.0, (page.Panel1->height() - 2) / 100.0);
    EXPECT_EQ(page.Image1->width(), std::lround(200 * scale));
    EXPECT_EQ(page.Image1->x(), std::lround((page.Panel1->width() - page.Image1->width() - 2) / 2.0));
    form->grab().save(QStringLiteral("/tmp/ovd53-map-page.png"));

    page.NameEdit->setText(QStringLiteral("Coast"));
    ASSERT_TRUE(form->ApplyChanges());
    EXPECT_EQ(map.Caption, "Coast");
    // The picture was loaded by its full path, but the map keeps just the file name.
    EXPECT_EQ(map.Background, "Site.bmp");
    EXPECT_TRUE(map.PreserveAspect);

    page.ClearButton->click();
    EXPECT_FALSE(page.AspectRatioCheckBox->isEnabled());
    EXPECT_FALSE(page.Image1->isVisible());
    ASSERT_TRUE(form->ApplyChanges());
    // Clearing works on the page; the map loses its background through the store that follows.
    EXPECT_TRUE(map.Background.isEmpty());
}

TEST_F(DevicePages, TheOpenersShowTheFittingDialogAndSayWhetherAnythingWasStored)
{
    RegisterPropertiesOpeners();
    ASSERT_TRUE(GetPropertiesOpener());
    ASSERT_TRUE(GetPropertiesOpeners().ForMap);
    TRpsRootNode& node = AddDevice(125);
    int stored = 0;
    // Starts as true, so that the false expected after the cancel must have come from the opener.
    bool result = true;
    WithModal([&] { result = GetPropertiesOpener()(nullptr, node, [&] { ++stored; }); },
              [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    // A cancelled dialog gives false and does not call the function passed for a store.
    EXPECT_FALSE(result);
    EXPECT_EQ(stored, 0);
    WithModal([&] { result = GetPropertiesOpener()(nullptr, node, [&] { ++stored; }); },
              [](QWidget* modal) {
                  auto* form = qobject_cast<TPropertiesForm*>(modal);
                  ASSERT_NE(form, nullptr);
                  EXPECT_EQ(form->PageCount(), 2);
                  // The field is found by its object name on page 1, the polling page. Setting the
                  // text works before the box is clicked, because a disabled line edit still takes
                  // text from code.
                  form->Page(1)->findChild<QLineEdit*>(QStringLiteral("AlarmPollIntervalEdit"))->setText("90");
                  dynamic_cast<TRPSPollingPropertiesForm*>(form->Page(1))->UseGlobalSettingsCB->click();
                  form->okButton->click();
              });
    EXPECT_TRUE(result);
    // One confirmation means one call, and the earlier cancel added nothing.
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(node.Rps->PollingRates.GetAlarmPollInterval(), 90);

    // A device on a map, opened as its hot spot: the hot-spot page comes from its own factory.
    TMapNode map(QStringLiteral("Region"));
    TRps& second = GetRpsList().AddRps(NewRps(126));
    auto child = std::make_unique<TAbrinNode>(QStringLiteral("North"), second, &map);
    // The reference is taken before the child is moved into the map. Only the ownership moves, so
    // it stays valid for as long as the map keeps the node.
    TAbrinNode& north = *child;
    map.AddChild(std::move(child));
    TPropertiesPageForm* hotSpotPage = nullptr;
    // The factory in place before is returned and kept for the end of the test. The new one uses
    // local variables by reference, so it must not outlive this function.
    const THotSpotPageFactory previous = SetHotSpotPageFactory([&](TPropertiesForm&, TMapHotSpotDef& def) {
        EXPECT_EQ(def.Node, &north);
        auto page = CreateForm<TRPSPollingPropertiesForm>(north);
        // A plain pointer for the comparison below; the page itself is handed over to the dialog,
        // so the pointer is good only while that is open.
        hotSpotPage = page.get();
        return std::unique_ptr<TPropertiesPageForm>(std::move(page));
    });
    auto def = std::make_unique<TMapHotSpotDef>();
    def->Node = &north;
    def->Name = QStringLiteral("North");
    map.HotSpots.push_back(std::move(def));
    WithModal([&] { ShowNodeProperties(nullptr, north, TPropertiesTarget::ptHotSpot); },
              [&](QWidget* modal) {
                  auto* form = qobject_cast<TPropertiesForm*>(modal);
                  ASSERT_NE(form, nullptr);
                  // The page from the factory comes first, followed by the two device pages.
                  EXPECT_EQ(form->PageCount(), 3);
                  EXPECT_EQ(form->Page(0), hotSpotPage);
                  form->reject();
              });
    // Puts the old factory back; one left behind would refer to north and hotSpotPage after they
    // are gone.
    SetHotSpotPageFactory(previous);
}

}  // namespace
}  // namespace ovd::test
