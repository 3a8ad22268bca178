// The Comms page and its frame: protocols and help by model, the line list, layouts by protocol and
// line, what is stored for each line, the baud-rate dialog, the modem script editor and the script
// the page commits only when it stores.

#include "PropertiesFixture.h"
#include "../../i18n/forms/LongTexts.h"

#include "app/properties/BaudRateFrm.h"
#include "app/properties/CommsSettingsFrme.h"
#include "app/properties/EditModemScriptFrm.h"
#include "app/properties/RpsCommsPropertiesFrm.h"
#include "core/DisplayTexts.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/ModemScript.h"
#include "devices/framework/Rps.h"
#include "i18n/forms/HelpContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace ovd::test {
namespace {

// Opens the properties dialog on test devices and checks what its Comms page shows, enables,
// stores and refuses. A test adds a device through Open, sets the frame's widgets as a user would,
// and then stores in one of two ways. StoreSettings on the frame fills the properties the page
// keeps, which Kept reads; ApplyChanges on the dialog goes on to write the device's own settings.
// The baud-rate dialog and the script editor are tested alone and then through the buttons that
// open them. The constants here are positions in the line list, and the tests choose a line by
// them.
constexpr int kNetwork = 0;
// The list starts with the network, then come the ports, then the modems. With two ports and two
// modem entries, COM1 is 1, COM2 is 2 and the last modem is 4. Another port or modem in the test
// setup would shift these numbers, and the tests would then pick a different line.
constexpr int kCom2 = 2;
constexpr int kModem = 4;

class CommsPage : public PropertiesFixture {
protected:
    // Adds a device, lets the test change it, and builds the dialog over it. The returned page
    // belongs to Form, so a reference from one call dangles after the next.
    TRPSCommsPropertiesForm& Open(TMonitorType model, const std::function<void(TRps&)>& prepare = {})
    {
        // The number grows with the nodes the test already has, so a test that calls Open in a
        // loop gets a different one for each device: 130 with no node yet, 131 with one.
        TRpsRootNode& node = AddDevice(130 + static_cast<int>(Nodes.size()), model);
        // Runs before the dialog is built, so that the pages load the prepared settings. The check
        // is needed because calling an empty std::function throws.
        if (prepare)
            prepare(*node.Rps);
        // The new dialog is built first and the old one is destroyed by the assignment, so for a
        // moment both exist.
        Form = DialogFor(node);
        return PageOf<TRPSCommsPropertiesForm>(*Form);
    }
    // Looks the page up on each call, so it follows Form to the dialog opened last.
    TCommsSettingsFrame& Frame() { return *PageOf<TRPSCommsPropertiesForm>(*Form).CSFrame; }
    // Reads the page's own copy of the settings and not the device's, which lets a test check the
    // result of StoreSettings without applying the dialog.
    const TCommsSettingsProperties& Kept()
    {
        return PageOf<TRPSCommsPropertiesForm>(*Form).KeptProperties().RpsProperties->CommsSettings;
    }
    QStringList Items(const QComboBox* list) const
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }
    // The dialog goes before the nodes its pages look at.
    void TearDown() override
    {
        Form.reset();
        PropertiesFixture::TearDown();
    }
    // Holds one dialog at a time. It is null until the first Open, and Frame and Kept dereference
    // it without a check.
    std::unique_ptr<TPropertiesForm> Form;
};

