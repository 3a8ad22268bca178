/*
 * Runs the log-on and log-off exchange with a Lisko device. Public calls and link events are
 * dispatched to the current state in FMachine, and the states send commands through FLink and
 * change each other by way of ChangeTo. A log-on goes from the site identity request to a key
 * computed by LiskoLogOnKey, then to an empty reply that means acceptance. Each state change is
 * made before the send or callback that belongs to it, so whatever follows meets the new state.
 * The address given to LogOn is shared by later sends, including the destructor's log-off.
 */
#include "comms/lisko/LiskoSecurity.h"

#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoLinkLayer.h"
#include "comms/lisko/LiskoSecurityStates.h"
#include "core/Translations.h"

namespace ovd {
namespace {

// One step of the device's pseudo-random generator.
std::uint16_t KeyStep(std::uint16_t v)
{
    constexpr std::uint32_t kMultiplier = 16807;
    // The sum fits 32 bits even for v = 65535. The two halves are then folded by XOR: v = 0x41A8
    // gives a = 0x10D67C99 and the result 0x6C4F.
    const std::uint32_t a = std::uint32_t{v} * kMultiplier + 1;
    return static_cast<std::uint16_t>((a & 0xFFFF) ^ (a >> 16));
}

}  // namespace

std::uint32_t LiskoLogOnKey(std::uint16_t siteId, std::uint16_t customerCode)
{
    // The sum wraps at 16 bits, so site id 65535 with customer code 2 counts as 1. The first and
    // third steps form the key and the second is left out: a sum of 1 gives 0x41A8, 0x6C4F, 0xAD4C
    // and so the key 0xAD4C41A8.
    std::uint16_t v = static_cast<std::uint16_t>(siteId + customerCode);
    const std::uint16_t r1 = v = KeyStep(v);
    v = KeyStep(v);
    const std::uint16_t r3 = KeyStep(v);
    return (std::uint32_t{r3} << 16) | r1;
}

TLiskoSecurity::TLiskoSecurity(TLiskoLinkLayer& link, std::uint16_t customerCode)
    : FLink(link), FCustomerCode(customerCode)
{
    FMachine.ChangeTo<TssLoggedOff>(*this);
}

TLiskoSecurity::~TLiskoSecurity()
{
    // Goes straight to the link rather than through the machine, so none of the callbacks run
    // during destruction.
    if (MayBeLoggedOn())
        FLink.SendWithoutReply(FAddress, kLogOffCommand, false);
}

void TLiskoSecurity::LogOn(std::uint8_t address)
{
    // Stored before the dispatch because TssLoggedOff sends to it at once.
    FAddress = address;
    FMachine.Dispatch([](TLiskoSecurityState& s) { s.LogOn(); });
}

void TLiskoSecurity::LogOff()
{
    FMachine.Dispatch([](TLiskoSecurityState& s) { s.LogOff(); });
}

void TLiskoSecurity::DataReceived(const TByteString& payload)
{
    FMachine.Dispatch([&](TLiskoSecurityState& s) { s.DataReceived(payload); });
}

void TLiskoSecurity::Error(int code, const QString& text)
{
    FMachine.Dispatch([&](TLiskoSecurityState& s) { s.Error(code, text); });
}

void TLiskoSecurity::Timeout()
{
    FMachine.Dispatch([](TLiskoSecurityState& s) { s.Timeout(); });
}

void TLiskoSecurity::Reset()
{
    // Sends nothing and calls no callback, whatever state is left.
    FMachine.ChangeTo<TssLoggedOff>(*this);
}

bool TLiskoSecurity::MayBeLoggedOn() const
{
    return FMachine.Current().MayBeLoggedOn();
}

bool TLiskoSecurity::IsLoggedOn() const
{
    return FMachine.Current().IsLoggedOn();
}

// ---- states -----------------------------------------------------------------------------------

template <class TNext>
TNext& TLiskoSecurityState::ChangeTo()
{
    // Callers such as StartLoggingOff go on using this state after the change, so they rely on the
    // machine keeping the left state readable until the event is done.
    return FSecurity.FMachine.ChangeTo<TNext>(FSecurity);
}

void TLiskoSecurityState::Send(std::uint16_t command, const TByteString& data) const
{
    FSecurity.FLink.Send(FSecurity.FAddress, command, false, data);
}

void TLiskoSecurityState::SendKey(const TByteString& siteIdentity) const
{
    // Thrown before anything is sent; TssGettingSiteId::DataReceived turns it into a failed
    // log-on.
    if (siteIdentity.GetLength() != TLiskoSecurity::kSiteIdentityLength)
        throw ELiskoException::CreateCoded(ECommCodedException::kIncorrectApplicationData);
    // High byte first: 0x12 at offset 22 and 0x34 at offset 23 give 0x1234.
    const auto siteId = static_cast<std::uint16_t>((siteIdentity[TLiskoSecurity::kSiteIdOffset] << 8)
                                                   | siteIdentity[TLiskoSecurity::kSiteIdOffset + 1]);
    const std::uint32_t key = LiskoLogOnKey(siteId, FSecurity.FCustomerCode);
    TByteString data;
    // Most significant byte first: 0xAD4C41A8 goes out as AD 4C 41 A8.
    for (int shift = 24; shift >= 0; shift -= 8)
        data.AppendByte(static_cast<std::uint8_t>(key >> shift));
    Send(TLiskoSecurity::kLogOnCommand, data);
}

void TLiskoSecurityState::StartLoggingOff()
{
    ChangeTo<TssLoggingOff>();
    Send(TLiskoSecurity::kLogOffCommand);
}

void TLiskoSecurityState::FailLogOn(int code, const QString& text)
{
    TLiskoSecurity& security = FSecurity;
    // Logged off before the report, so a handler that queries the state or starts a new log-on
    // finds the machine idle.
    ChangeTo<TssLoggedOff>();
    if (security.OnError)
        security.OnError(code, text);
}

void TLiskoSecurityState::FailLogOn(int code)
{
    FailLogOn(code, ELiskoException::TextOf(code));
}

void TLiskoSecurityState::EndLoggedOff()
{
    // Errors and time-outs on the way out also end here, and are not passed to OnError.
    TLiskoSecurity& security = FSecurity;
    ChangeTo<TssLoggedOff>();
    if (security.OnLoggedOff)
        security.OnLoggedOff();
}

void TLiskoSecurityState::ReportLoggedOn() const
{
    if (FSecurity.OnLoggedOn)
        FSecurity.OnLoggedOn();
}

void TssLoggedOff::LogOn()
{
    ChangeTo<TssGettingSiteId>();
    Send(TLiskoSecurity::kSiteIdentityCommand);
}

void TssGettingSiteId::DataReceived(const TByteString& payload)
{
    try {
        ChangeTo<TssLoggingOn>();
        SendKey(payload);
    } catch (const ELiskoException& e) {
        FailLogOn(e.ErrorCode(), e.Text());
    }
}

void TssExchanging::Timeout()
{
    FailLogOn(ELiskoException::kNoResponse);
}

void TssGettingSiteId::LogOff()
{
    // No key has been sent yet, so no log-off command is needed; only the pending reply has to be
    // waited out.
    ChangeTo<TssIgnoringSiteId>();
}

void TssLoggingOn::DataReceived(const TByteString& payload)
{
    if (payload.GetLength() != 0) {
        // Raised, like the other failures of the exchange, so its message reads as theirs do.
        const ELiskoException e = ELiskoException::CreateCoded(ELiskoException::kUnexpectedData);
        FailLogOn(e.ErrorCode(), e.Text());
        return;
    }
    ChangeTo<TssLoggedOn>();
    ReportLoggedOn();
}

void TssLoggingOn::Error(int code, const QString& text)
{
    if (code != ELiskoException::kAccessDenied) {
        FailLogOn(code, text);
        return;
    }
    FailLogOn(code, text + QLatin1Char(' ')
                        + TranslateText(QStringLiteral("The device refused the log-on key made from the customer code: "
                                                       "the Customer Code of the [Comms] settings must be the device's.")));
}

void TssLoggingOn::LogOff()
{
    // The key is already on its way and may be accepted, so the reply decides whether a log-off
    // must follow.
    ChangeTo<TssCancellingLogOn>();
}

void TssCancellingLogOn::LogOn()
{
    // The reply to the key is still pending, so the log-on resumes without sending it again.
    ChangeTo<TssLoggingOn>();
}

void TssIgnoringSiteId::LogOn()
{
    ChangeTo<TssGettingSiteId>();
}

}  // namespace ovd
