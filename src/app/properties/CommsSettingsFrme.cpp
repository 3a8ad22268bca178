/*
 * Edits one TCommsSettingsProperties: LoadSettings fills the controls from it, the layout methods
 * show the fields that the protocol and line call for, and StoreSettings writes the controls back.
 * The settings are held by pointer in FProps, null until the first load, and the protocol, port
 * and baud rate can reach them before a store. What a line entry means follows from its index,
 * compared with FNetworkIndex and FLastComPortIndex, so the list has to be filled before it is
 * interpreted. Changes are reported through SettingsChanged, which calls OnSettingsChanged when
 * one is set.
 */
#include "app/properties/CommsSettingsFrme.h"

#include "app/properties/BaudRateFrm.h"
#include "app/properties/EditModemScriptFrm.h"
#include "app/properties/RPSPropertiesFrm.h"
#include "comms/devices/AvailablePorts.h"
#include "core/DisplayTexts.h"
#include "core/IntList.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "db/forms/NamedControls.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/ModemScript.h"
#include "forms/MultilingualFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

namespace ovd {

namespace {

// Rows of the frame's grid. The phone number and the serial number move between the serial rows.
enum TRow : int {
    // The values are used directly as grid row indexes, so their order is the order on the screen.
    // kRowEnd holds no widget; it takes the spare height and keeps the rows above together.
    kRowProtocol,
    kRowLine,
    kRowAddress,
    kRowSerial,
    kRowSerialMoved,
    kRowBevel,
    kRowLogon,
    kRowCallback,
    kRowServerAddress,
    kRowServerPort,
    kRowTelnet,
    kRowEnd,
};

const QString kFirstPort = QStringLiteral("COM1");
// Stored as the address of a cpTarselP modem line, where the address edit is hidden.
const QString kModemTarselAddress = QStringLiteral("0");
// The same for a cpLisko modem line.
const QString kModemLiskoAddress = QStringLiteral("1");
// Put into IPEdit when the loaded protocol is a serial one, whose address is no IP address, so
// that a switch to a network protocol starts with an entry.
const QString kDefaultIpAddress = QStringLiteral("2.1.1.1");

// These protocols work with SnmpConnectUsingComboBox and IPEdit. The others use
// TarselpConnectUsingComboBox and the serial fields, and most methods below branch on this first.
bool IsNetworkProtocol(TCommProtocol protocol)
{
    return protocol == cpSNMP || protocol == cpIPCP;
}

QLineEdit* NewEdit(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QCheckBox* NewCheckBox(QWidget* parent, const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// Selects the first item of that text from index from on, or none.
void SelectText(QComboBox* list, const QString& text, int from = 0)
{
    // Case is ignored, so "com3" finds "COM3". A negative from counts as 0, and one past the end
    // finds nothing and clears the selection.
    for (int i = std::max(from, 0); i < list->count(); ++i) {
        if (list->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            list->setCurrentIndex(i);
            return;
        }
    }
    list->setCurrentIndex(-1);
}

}  // namespace

// Copies the script field by field into a new object, so a field added to TModemScript must be
// added here too or it is lost when settings are loaded.
std::shared_ptr<TModemScript> CopyModemScript(const TModemScript& script)
{
    auto copy = std::make_shared<TModemScript>();
    copy->Expects = script.Expects;
    copy->Replies = script.Replies;
    return copy;
}

// Creates every control once; later calls only show, hide, move, enable or fill them. Signals are
// connected last, so the initial texts set here report no change. The protocol and line lists stay
// empty until LoadSettings.
TCommsSettingsFrame::TCommsSettingsFrame(QWidget* parent)
    : QWidget(parent), FProtocols{cpTarselP, cpTarselPPassthrough}
{
    setObjectName(QStringLiteral("CSFrame"));
    FGrid = new QGridLayout(this);
    FGrid->setContentsMargins(0, 0, 0, 0);
    ProtocolLabel = NewLabel(this, QStringLiteral("ProtocolLabel"), QStringLiteral("&Protocol:"));
    ProtocolComboBox = new QComboBox(this);
    ProtocolComboBox->setObjectName(QStringLiteral("ProtocolComboBox"));
    ProtocolComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ProtocolLabel->setBuddy(ProtocolComboBox);
    ConnectUsingLabel = NewLabel(this, QStringLiteral("ConnectUsingLabel"), QStringLiteral("&Connect Using:"));
    TarselpConnectUsingComboBox = new QComboBox(this);
    TarselpConnectUsingComboBox->setObjectName(QStringLiteral("TarselpConnectUsingComboBox"));
    SnmpConnectUsingComboBox = new QComboBox(this);
    SnmpConnectUsingComboBox->setObjectName(QStringLiteral("SnmpConnectUsingComboBox"));
    TarselpConnectUsingComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    EditPhoneBookButton = NewButton(this, QStringLiteral("EditPhoneBookButton"), QStringLiteral("&More..."));
    IPAddressLabel = NewLabel(this, QStringLiteral("IPAddressLabel"), QStringLiteral("&IP Address:"));
    IPEdit = NewEdit(this, QStringLiteral("IPEdit"));
    PhoneNumberLabel = NewLabel(this, QStringLiteral("PhoneNumberLabel"), QStringLiteral("P&hone Number:"));
    PhoneNumberEdit = NewEdit(this, QStringLiteral("PhoneNumberEdit"));
    TarselpAddressLabel = NewLabel(this, QStringLiteral("TarselpAddressLabel"), QStringLiteral("&TarselP Address:"));
    TarselpAddressEdit = NewEdit(this, QStringLiteral("TarselpAddressEdit"));
    LiskoAddressLbl = NewLabel(this, QStringLiteral("LiskoAddressLbl"), QStringLiteral("A&ddress:"));
    LiskoAddressEdit = NewEdit(this, QStringLiteral("LiskoAddressEdit"));
    ExpectedSerialNumberLabel = NewLabel(this, QStringLiteral("ExpectedSerialNumberLabel"), QStringLiteral("&Serial No:"));
    ExpectedSerialNumberEdit = NewEdit(this, QStringLiteral("ExpectedSerialNumberEdit"), QStringLiteral("?"));
    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    WinsockAddressLabel = NewLabel(this, QStringLiteral("WinsockAddressLabel"), QStringLiteral("Server &IP Address:"));
    WinsockAddressEdit = NewEdit(this, QStringLiteral("WinsockAddressEdit"), QStringLiteral("localhost"));
    WinsockPortLabel = NewLabel(this, QStringLiteral("WinsockPortLabel"), QStringLiteral("Ser&ver Port:"));
    WinsockPortEdit = NewEdit(this, QStringLiteral("WinsockPortEdit"), QStringLiteral("14000"));
    WinsockTelnetLabel = NewLabel(this, QStringLiteral("WinsockTelnetLabel"), QStringLiteral("&Telnet:"));
    WinsockTelnetCheckBox = NewCheckBox(this, QStringLiteral("WinsockTelnetCheckBox"), QString());
    ModemLogonCheckBox = NewCheckBox(this, QStringLiteral("ModemLogonCheckBox"), QStringLiteral("Modem &Logon:"));
    LogonScriptButton = NewButton(this, QStringLiteral("LogonScriptButton"), QStringLiteral("L&ogon Script"));
    LogonScriptButton->setEnabled(false);
    PollByCallbackCheckBox = NewCheckBox(this, QStringLiteral("PollByCallbackCheckBox"), QStringLiteral("Poll &By Callback:"));
    // The captions stand left of their boxes, as labels do.
    for (QCheckBox* box : {ModemLogonCheckBox, PollByCallbackCheckBox})
        box->setLayoutDirection(Qt::RightToLeft);
    IPAddressLabel->setBuddy(IPEdit);
    PhoneNumberLabel->setBuddy(PhoneNumberEdit);
    TarselpAddressLabel->setBuddy(TarselpAddressEdit);
    LiskoAddressLbl->setBuddy(LiskoAddressEdit);
    ExpectedSerialNumberLabel->setBuddy(ExpectedSerialNumberEdit);
    WinsockAddressLabel->setBuddy(WinsockAddressEdit);
    WinsockPortLabel->setBuddy(WinsockPortEdit);
    WinsockTelnetLabel->setBuddy(WinsockTelnetCheckBox);

    FGrid->addWidget(ProtocolLabel, kRowProtocol, 0);
    // The protocol names are long; nothing stands right of the list.
    FGrid->addWidget(ProtocolComboBox, kRowProtocol, 1, 1, 2, Qt::AlignLeft);
    FGrid->addWidget(ConnectUsingLabel, kRowLine, 0);
    // The two line lists, and the address edits of the protocols, share one place each.
    FGrid->addWidget(TarselpConnectUsingComboBox, kRowLine, 1);
    FGrid->addWidget(SnmpConnectUsingComboBox, kRowLine, 1);
    FGrid->addWidget(EditPhoneBookButton, kRowLine, 2);
    FGrid->addWidget(IPAddressLabel, kRowAddress, 0);
    FGrid->addWidget(IPEdit, kRowAddress, 1);
    FGrid->addWidget(TarselpAddressLabel, kRowAddress, 0);
    FGrid->addWidget(TarselpAddressEdit, kRowAddress, 1);
    FGrid->addWidget(LiskoAddressLbl, kRowAddress, 0);
    FGrid->addWidget(LiskoAddressEdit, kRowAddress, 1);
    FGrid->addWidget(Bevel, kRowBevel, 0, 1, 3);
    FGrid->addWidget(ModemLogonCheckBox, kRowLogon, 0);
    FGrid->addWidget(LogonScriptButton, kRowLogon, 1, Qt::AlignLeft);
    FGrid->addWidget(PollByCallbackCheckBox, kRowCallback, 0);
    FGrid->addWidget(WinsockAddressLabel, kRowServerAddress, 0);
    FGrid->addWidget(WinsockAddressEdit, kRowServerAddress, 1);
    FGrid->addWidget(WinsockPortLabel, kRowServerPort, 0);
    FGrid->addWidget(WinsockPortEdit, kRowServerPort, 1);
    FGrid->addWidget(WinsockTelnetLabel, kRowTelnet, 0);
    FGrid->addWidget(WinsockTelnetCheckBox, kRowTelnet, 1);
    FGrid->setColumnStretch(1, 1);
    FGrid->setRowStretch(kRowEnd, 1);
    // Adds the phone and serial number fields, which the rows above leave out because their rows
    // vary.
    ArrangeSerialFields(false);

    for (QLineEdit* edit : {IPEdit, PhoneNumberEdit, TarselpAddressEdit, LiskoAddressEdit, ExpectedSerialNumberEdit,
                            WinsockAddressEdit, WinsockPortEdit})
        connect(edit, &QLineEdit::textChanged, this, &TCommsSettingsFrame::SettingsChanged);
    // clicked is not emitted by setChecked, so loading the settings reports no change through
    // these boxes; toggled would.
    for (QCheckBox* box : {WinsockTelnetCheckBox, PollByCallbackCheckBox})
        connect(box, &QCheckBox::clicked, this, &TCommsSettingsFrame::SettingsChanged);
    connect(ModemLogonCheckBox, &QCheckBox::clicked, this, [this] {
        LogonScriptButton->setEnabled(FEnabled && ModemLogonCheckBox->isChecked());
        SettingsChanged();
    });
    // The layout goes first because it also writes the new protocol into FProps, so a listener
    // called afterwards finds it there.
    connect(ProtocolComboBox, &QComboBox::currentIndexChanged, this, [this] {
        UpdateProtocolLayout();
        SettingsChanged();
    });
    // Another line may be of another kind (network, port or modem), which changes the fields that
    // apply; they are rearranged before the change is reported.
    connect(TarselpConnectUsingComboBox, &QComboBox::currentIndexChanged, this, [this] {
        UpdateLineLayout(true);
        SettingsChanged();
    });
    // The button opens the baud-rate dialog, which has no use on a network protocol's line.
    connect(SnmpConnectUsingComboBox, &QComboBox::currentIndexChanged, this, [this] {
        EditPhoneBookButton->setEnabled(false);
        SettingsChanged();
    });
    connect(EditPhoneBookButton, &QPushButton::clicked, this, &TCommsSettingsFrame::EditPhoneBookButtonClick);
    connect(LogonScriptButton, &QPushButton::clicked, this, &TCommsSettingsFrame::LogonScriptButtonClick);
}

TCommsSettingsFrame::~TCommsSettingsFrame() = default;

// Takes effect at the next LoadSettings, which rebuilds the list. Until then the list's index
// still belongs to the former vector while SelectedProtocol reads the new one, so set the
// protocols before loading.
void TCommsSettingsFrame::SetProtocols(std::vector<TCommProtocol> protocols)
{
    FProtocols = std::move(protocols);
}

void TCommsSettingsFrame::SetShowSerialNumber(bool value)
{
    if (value == FShowSerialNumber)
        return;
    FShowSerialNumber = value;
    ExpectedSerialNumberLabel->setVisible(value);
    ExpectedSerialNumberEdit->setVisible(value);
    // The phone number's row depends on FShowSerialNumber as well as on compact, so the fields are
    // placed again with the compact state unchanged.
    ArrangeSerialFields(FSerialFieldsMoved);
    // PollByCallbackCheckBox also depends on the flag. Before the first load there are no settings
    // to lay out for.
    if (FProps)
        UpdateProtocolLayout();
}

// Compact puts the phone number on kRowSerial and the serial number one row lower, on
// kRowSerialMoved, leaving kRowAddress to a visible address. Otherwise the serial number stands on
// kRowSerial and the phone number, if the serial number is shown, shares kRowAddress with the
// address edits.
void TCommsSettingsFrame::ArrangeSerialFields(bool compact)
{
    FSerialFieldsMoved = compact;
    // Without the serial number the phone number takes its row, beside the address.
    const int phoneRow = compact || !FShowSerialNumber ? kRowSerial : kRowAddress;
    const int serialRow = compact ? kRowSerialMoved : kRowSerial;
    // Taken out first so that each widget has one place in the grid. On the constructor's call
    // none is in it yet, and removeWidget then does nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{PhoneNumberLabel, PhoneNumberEdit, ExpectedSerialNumberLabel,
                                                      ExpectedSerialNumberEdit})
        FGrid->removeWidget(w);
    FGrid->addWidget(PhoneNumberLabel, phoneRow, 0);
    FGrid->addWidget(PhoneNumberEdit, phoneRow, 1);
    FGrid->addWidget(ExpectedSerialNumberLabel, serialRow, 0);
    FGrid->addWidget(ExpectedSerialNumberEdit, serialRow, 1);
}

// Fills the line list in the order that SelectedLineKind depends on: the network entry if offered,
// then the COM ports, then the modems. A new kind of entry needs a boundary of its own.
void TCommsSettingsFrame::FillConnectUsing()
{
    // clear() and the first addItem change the current index, which would otherwise run the line
    // handler while the two boundaries still describe the old list.
    const QSignalBlocker blocker(TarselpConnectUsingComboBox);
    TarselpConnectUsingComboBox->clear();
    if (NetworkOffered) {
        TarselpConnectUsingComboBox->addItem(TranslateText(QStringLiteral("Local Network")));
        FNetworkIndex = 0;
    } else {
        // No index equals -2, not even the -1 of an empty selection, so no entry is taken for the
        // network.
        FNetworkIndex = -2;
    }
    TIntStringList ports;
    GetAvailablePorts().GetComPorts(ports);
    for (int i = 0; i < ports.Count(); ++i)
        TarselpConnectUsingComboBox->addItem(ports.GetString(i));
    // Taken before the modems are added. With the network entry and two ports it is 3 - 1 = 2,
    // with two ports alone 2 - 1 = 1, and with an empty list -1.
    FLastComPortIndex = TarselpConnectUsingComboBox->count() - 1;
    if (NetworkOffered) {
        QStringList modems;
        GetAvailablePorts().GetModems(modems);
        TarselpConnectUsingComboBox->addItems(modems);
    }
    // Line names are shown whole: the page, and its dialog, widen for the longest one.
    TarselpConnectUsingComboBox->setMinimumWidth(TarselpConnectUsingComboBox->sizeHint().width());
}

// The list's index is also the index into FProtocols. With nothing selected, as when the loaded
// protocol is not among those offered, the settings' own protocol stands, and before any load
// cpTarselP.
TCommProtocol TCommsSettingsFrame::SelectedProtocol() const
{
    const int index = ProtocolComboBox->currentIndex();
    if (index >= 0 && index < static_cast<int>(FProtocols.size()))
        return FProtocols[static_cast<std::size_t>(index)];
    return FProps ? FProps->Protocol : cpTarselP;
}

// Goes by position and not by text, since a modem and a port can share a name. With FNetworkIndex
// 0 and FLastComPortIndex 2, index 0 is Network, 1 and 2 are Port, and 3 onwards is Modem.
TCommsSettingsFrame::TLineKind TCommsSettingsFrame::SelectedLineKind() const
{
    const int index = TarselpConnectUsingComboBox->currentIndex();
    if (index < 0)
        return TLineKind::None;
    if (index == FNetworkIndex)
        return TLineKind::Network;
    return index > FLastComPortIndex ? TLineKind::Modem : TLineKind::Port;
}

// Keeps a pointer to props, so props must live for as long as the frame may read or write it. It
// can be called again for other settings, as the lists are rebuilt each time.
void TCommsSettingsFrame::LoadSettings(TCommsSettingsProperties& props)
{
    const TWaitCursor wait;
    FProps = &props;
    // The lists are blocked while they are refilled, so their handlers do not run on half-loaded
    // settings; UpdateProtocolLayout does that work once at the end.
    const QSignalBlocker protocolBlocker(ProtocolComboBox);
    const QSignalBlocker lineBlocker(TarselpConnectUsingComboBox);
    const QSignalBlocker snmpBlocker(SnmpConnectUsingComboBox);
    ProtocolComboBox->clear();
    for (TCommProtocol protocol : FProtocols)
        ProtocolComboBox->addItem(CommProtocolText(protocol));
    const auto found = std::find(FProtocols.begin(), FProtocols.end(), props.Protocol);
    // A protocol that is not offered leaves the list without a selection, and SelectedProtocol
    // then falls back to props.Protocol.
    ProtocolComboBox->setCurrentIndex(found == FProtocols.end() ? -1 : static_cast<int>(found - FProtocols.begin()));
    // Must come before the switch below, which selects lines by the entries and boundaries set
    // here.
    FillConnectUsing();
    // Address is one field for every protocol. A network protocol's goes into IPEdit; a serial
    // one's goes into both serial edits, so switching between serial protocols starts from the
    // same address.
    if (IsNetworkProtocol(props.Protocol)) {
        IPEdit->setText(props.Address);
        TarselpAddressEdit->setText(kModemTarselAddress);
    } else {
        IPEdit->setText(kDefaultIpAddress);
        TarselpAddressEdit->setText(props.Address);
        LiskoAddressEdit->setText(props.Address);
    }
    switch (props.LinkType) {
    case ltEthernet:
        // Where the network is not offered nothing is selected here, and the loop after the switch
        // picks the first entry.
        TarselpConnectUsingComboBox->setCurrentIndex(FNetworkIndex >= 0 ? FNetworkIndex : -1);
        SnmpConnectUsingComboBox->setCurrentIndex(SnmpConnectUsingComboBox->count() > 0 ? 0 : -1);
        break;
    case ltDirect:
        SelectText(TarselpConnectUsingComboBox, props.Port);
        break;
    case ltTapiModem:
        // A modem is a serial line too: its name stands among the COM ports as well.
        SelectText(TarselpConnectUsingComboBox, props.ModemName, FLastComPortIndex + 1);
        break;
    case ltWindowsMessaging:
        SelectText(SnmpConnectUsingComboBox, props.ModemName);
        break;
    default:
        break;
    }
    // A port or modem that is not in the list, or a link type without a case, ends up on the first
    // entry; an empty list stays without a selection.
    for (QComboBox* list : {TarselpConnectUsingComboBox, SnmpConnectUsingComboBox})
        if (list->currentIndex() < 0 && list->count() > 0)
            list->setCurrentIndex(0);
    PhoneNumberEdit->setText(props.PhoneNumber);
    // The tick stands for the presence of a script: the settings hold no separate flag, and a
    // store without the tick drops the script.
    ModemLogonCheckBox->setChecked(props.ModemScript != nullptr);
    LogonScriptButton->setEnabled(FEnabled && ModemLogonCheckBox->isChecked());
    // The script is edited as a copy that only a store hands to the settings.
    FModemScript = props.ModemScript ? CopyModemScript(*props.ModemScript) : nullptr;
    PollByCallbackCheckBox->setChecked(props.PollByCallback);
    ExpectedSerialNumberEdit->setText(props.SerialNumber);
    WinsockAddressEdit->setText(props.IpHost);
    WinsockPortEdit->setText(props.IpPort);
    WinsockTelnetCheckBox->setChecked(props.Telnet);
    // Comes last because it reads the selected protocol and line, whose signals were blocked
    // above.
    UpdateProtocolLayout();
}

// Switches between the network fields and the serial ones and leaves the finer choice among the
// serial fields to UpdateLineLayout. It also writes the selected protocol into FProps, so the
// settings follow the list without a store.
void TCommsSettingsFrame::UpdateProtocolLayout()
{
    const TCommProtocol protocol = SelectedProtocol();
    if (IsNetworkProtocol(protocol)) {
        SnmpConnectUsingComboBox->show();
        ConnectUsingLabel->setBuddy(SnmpConnectUsingComboBox);
        IPAddressLabel->show();
        IPEdit->show();
        for (QWidget* w : std::initializer_list<QWidget*>{
                 TarselpConnectUsingComboBox, TarselpAddressLabel, TarselpAddressEdit, LiskoAddressLbl, LiskoAddressEdit,
                 PhoneNumberLabel, PhoneNumberEdit, ModemLogonCheckBox, LogonScriptButton, PollByCallbackCheckBox, Bevel,
                 WinsockAddressLabel, WinsockAddressEdit, WinsockPortLabel, WinsockPortEdit, WinsockTelnetLabel,
                 WinsockTelnetCheckBox})
            w->hide();
        // This button is disabled and not hidden with the others, so it keeps its place beside the
        // list.
        EditPhoneBookButton->setEnabled(false);
    } else {
        TarselpConnectUsingComboBox->show();
        ConnectUsingLabel->setBuddy(TarselpConnectUsingComboBox);
        SnmpConnectUsingComboBox->hide();
        IPAddressLabel->hide();
        IPEdit->hide();
        UpdateLineLayout(true);
        // StoreSettings leaves Port empty for the network protocols, so a switch back to a serial
        // one starts from COM1.
        if (FProps && FProps->Port.isEmpty())
            FProps->Port = kFirstPort;
    }
    if (FProps)
        FProps->Protocol = protocol;
}

// Shows the fields for the selected serial protocol and line. The enabled argument bears only on
// EditPhoneBookButton; visibility depends on protocol, line and FShowSerialNumber.
void TCommsSettingsFrame::UpdateLineLayout(bool enabled)
{
    const TCommProtocol protocol = SelectedProtocol();
    const TLineKind line = SelectedLineKind();
    const bool modem = line == TLineKind::Modem;
    const bool network = line == TLineKind::Network;
    const bool lisko = protocol == cpLisko;
    EditPhoneBookButton->show();
    // A modem here is an AT modem on a serial line, with no configuration dialog of its own.
    EditPhoneBookButton->setEnabled(enabled && TarselpConnectUsingComboBox->count() > 0 && !network && !modem);
    // Hidden for cpLisko, which has its own edit, and for cpTarselP over a modem, whose address is
    // fixed on storing. cpTarselPPassthrough over a modem still shows it, because there the typed
    // address is stored.
    const bool tarselAddress = !(lisko || (protocol == cpTarselP && modem));
    TarselpAddressLabel->setVisible(tarselAddress);
    TarselpAddressEdit->setVisible(tarselAddress);
    // Over a modem cpLisko is stored with a fixed address, so there is nothing to type.
    LiskoAddressLbl->setVisible(lisko && !modem);
    LiskoAddressEdit->setVisible(lisko && !modem);
    PhoneNumberLabel->setVisible(modem);
    PhoneNumberEdit->setVisible(modem);
    ModemLogonCheckBox->setVisible(modem && !lisko);
    LogonScriptButton->setVisible(modem && !lisko);
    PollByCallbackCheckBox->setVisible(modem && !lisko && FShowSerialNumber);
    // The dividing line appears only when something stands below it: the server fields of a
    // network line or the logon row of a modem line.
    Bevel->setVisible(network || (modem && !lisko));
    for (QWidget* w : std::initializer_list<QWidget*>{WinsockAddressLabel, WinsockAddressEdit, WinsockPortLabel,
                                                      WinsockPortEdit, WinsockTelnetLabel, WinsockTelnetCheckBox})
        w->setVisible(network);
    // SetEnabled enables every field before it calls this method, so the protocol list of a Lisko
    // monitor has to be switched off again here.
    if (FProps && FProps->MonitorType == TMonitorType::Lisko) {
        ProtocolLabel->setEnabled(false);
        ProtocolComboBox->setEnabled(false);
    }
    // These two protocols keep the address visible over a modem, so the phone number cannot share
    // its row and the serial number moves down. For cpTarselP and cpLisko the address is hidden
    // there and the phone number takes its row.
    const bool compact = modem && (protocol == cpTarselPPassthrough || protocol == cpRCP);
    if (compact != FSerialFieldsMoved)
        ArrangeSerialFields(compact);
}

// Returns false only when a logon is ticked without a script, after telling the user. With nothing
// loaded there is nothing to store, and that counts as success.
bool TCommsSettingsFrame::StoreSettings()
{
    if (!FProps)
        return true;
    TCommsSettingsProperties& props = *FProps;
    // Cleared before the branches, so that a script or callback left from a modem line does not
    // survive a change to another kind of line.
    props.ModemName.clear();
    props.Port.clear();
    props.ModemScript.reset();
    props.PollByCallback = false;
    props.SerialNumber = ExpectedSerialNumberEdit->text();
    props.IpHost = WinsockAddressEdit->text();
    props.IpPort = WinsockPortEdit->text();
    props.Telnet = WinsockTelnetCheckBox->isChecked();
    const TCommProtocol protocol = SelectedProtocol();
    props.Protocol = protocol;
    switch (protocol) {
    case cpIPCP:
        props.ModemName = SnmpConnectUsingComboBox->currentText();
        props.LinkType = ltWindowsMessaging;
        props.Address = IPEdit->text();
        return true;
    case cpSNMP:
        // The address typed is the device's; its link stays what it was.
        props.Address = IPEdit->text();
        return true;
    default:
        break;
    }
    // Set for each kind of serial line and not just for modems: on a port it is the port's own
    // entry, such as "COM3".
    props.ModemName = TarselpConnectUsingComboBox->currentText();
    switch (SelectedLineKind()) {
    case TLineKind::Modem:
        props.PhoneNumber = PhoneNumberEdit->text();
        // With a modem cpLisko stores "1" and cpTarselP "0", as their address edits are hidden;
        // the other protocols store the typed address.
        props.Address = protocol == cpLisko    ? kModemLiskoAddress
                        : protocol == cpTarselP ? kModemTarselAddress
                                                : TarselpAddressEdit->text();
        props.LinkType = ltTapiModem;
        if (ModemLogonCheckBox->isChecked()) {
            if (!FModemScript) {
                GetUserMessageSink()->ShowModalMessage(
                    TranslateText(QStringLiteral("Modem Logon has been checked but no modem script is defined.")),
                    TUserMessageKind::Information);
                return false;
            }
            // The pointer is handed over, not a copy, so the settings and the frame share the
            // script until FModemScript is replaced.
            props.ModemScript = FModemScript;
        }
        props.PollByCallback = PollByCallbackCheckBox->isChecked();
        // Leaving here keeps the cpLisko assignment at the end from overwriting the modem's fixed
        // address.
        return true;
    case TLineKind::None:
        props.Address = TarselpAddressEdit->text();
        props.Port = kFirstPort;
        props.LinkType = ltDirect;
        break;
    case TLineKind::Network:
        props.Address = TarselpAddressEdit->text();
        // A network line uses no port, yet Port is kept filled, as UpdateProtocolLayout does for
        // the serial protocols.
        props.Port = kFirstPort;
        props.LinkType = ltEthernet;
        break;
    case TLineKind::Port:
        props.Address = TarselpAddressEdit->text();
        props.Port = TarselpConnectUsingComboBox->currentText();
        props.LinkType = ltDirect;
        break;
    }
    // Replaces the TarselP address that the cases above stored, since cpLisko is typed into its
    // own edit.
    if (protocol == cpLisko)
        props.Address = LiskoAddressEdit->text();
    return true;
}

// The two buttons are left out because being enabled depends on more than the frame's state;
// SetEnabled deals with them separately. A new field has to be listed here to be enabled and
// disabled with the frame.
std::vector<QWidget*> TCommsSettingsFrame::Fields() const
{
    return {ProtocolLabel, ProtocolComboBox, ConnectUsingLabel, TarselpConnectUsingComboBox, SnmpConnectUsingComboBox,
            IPAddressLabel, IPEdit, PhoneNumberLabel, PhoneNumberEdit, TarselpAddressLabel, TarselpAddressEdit,
            LiskoAddressLbl, LiskoAddressEdit, ExpectedSerialNumberLabel, ExpectedSerialNumberEdit,
            WinsockAddressLabel, WinsockAddressEdit, WinsockPortLabel, WinsockPortEdit, WinsockTelnetLabel,
            WinsockTelnetCheckBox, ModemLogonCheckBox, PollByCallbackCheckBox};
}

void TCommsSettingsFrame::SetEnabled(bool value)
{
    if (value != FEnabled) {
        FEnabled = value;
        for (QWidget* w : Fields())
            w->setEnabled(value);
        // Runs after the loop and needs both conditions: an enabled frame without the logon tick
        // still has the script button off.
        LogonScriptButton->setEnabled(value && ModemLogonCheckBox->isChecked());
        if (IsNetworkProtocol(SelectedProtocol()))
            EditPhoneBookButton->setEnabled(false);
        else
            UpdateLineLayout(value);
    }
    // Stands outside the check above, so the colours are set on each call, even when the state has
    // not changed.
    for (QWidget* w : std::initializer_list<QWidget*>{ProtocolComboBox, TarselpConnectUsingComboBox, SnmpConnectUsingComboBox,
                                                      IPEdit, PhoneNumberEdit, TarselpAddressEdit, LiskoAddressEdit,
                                                      ExpectedSerialNumberEdit, WinsockAddressEdit, WinsockPortEdit})
        SetFieldColour(w, value);
}

void TCommsSettingsFrame::SettingsChanged()
{
    if (OnSettingsChanged)
        OnSettingsChanged();
}

// Opens the baud-rate dialog for the selected port; network protocols and modems have no rate to
// set here, so the call does nothing for them.
void TCommsSettingsFrame::EditPhoneBookButtonClick()
{
    if (!FProps || IsNetworkProtocol(SelectedProtocol()) || SelectedLineKind() == TLineKind::Modem)
        return;
    // The dialog takes its title from Port, so the selected entry is written first. It edits the
    // settings directly, and an accepted rate is in them before any StoreSettings.
    FProps->Port = TarselpConnectUsingComboBox->currentText();
    auto form = CreateForm<TBaudRateForm>(*FProps, this);
    if (form->exec() == QDialog::Accepted)
        SettingsChanged();
}

// Hands the form the frame's working script, null when there is none yet, and on OK puts the
// form's script in its place. StoreSettings passes it on only while the logon is ticked and the
// line is a modem.
void TCommsSettingsFrame::LogonScriptButtonClick()
{
    auto form = CreateForm<TEditModemScriptForm>(FModemScript.get(), this);
    if (form->exec() == QDialog::Accepted) {
        FModemScript = form->Script();
        // A confirmed script is a change: without one the dialog's OK would drop it.
        SettingsChanged();
    }
}

}  // namespace ovd