TEST_F(CommsPage, EachModelOffersItsProtocolsUnderItsHelpTopic)
{
    struct TCase {
        TMonitorType Model;
        QStringList Protocols;
        int Help;
        // False just for Lisko, whose list has a single protocol and so nothing to choose.
        bool ProtocolListEnabled;
        bool MorraBox;
    } cases[] = {
        {TMonitorType::Fyrna, {"SNMP", "TarselP", "TarselP Passthrough"}, 9941, true, false},
        {TMonitorType::Lisko, {"Lisko"}, 9945, false, false},
        {TMonitorType::Morra, {"TarselP", "TarselP Passthrough"}, 9946, true, true},
        {TMonitorType::Belko, {"TarselP", "TarselP Passthrough"}, 9942, true, false},
        {TMonitorType::Gelvo, {"TarselP", "TarselP Passthrough"}, 9951, true, false},
        {TMonitorType::Pontal, {"TarselP", "TarselP Passthrough"}, 9925, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        TRPSCommsPropertiesForm& page = Open(c.Model);
        // The tab carries the name of the model, so this also proves that the dialog was rebuilt
        // for this case.
        EXPECT_EQ(Form->PropertiesTabControl->tabText(0), MonitorTypeEnumName(c.Model));
        EXPECT_EQ(Items(page.CSFrame->ProtocolComboBox), c.Protocols);
        EXPECT_EQ(HelpContextOf(&page), c.Help);
        EXPECT_EQ(page.CSFrame->ProtocolComboBox->isEnabled(), c.ProtocolListEnabled);
        // isVisibleTo asks whether the box would show if the page did. The dialog is not shown in
        // this test, so isVisible would be false for every model.
        EXPECT_EQ(page.FyrnaAttachedToMorraCB->isVisibleTo(&page), c.MorraBox);
    }
}

TEST_F(CommsPage, TheLineListHoldsTheNetworkThePortsAndTheModems)
{
    TRPSCommsPropertiesForm& page = Open(TMonitorType::Abrin);
    // Entries 3 and 4 have the same text, so a text does not identify a line; the tests select by
    // index for that reason.
    EXPECT_EQ(Items(page.CSFrame->TarselpConnectUsingComboBox),
              (QStringList{"Local Network", "COM1", "COM2", "ttyACM0", "ttyACM0"}));
    // A new device is on COM1.
    EXPECT_EQ(page.CSFrame->TarselpConnectUsingComboBox->currentIndex(), 1);
    EXPECT_EQ(page.CSFrame->SelectedLineKind(), TCommsSettingsFrame::TLineKind::Port);
}

// What the frame shows and stores on each line.
TEST_F(CommsPage, EachLineShowsItsFieldsAndStoresItsLinkPortAndAddress)
{
    // One row is one choice of model, line and protocol, with the fields it should show and the
    // values it should store.
    struct TCase {
        const char* Name;
        TMonitorType Model;
        int Line;
        // A position in the model's protocol list: for Abrin 1 is pass-through, while Lisko has
        // only 0.
        int Protocol;
        TLinkType Link;
        // The network rows expect "COM1", the port a new device starts with, because choosing the
        // network does not clear it. A modem line stores an empty port.
        const char* Port;
        // "7" and "9" are the texts typed into the two address fields below. A modem line that
        // shows no address field stores a fixed value instead: "0" with TarselP and "1" with
        // Lisko.
        const char* Address;
        bool Server;
        bool TarselAddress;
        bool Phone;
        // Whether EditPhoneBookButton is enabled, which these rows expect on COM ports and not on
        // the network or a modem.
        bool More;
    } cases[] = {
        {"network", TMonitorType::Abrin, kNetwork, 0, ltEthernet, "COM1", "7", true, true, false, false},
        {"COM port", TMonitorType::Abrin, kCom2, 0, ltDirect, "COM2", "7", false, true, false, true},
        {"modem, TarselP", TMonitorType::Abrin, kModem, 0, ltTapiModem, "", "0", false, false, true, false},
        {"modem, pass-through", TMonitorType::Abrin, kModem, 1, ltTapiModem, "", "7", false, true, true, false},
        {"modem, Lisko", TMonitorType::Lisko, kModem, 0, ltTapiModem, "", "1", false, false, true, false},
        {"COM port, Lisko", TMonitorType::Lisko, kCom2, 0, ltDirect, "COM2", "9", false, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh device and dialog for each row, so that no field or kept value carries over from
        // the row before.
        Open(c.Model);
        TCommsSettingsFrame& frame = Frame();
        frame.ProtocolComboBox->setCurrentIndex(c.Protocol);
        frame.TarselpConnectUsingComboBox->setCurrentIndex(c.Line);
        // Both address fields are filled, also the hidden one, and with different values. The
        // stored address then tells which field was read: "7" came from this one, "9" from the
        // Lisko one.
        frame.TarselpAddressEdit->setText(QStringLiteral("7"));
        frame.LiskoAddressEdit->setText(QStringLiteral("9"));
        frame.PhoneNumberEdit->setText(QStringLiteral("5551234"));
        EXPECT_TRUE(Form->ApplyButton->isEnabled());
        EXPECT_EQ(frame.WinsockAddressEdit->isVisibleTo(&frame), c.Server);
        EXPECT_EQ(frame.WinsockTelnetCheckBox->isVisibleTo(&frame), c.Server);
        EXPECT_EQ(frame.TarselpAddressEdit->isVisibleTo(&frame), c.TarselAddress);
        EXPECT_EQ(frame.PhoneNumberEdit->isVisibleTo(&frame), c.Phone);
        // Lisko shows its address on a port but not on a modem, which is why the stored address in
        // its modem row is "1" and not the typed "9".
        EXPECT_EQ(frame.LiskoAddressEdit->isVisibleTo(&frame), c.Model == TMonitorType::Lisko && !c.Phone);
        EXPECT_EQ(frame.ModemLogonCheckBox->isVisibleTo(&frame), c.Phone && c.Model != TMonitorType::Lisko);
        EXPECT_EQ(frame.EditPhoneBookButton->isEnabled(), c.More);
        // Goes no further than the page's kept properties; the device is not written here, so the
        // checks below read Kept.
        ASSERT_TRUE(frame.StoreSettings());
        EXPECT_EQ(Kept().LinkType, c.Link);
        EXPECT_EQ(Kept().Port, c.Port);
        EXPECT_EQ(Kept().Address, c.Address);
        // The number was typed in every row, but it is stored only where the line is a modem;
        // elsewhere it comes out empty.
        EXPECT_EQ(Kept().PhoneNumber, c.Phone ? "5551234" : "");
    }
}

TEST_F(CommsPage, AModemWithPassThroughMovesThePhoneNumberBelowTheAddressAndAPortPutsItBack)
{
    Open(TMonitorType::Abrin);
    TCommsSettingsFrame& frame = Frame();
    Form->resize(400, 560);
    // The dialog has to be shown because this test compares real positions and asks isVisible,
    // which is false in a hidden window.
    Form->show();
    // Activating the layout carries out a pending change at once. Without it the geometry could
    // still be the one from before the line or protocol changed.
    const auto top = [&](QWidget* w) {
        frame.layout()->activate();
        return w->geometry().top();
    };
    frame.ProtocolComboBox->setCurrentIndex(0);
    frame.TarselpConnectUsingComboBox->setCurrentIndex(kModem);
    EXPECT_FALSE(frame.SerialFieldsMoved());
    // TarselP over a modem hides the address field, and the phone number takes the same row.
    EXPECT_EQ(top(frame.PhoneNumberEdit), top(frame.TarselpAddressEdit));
    // Remembered as the normal place of the serial number, to compare with after the fields have
    // moved and come back.
    const int defaultSerial = top(frame.ExpectedSerialNumberEdit);
    Form->grab().save(QStringLiteral("/tmp/ovd53-comms-modem.png"));

    // Pass-through needs an address and a phone number together, so the shared row no longer
    // serves both: the phone number goes below the address and the serial number below that.
    frame.ProtocolComboBox->setCurrentIndex(1);
    EXPECT_TRUE(frame.SerialFieldsMoved());
    EXPECT_TRUE(frame.TarselpAddressEdit->isVisible());
    EXPECT_GT(top(frame.PhoneNumberEdit), top(frame.TarselpAddressEdit));
    EXPECT_GT(top(frame.ExpectedSerialNumberEdit), top(frame.PhoneNumberEdit));
    Form->grab().save(QStringLiteral("/tmp/ovd53-comms-modem-compact.png"));

    // Index 1 is COM1. Leaving the modem must undo the move completely, so the serial number has
    // to be back at exactly the row it had before.
    frame.TarselpConnectUsingComboBox->setCurrentIndex(1);
    EXPECT_FALSE(frame.SerialFieldsMoved());
    EXPECT_EQ(top(frame.ExpectedSerialNumberEdit), defaultSerial);
    Form->grab().save(QStringLiteral("/tmp/ovd53-comms-port.png"));
    frame.TarselpConnectUsingComboBox->setCurrentIndex(kNetwork);
    Form->grab().save(QStringLiteral("/tmp/ovd53-comms-network.png"));
}

TEST_F(CommsPage, SnmpStoresTheTypedAddressAndKeepsTheLink)
{
    // The device is on SNMP before the dialog opens, so the frame comes up in that layout and the
    // test does not have to choose the protocol.
    TRPSCommsPropertiesForm& page = Open(TMonitorType::Fyrna, [](TRps& rps) {
        rps.CommsSettings->Protocol = cpSNMP;
        rps.CommsSettings->Address = QStringLiteral("10.1.1.1");
        rps.CommsSettings->LinkType = ltEthernet;
    });
    TCommsSettingsFrame& frame = *page.CSFrame;
    // SNMP has its own address field and its own connection list; the TarselP list is hidden
    // meanwhile.
    EXPECT_TRUE(frame.IPEdit->isVisibleTo(&frame));
    EXPECT_TRUE(frame.SnmpConnectUsingComboBox->isVisibleTo(&frame));
    EXPECT_FALSE(frame.TarselpConnectUsingComboBox->isVisibleTo(&frame));
    EXPECT_FALSE(frame.EditPhoneBookButton->isEnabled());
    EXPECT_EQ(frame.IPEdit->text(), "10.1.1.1");
    frame.IPEdit->setText(QStringLiteral("10.2.3.4"));
    // Applies the whole dialog, so from here on the device's settings are checked and not the
    // page's copy.
    ASSERT_TRUE(Form->ApplyChanges());
    EXPECT_EQ(page.Rps()->CommsSettings->Address, "10.2.3.4");
    EXPECT_EQ(page.Rps()->CommsSettings->LinkType, ltEthernet);
    EXPECT_EQ(page.Rps()->CommsSettings->Protocol, cpSNMP);

    // An address that is not one is refused with the settings' own message.
    frame.IPEdit->setText(QStringLiteral("nowhere"));
    EXPECT_FALSE(Form->ApplyChanges());
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_TRUE(Messages.Entries[0].Text.startsWith("\"nowhere\" is not a valid IP address"));
    EXPECT_EQ(page.Rps()->CommsSettings->Address, "10.2.3.4");
}

TEST_F(CommsPage, AServerPortOutsideOneTo65535IsRefusedWhereItWasTyped)
{
    Open(TMonitorType::Abrin);
    TCommsSettingsFrame& frame = Frame();
    frame.TarselpConnectUsingComboBox->setCurrentIndex(kNetwork);
    // A valid port stored first is the baseline: each refusal below must leave exactly this value
    // on the device.
    frame.WinsockPortEdit->setText(QStringLiteral("14001"));
    ASSERT_TRUE(Form->ApplyChanges());
    Form->show();
    // hasFocus is true only in the active window, so without this the focus check below would fail
    // whatever the page did.
    QApplication::setActiveWindow(Form.get());
    // The limits are tried from both sides: 65535 is stored and 65536 refused, 0 is refused as
    // well. " 0080 " is stored as "80", the number without its blanks and leading zeros. Refused
    // rows come first because they expect 14001 on the device, and an accepted row changes that; a
    // new refused row belongs before the accepted ones.
    struct TCase {
        const char* Typed;
        const char* Stored;  // null: refused
    } cases[] = {
        {"99999", nullptr}, {"0", nullptr}, {"-1", nullptr}, {"80x", nullptr}, {"65536", nullptr},
        {"65535", "65535"}, {" 0080 ", "80"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Messages.Entries.clear();
        // Moves the focus away first, so that finding it on the port field afterwards proves the
        // refusal put it there.
        frame.ProtocolComboBox->setFocus();
        frame.WinsockPortEdit->setText(QString::fromLatin1(c.Typed));
        const TRps& rps = *PageOf<TRPSCommsPropertiesForm>(*Form).Rps();
        if (c.Stored) {
            ASSERT_TRUE(Form->ApplyChanges());
            EXPECT_EQ(rps.CommsSettings->IpPort, c.Stored);
            continue;
        }
        EXPECT_FALSE(Form->ApplyChanges());
        ASSERT_EQ(Messages.Entries.size(), 1u);
        EXPECT_EQ(Messages.Entries[0].Text, "The Server port must be within the range 1 to 65535.");
        EXPECT_EQ(rps.CommsSettings->IpPort, "14001");
        // The wrong text stays in the field for the user to correct.
        EXPECT_EQ(frame.WinsockPortEdit->text(), c.Typed);
        EXPECT_TRUE(frame.WinsockPortEdit->hasFocus());
        // Restores the baseline before the next row, so that the dialog starts from a stored,
        // valid state.
        frame.WinsockPortEdit->setText(QStringLiteral("14001"));
        ASSERT_TRUE(Form->ApplyChanges());
    }
}

// Every text of the page is shown whole on every line, in the program's words and in a language whose
// words are longer: the dialog widens rather than cut a text.
TEST_F(CommsPage, EveryTextIsShownWholeOnEveryLineAlsoInALongerLanguage)
{
    // Filled by the first pass and used by the second, which builds its longer translations from
    // these texts. The loop must therefore run with false before true.
    QStringList natives;
    for (const bool longer : {false, true}) {
        SCOPED_TRACE(longer ? "longer" : "own");
        if (longer) {
            // The old window is destroyed before its replacement is built, so two main windows do
            // not exist at once.
            MainForm.reset();
            MainForm = std::make_unique<TRightsMainForm>(LongerTextRows(natives), kFrench);
            SetMainWindowDictionary(MainForm->OwnDictionary());
        }
        Open(TMonitorType::Abrin);
        Form->show();
        TCommsSettingsFrame& frame = Frame();
        for (const int line : {kNetwork, kCom2, kModem}) {
            frame.TarselpConnectUsingComboBox->setCurrentIndex(line);
            SettleLayouts();
            // Checked on each line because the lines show different fields, and a text that fits
            // on one says nothing about the others.
            EXPECT_EQ(ClippedTexts(*Form), QStringList{}) << line;
            natives << ShownTexts(*Form);
            const QString out = qEnvironmentVariable("OVD_RENDER_DIR");
            // Pictures are written only when the environment variable names a directory; a normal
            // run leaves none.
            if (!out.isEmpty())
                Form->grab().save(QStringLiteral("%1/comms-page-%2-%3.png").arg(out).arg(longer).arg(line));
        }
        if (longer) {
            // Proves that the longer words were really in use. Without this the second pass could
            // run on the program's own words and still succeed.
            EXPECT_TRUE(frame.TarselpConnectUsingComboBox->itemText(kNetwork).endsWith(kLongerText));
        }
        // The dialog has to go before the next round replaces the main window and its dictionary.
        Form.reset();
    }
    // The dictionary comes from this test's main window, so it is taken out of use before that
    // window goes.
    SetMainWindowDictionary(nullptr);
}

TEST_F(CommsPage, TheBaudRateDialogOffersTheProtocolsRates)
{
    struct TCase {
        TCommProtocol Protocol;
        // 600 is not among the rates offered, so that row expects no button to be checked.
        quint32 Current;
        QStringList Rates;
    } cases[] = {
        {cpTarselP, 4800, {"19200", "9600", "4800", "2400", "1200"}},
        {cpTarselPPassthrough, 600, {"19200", "9600", "4800", "2400", "1200"}},
        {cpLisko, 2400, {"9600", "2400"}},
        {cpRCP, 19200, {"19200"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(CommProtocolNames[c.Protocol]);
        TCommsSettingsProperties props;
        props.Protocol = c.Protocol;
        props.BaudRate = c.Current;
        props.Port = QStringLiteral("COM2");
        // The dialog works on props itself: the rate chosen below is read from the same object
        // after OK.
        auto form = CreateForm<TBaudRateForm>(props);
        EXPECT_EQ(form->windowTitle(), "COM2 Properties");
        EXPECT_EQ(form->BaudRateRadioGroup->title(),
                  QStringLiteral("Baud Rate for the %1 protocol").arg(QLatin1String(CommProtocolTexts[c.Protocol])));
        // Twenty for each rate and twenty more: five rates give 120, two give 60, one gives 40.
        EXPECT_EQ(form->BaudRateRadioGroup->height(), (c.Rates.size() + 1) * 20);
        QStringList rates;
        QString checked;
        for (QRadioButton* b : form->RateButtons) {
            rates << b->text();
            if (b->isChecked())
                checked = b->text();
        }
        EXPECT_EQ(rates, c.Rates);
        // 4800 is in its list and must be checked; 600 is not, so the expected text is empty, as
        // checked stays when no button is on.
        EXPECT_EQ(checked, c.Rates.contains(QString::number(c.Current)) ? QString::number(c.Current) : QString());
        // The last button is the lowest rate offered, for example 1200 with TarselP. With a single
        // rate it is the one already checked.
        form->RateButtons.back()->click();
        form->OKButton->click();
        EXPECT_EQ(form->result(), mrOk);
        EXPECT_EQ(props.BaudRate, c.Rates.back().toUInt());
    }
}

TEST_F(CommsPage, MoreOnAPortOpensTheBaudRateDialogAndItsChoiceIsAChange)
{
    Open(TMonitorType::Abrin);
    TCommsSettingsFrame& frame = Frame();
    frame.TarselpConnectUsingComboBox->setCurrentIndex(kCom2);
    // The line change counts as a change; start from a clean dialog for the baud rate alone.
    ASSERT_TRUE(Form->ApplyChanges());
    EXPECT_FALSE(Form->ApplyButton->isEnabled());
    // The click opens a modal dialog, so the second function does its work while that dialog is
    // open.
    WithModal([&] { frame.EditPhoneBookButton->click(); },
              [&](QWidget* modal) {
                  auto* baud = qobject_cast<TBaudRateForm*>(modal);
                  ASSERT_NE(baud, nullptr);
                  modal->grab().save(QStringLiteral("/tmp/ovd53-baud-rate.png"));
                  // The second button is 9600 for TarselP, the rate expected on the device below.
                  baud->RateButtons[1]->click();
                  baud->OKButton->click();
              });
    EXPECT_TRUE(Form->ApplyButton->isEnabled());
    ASSERT_TRUE(Form->ApplyChanges());
    EXPECT_EQ(Nodes.back()->Rps->CommsSettings->BaudRate, 9600u);
    EXPECT_EQ(Nodes.back()->Rps->CommsSettings->Port, "COM2");

    // The log-off message cancels the dialog.
    WithModal([&] { frame.EditPhoneBookButton->click(); },
              [&](QWidget* modal) { SendMessage(modal, WM_CLOSE_MODAL_DIALOGS); });
    // The dialog was clean after the store above, so a disabled Apply button shows that the
    // cancelled dialog counted as no change.
    EXPECT_FALSE(Form->ApplyButton->isEnabled());
}

TEST_F(CommsPage, TheScriptEditorShowsStepsAndEnablesItsButtonsByTheRules)
{
    // The two lists are paired by position: step 0 waits for "login:" and sends "ovd". An empty
    // text leaves out its half, so step 1 only sends "go".
    TModemScript script;
    script.Expects = {QStringLiteral("login:"), QString()};
    script.Replies = {QStringLiteral("ovd"), QStringLiteral("go")};
    auto form = CreateForm<TEditModemScriptForm>(&script);
    const auto lines = [&] {
        QStringList texts;
        for (int i = 0; i < form->LinesListBox->count(); ++i)
            texts << form->LinesListBox->item(i)->text();
        return texts;
    };
    // Five digits in the order OK, Add, Insert, Replace, Delete, 1 meaning enabled. "10000"
    // therefore means that only OK can be pressed.
    const auto enabled = [&] {
        QString s;
        for (QPushButton* b : {form->OKButton, form->AddButton, form->InsertButton, form->ReplaceButton, form->DeleteButton})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    EXPECT_EQ(lines(), (QStringList{"Wait for \"login:\" then send \"ovd\"", "Send \"go\""}));
    EXPECT_EQ(enabled(), "10000");
    form->PromptEdit->setText(QStringLiteral("OK"));
    // Any text is enough for Add, but Insert also needs a selected step, and none is selected yet.
    EXPECT_EQ(enabled(), "11000");
    form->AddButton->click();
    EXPECT_EQ(lines().last(), "Wait for \"OK\"");

    // A line clicked loads its texts; Replace waits for a difference.
    QTest::mouseClick(form->LinesListBox->viewport(), Qt::LeftButton, {},
                      form->LinesListBox->visualItemRect(form->LinesListBox->item(0)).center());
    EXPECT_EQ(form->PromptEdit->text(), "login:");
    EXPECT_EQ(form->ReplyEdit->text(), "ovd");
    // The fields equal the selected step, so Replace stays off while Insert and Delete are on.
    EXPECT_EQ(enabled(), "11101");
    form->ReplyEdit->setText(QStringLiteral("admin"));
    EXPECT_EQ(enabled(), "11111");
    form->ReplaceButton->click();
    EXPECT_EQ(lines().first(), "Wait for \"login:\" then send \"admin\"");
    form->PromptEdit->clear();
    form->ReplyEdit->setText(QStringLiteral("AT"));
    // Inserts before the selected step, which is still the first. The empty prompt makes it a step
    // that only sends.
    form->InsertButton->click();
    EXPECT_EQ(lines(), (QStringList{"Send \"AT\"", "Wait for \"login:\" then send \"admin\"", "Send \"go\"",
                                    "Wait for \"OK\""}));
    // Delete selects the step that takes the place and loads it.
    form->LinesListBox->setCurrentRow(1);
    // Row 1 is the "login:" step. Once it is gone, "go" moves up into row 1 and its text is
    // loaded.
    form->DeleteButton->click();
    EXPECT_EQ(form->LinesListBox->currentRow(), 1);
    EXPECT_EQ(form->ReplyEdit->text(), "go");
    form->PromptEdit->clear();
    form->ReplyEdit->clear();
    // With both fields empty there is nothing to add, insert or replace, but a step is still
    // selected and can be deleted.
    EXPECT_EQ(enabled(), "10001");
    form->resize(420, 340);
    form->show();
    form->grab().save(QStringLiteral("/tmp/ovd53-script-editor.png"));

    // The script shown is not touched; OK hands back the edited steps.
    EXPECT_EQ(script.Replies, (QStringList{"ovd", "go"}));
    const std::shared_ptr<TModemScript> edited = form->Script();
    // Three steps remain, again paired by position: send "AT", send "go", wait for "OK". The half
    // left out is an empty text, which keeps both lists equally long.
    EXPECT_EQ(edited->Expects, (QStringList{"", "", "OK"}));
    EXPECT_EQ(edited->Replies, (QStringList{"AT", "go", ""}));
}

TEST_F(CommsPage, AScriptConfirmedInTheEditorReachesTheDeviceOnlyWhenTheDialogStores)
{
    auto original = std::make_shared<TModemScript>();
    original->Expects = {QStringLiteral("login:")};
    original->Replies = {QStringLiteral("ovd")};
    // Puts the device on a modem with the very object original points to, not a copy, so a change
    // made in place would show up in original.
    const auto onModem = [&](TRps& rps) {
        rps.CommsSettings->LinkType = ltTapiModem;
        rps.CommsSettings->ModemName = QStringLiteral("ttyACM0");
        rps.CommsSettings->PhoneNumber = QStringLiteral("5551234");
        rps.CommsSettings->ModemScript = original;
    };
    // The editor adds a step sending ATZ and is confirmed.
    const auto addStep = [](TCommsSettingsFrame& frame) {
        WithModal([&] { frame.LogonScriptButton->click(); },
                  [&](QWidget* modal) {
                      auto* editor = qobject_cast<TEditModemScriptForm*>(modal);
                      ASSERT_NE(editor, nullptr);
                      editor->ReplyEdit->setText(QStringLiteral("ATZ"));
                      editor->AddButton->click();
                      editor->OKButton->click();
                  });
    };
    TRPSCommsPropertiesForm& page = Open(TMonitorType::Abrin, onModem);
    TCommsSettingsFrame& frame = *page.CSFrame;
    // The line was found from the device's link type and modem name; the test did not choose it.
    ASSERT_EQ(frame.SelectedLineKind(), TCommsSettingsFrame::TLineKind::Modem);
    // The box is checked because the device has a script.
    EXPECT_TRUE(frame.ModemLogonCheckBox->isChecked());
    EXPECT_TRUE(frame.LogonScriptButton->isEnabled());
    EXPECT_FALSE(frame.EditPhoneBookButton->isEnabled());
    addStep(frame);
    EXPECT_TRUE(Form->ApplyButton->isEnabled());
    // The frame now holds the edited script while the device still points to the original. The
    // pointer comparison below would also catch an equal copy being stored too early.
    EXPECT_EQ(frame.ModemScript()->Replies, (QStringList{"ovd", "ATZ"}));
    EXPECT_EQ(original->Replies, QStringList{"ovd"});
    EXPECT_EQ(page.Rps()->CommsSettings->ModemScript, original);
    // Cancel leaves the device's script as it was.
    Form->reject();
    EXPECT_EQ(page.Rps()->CommsSettings->ModemScript, original);
    EXPECT_EQ(original->Replies, QStringList{"ovd"});

    // A second device takes the same original. It still has one step, so the result is again "ovd"
    // followed by "ATZ" and not a third step.
    TRPSCommsPropertiesForm& again = Open(TMonitorType::Abrin, onModem);
    addStep(*again.CSFrame);
    ASSERT_TRUE(Form->ApplyChanges());
    ASSERT_NE(again.Rps()->CommsSettings->ModemScript, nullptr);
    EXPECT_EQ(again.Rps()->CommsSettings->ModemScript->Replies, (QStringList{"ovd", "ATZ"}));
    EXPECT_EQ(again.Rps()->CommsSettings->LinkType, ltTapiModem);
    // TarselP over a modem stores "0", the same as in the table of lines above.
    EXPECT_EQ(again.Rps()->CommsSettings->Address, "0");
}

TEST_F(CommsPage, ModemLogonWithoutAScriptStoresNothing)
{
    TRPSCommsPropertiesForm& page = Open(TMonitorType::Abrin);
    TCommsSettingsFrame& frame = *page.CSFrame;
    frame.TarselpConnectUsingComboBox->setCurrentIndex(kModem);
    frame.PhoneNumberEdit->setText(QStringLiteral("5551234"));
    // This device was given no script, so ticking the box asks for a logon that has nothing to
    // send.
    frame.ModemLogonCheckBox->click();
    EXPECT_TRUE(frame.LogonScriptButton->isEnabled());
    EXPECT_FALSE(Form->ApplyChanges());
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_EQ(Messages.Entries[0].Text, "Modem Logon has been checked but no modem script is defined.");
    EXPECT_EQ(Messages.Entries[0].Kind, TUserMessageKind::Information);
    // The modem line was refused together with the missing script: the device is still on the
    // direct link it started with.
    EXPECT_EQ(page.Rps()->CommsSettings->LinkType, ltDirect);
}

TEST_F(CommsPage, TheMorraBoxSaysWhetherTheMorraIsAttached)
{
    TRPSCommsPropertiesForm& page = Open(TMonitorType::Morra, [](TRps& rps) {
        // The reference cast throws if the device is not a TTestMorra, so a wrong model ends the
        // test here.
        dynamic_cast<TTestMorra&>(rps).Standalone = false;
    });
    EXPECT_TRUE(page.FyrnaAttachedToMorraCB->isChecked());
    page.FyrnaAttachedToMorraCB->click();
    EXPECT_TRUE(Form->ApplyButton->isEnabled());
    ASSERT_TRUE(Form->ApplyChanges());
    // The box is the reverse of Standalone: checked means attached, so unchecking it stores true.
    EXPECT_TRUE(dynamic_cast<TTestMorra&>(*page.Rps()).Standalone);
}

}  // namespace
}  // namespace ovd::test
