#pragma once
// The frame of the Comms page that edits how a device is reached: protocol, line (the local
// network, a COM port or a modem), addresses, phone number, modem logon script, poll by callback,
// the expected serial number and the comms server. Controls of different protocols and lines share
// their places; on a modem with the pass-through or RCP protocol the modem fields move into a
// compact arrangement so that the phone number and the address both fit.

#include "core/CommTypes.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ovd {

class TModemScript;
struct TCommsSettingsProperties;

// A copy of the script's steps that shares nothing with it.
std::shared_ptr<TModemScript> CopyModemScript(const TModemScript& script);

class TCommsSettingsFrame : public QWidget {
    Q_OBJECT
public:
    enum class TLineKind { None, Network, Port, Modem };

    explicit TCommsSettingsFrame(QWidget* parent = nullptr);
    ~TCommsSettingsFrame() override;

    void SetProtocols(std::vector<TCommProtocol> protocols);
    void SetShowSerialNumber(bool value);
    // Remembers props (not owned) and fills the controls. The script is edited as a copy.
    void LoadSettings(TCommsSettingsProperties& props);
    // Writes the controls into the remembered properties; false (after a message) when Modem Logon
    // is checked without a script.
    bool StoreSettings();
    // Enables or disables every control; disabled fields show the button face.
    void SetEnabled(bool value);
    bool FrameEnabled() const { return FEnabled; }

    TCommProtocol SelectedProtocol() const;
    TLineKind SelectedLineKind() const;
    bool SerialFieldsMoved() const { return FSerialFieldsMoved; }
    const std::shared_ptr<TModemScript>& ModemScript() const { return FModemScript; }
    void SetModemScript(std::shared_ptr<TModemScript> script) { FModemScript = std::move(script); }
    // What "&More..." does on a COM port: the port's baud rate through the baud-rate dialog.
    void EditPhoneBookButtonClick();
    // What "L&ogon Script" does: the script editor on the script being edited.
    void LogonScriptButtonClick();

    bool NetworkOffered = false;
    std::function<void()> OnSettingsChanged;

    QLabel* ProtocolLabel = nullptr;
    QComboBox* ProtocolComboBox = nullptr;
    QLabel* ConnectUsingLabel = nullptr;
    QComboBox* TarselpConnectUsingComboBox = nullptr;
    QComboBox* SnmpConnectUsingComboBox = nullptr;
    QPushButton* EditPhoneBookButton = nullptr;
    QLabel* IPAddressLabel = nullptr;
    QLineEdit* IPEdit = nullptr;
    QLabel* PhoneNumberLabel = nullptr;
    QLineEdit* PhoneNumberEdit = nullptr;
    QLabel* TarselpAddressLabel = nullptr;
    QLineEdit* TarselpAddressEdit = nullptr;
    QLabel* LiskoAddressLbl = nullptr;
    QLineEdit* LiskoAddressEdit = nullptr;
    QLabel* ExpectedSerialNumberLabel = nullptr;
    QLineEdit* ExpectedSerialNumberEdit = nullptr;
    QFrame* Bevel = nullptr;
    QLabel* WinsockAddressLabel = nullptr;
    QLineEdit* WinsockAddressEdit = nullptr;
    QLabel* WinsockPortLabel = nullptr;
    QLineEdit* WinsockPortEdit = nullptr;
    QLabel* WinsockTelnetLabel = nullptr;
    QCheckBox* WinsockTelnetCheckBox = nullptr;
    QCheckBox* ModemLogonCheckBox = nullptr;
    QPushButton* LogonScriptButton = nullptr;
    QCheckBox* PollByCallbackCheckBox = nullptr;

private:
    void FillConnectUsing();
    void UpdateProtocolLayout();
    void UpdateLineLayout(bool enabled);
    // The compact arrangement of the modem fields, or the default one.
    void ArrangeSerialFields(bool compact);
    void SettingsChanged();
    std::vector<QWidget*> Fields() const;

    std::vector<TCommProtocol> FProtocols;
    bool FShowSerialNumber = true;
    int FNetworkIndex = -2;
    int FLastComPortIndex = -1;
    std::shared_ptr<TModemScript> FModemScript;
    bool FSerialFieldsMoved = false;
    bool FEnabled = true;
    TCommsSettingsProperties* FProps = nullptr;
    QGridLayout* FGrid = nullptr;
};

}  // namespace ovd
