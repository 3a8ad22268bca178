// Checks of edited comms settings, in the order the user meets them.

#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/IpPort.h"

#include <QList>

namespace ovd {
namespace {

constexpr int kMaxTarselAddress = 65534;
constexpr int kMinPhoneLength = 2;
constexpr int kMaxPhoneLength = 40;
constexpr quint32 kBaudStep = 100;
constexpr int kMinIpPort = 1;
constexpr int kMaxIpPort = 65535;

struct TAddressRange {
    int Min;
    int Max;
};

// Being noreturn, it ends the check that calls it, so the code after a call can rely on the tested
// condition.
[[noreturn]] void Fail(const char* text)
{
    throw ECommsSettingsError(TranslateText(QString::fromLatin1(text)));
}

[[noreturn]] void FailFormat(const char* format, const FormatArgs& args)
{
    throw ECommsSettingsError(TranslateFormat(QString::fromLatin1(format), args));
}

// The protocols whose port or modem, baud rate and numeric address are checked, whatever the link
// type.
bool IsSerialProtocol(TCommProtocol protocol)
{
    return protocol == cpTarselP || protocol == cpLisko || protocol == cpTarselPPassthrough || protocol == cpRCP;
}

// An empty list lets no rate pass. CheckSerialProtocol asks only for the four protocols named
// here.
QList<quint32> AllowedBaudRates(TCommProtocol protocol)
{
    switch (protocol) {
    case cpTarselP:
    case cpTarselPPassthrough:
        return {600, 1200, 2400, 4800, 9600, 19200};
    case cpRCP:
        return {19200};
    case cpLisko:
        return {2400, 9600};
    default:
        return {};
    }
}

// Both ends are allowed. Passthrough addresses are pairs and have their own check.
TAddressRange AddressRange(TCommProtocol protocol)
{
    switch (protocol) {
    case cpLisko:
        return {1, 253};
    case cpRCP:
        return {0, 255};
    default:
        return {0, kMaxTarselAddress};
    }
}

// Turns a failed conversion into false, so that each caller can word its own error; value is then
// left as it was.
bool ToInt(const QString& text, int& value)
{
    try {
        value = StrToSignedInt(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

void CheckSingleAddress(TCommsSettingsProperties& props)
{
    int value = 0;
    if (!ToInt(props.Address, value))
        Fail("The address must be a valid integer value.");
    const TAddressRange range = AddressRange(props.Protocol);
    if (value < range.Min || value > range.Max)
        FailFormat("The address must be within the range %d to %d.", {range.Min, range.Max});
    // Stores the plain decimal form, whatever spelling the conversion accepted.
    props.Address = QString::number(value);
}

// Splits at the first colon: "12:5" gives 12 and 5. The first number may be 0, the second may not.
void CheckPassthroughAddress(TCommsSettingsProperties& props)
{
    const qsizetype colon = props.Address.indexOf(QLatin1Char(':'));
    int first = 0;
    int second = 0;
    // The missing colon is tested first, so the text is never split at position -1.
    if (colon < 0 || !ToInt(props.Address.left(colon), first) || !ToInt(props.Address.mid(colon + 1), second))
        Fail("The address must consist of two numbers separated by colon");
    if (first < 0 || first > kMaxTarselAddress || second < 0 || second > kMaxTarselAddress)
        FailFormat("The address numbers must be within the range %d to %d.", {0, kMaxTarselAddress});
    // Negative numbers have failed already, so this catches 0: "5:0" is within the range but is
    // refused here.
    if (second <= 0)
        Fail("The second address number must be greater than zero.");
    props.Address = QString::number(first) + QLatin1Char(':') + QString::number(second);
}

void CheckSerialProtocol(TCommsSettingsProperties& props)
{
    // Either a port or a modem is enough.
    if (props.Port.isEmpty() && props.ModemName.isEmpty())
        Fail("A valid device must be specified.");
    // For a modem without a port this is the only check of the rate, so any multiple of 100
    // passes, 0 included.
    if (props.BaudRate % kBaudStep != 0)
        Fail("Invalid BaudRate value.");
    // A port also ties the rate to the protocol's list: cpLisko at 4800 fails with a port but
    // passes with a modem alone.
    if (!props.Port.isEmpty() && !AllowedBaudRates(props.Protocol).contains(props.BaudRate))
        Fail("Invalid BaudRate value.");
    if (props.Protocol == cpTarselPPassthrough)
        CheckPassthroughAddress(props);
    else
        CheckSingleAddress(props);
}

}  // namespace

// Surrounding blanks are ignored, and text that is not a number gives false rather than an
// exception.
bool IsValidIpPort(const QString& text)
{
    int value = 0;
    return ToInt(text.trimmed(), value) && value >= kMinIpPort && value <= kMaxIpPort;
}

// Turns the exception of the first failing check into false and its text. Only ECommsSettingsError
// is caught, and errorText is left untouched on success.
bool TCommsSettings::ValidateProperties(TCommsSettingsProperties& props, QString* errorText)
{
    try {
        CheckProperties(props);
        return true;
    } catch (const ECommsSettingsError& e) {
        if (errorText)
            *errorText = e.Text();
        return false;
    }
}

void TCommsSettings::CheckProperties(TCommsSettingsProperties& props)
{
    if (props.LinkType == ltRas)
        Fail("A RAS/DUN connection has been specified but RAS/DUN is not installed on this PC");
    // Trimmed before the test for an empty host below, so a host of blanks counts as missing.
    props.IpHost = props.IpHost.trimmed();
    // Required for every protocol; only cpSNMP and the serial protocols have the form of the
    // address checked further on.
    if (props.Address.isEmpty())
        Fail("An address must be specified.");
    if (props.Protocol == cpSNMP && !IsValidIPAddress(props.Address))
        FailFormat("\"%s\" is not a valid IP address", {props.Address});
    if (IsSerialProtocol(props.Protocol))
        CheckSerialProtocol(props);
    // Only the length of the phone number is tested, 2 to 40 characters. Callback polling matters
    // here for dialled links alone.
    if (props.LinkType == ltTapiModem || props.LinkType == ltModemPool) {
        if (props.PhoneNumber.size() < kMinPhoneLength || props.PhoneNumber.size() > kMaxPhoneLength)
            FailFormat("The phone number (\"%s\") is not valid.", {props.PhoneNumber});
        if (props.PollByCallback && props.SerialNumber.isEmpty())
            Fail("A CPU serial number must be specified if poll by callback is enabled");
    }
    if (props.LinkType == ltEthernet
        && (props.Protocol == cpTarselP || props.Protocol == cpTarselPPassthrough || props.Protocol == cpRCP)) {
        if (props.IpHost.isEmpty())
            Fail("The Server IP Address must be specified.");
        if (props.IpPort.isEmpty())
            Fail("The Server port must be specified.");
        // A port the network cannot carry would only show later as a lost device.
        if (!IsValidIpPort(props.IpPort))
            FailFormat("The Server port must be within the range %d to %d.", {kMinIpPort, kMaxIpPort});
        // IsValidIpPort has just converted the same trimmed text, so this conversion succeeds; "
        // 502 " is stored as "502".
        props.IpPort = QString::number(StrToSignedInt(props.IpPort.trimmed()));
    }
}

}  // namespace ovd
