#pragma once
// The Lisko log-on: asks the device for its site identity, derives the log-on key from the site id
// and the installation's customer code, sends it, and logs off before the line goes. A state
// machine of seven states (LiskoSecurityStates.h) over the Lisko link.

#include "comms/base/StateMachine.h"
#include "core/ByteString.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace ovd {

class TLiskoLinkLayer;
class TLiskoSecurityState;

// The key a device accepts from a master that knows the customer code.
std::uint32_t LiskoLogOnKey(std::uint16_t siteId, std::uint16_t customerCode);

class TLiskoSecurity {
public:
    static constexpr std::uint16_t kSiteIdentityCommand = 0;
    static constexpr std::uint16_t kLogOnCommand = 16;
    static constexpr std::uint16_t kLogOffCommand = 144;
    static constexpr int kSiteIdentityLength = 28;
    static constexpr int kSiteIdOffset = 22;

    // The link is not owned; the customer code is [Comms] "Customer Code".
    TLiskoSecurity(TLiskoLinkLayer& link, std::uint16_t customerCode);
    // Still (maybe) logged on: the log-off is written and its answer awaited on the spot, so a
    // connection hands a live log-on to an asynchronous log-off first (LiskoConnection.cpp).
    ~TLiskoSecurity();
    TLiskoSecurity(const TLiskoSecurity&) = delete;
    TLiskoSecurity& operator=(const TLiskoSecurity&) = delete;

    void LogOn(std::uint8_t address);
    void LogOff();
    // The link's events while an exchange is under way.
    void DataReceived(const TByteString& payload);
    void Error(int code, const QString& text);
    void Timeout();
    // Forgets the log-on (the line was lost).
    void Reset();
    bool MayBeLoggedOn() const;
    // Logged on and not exchanging: a request of the connection's may be on the link.
    bool IsLoggedOn() const;

    std::function<void()> OnLoggedOn;
    std::function<void()> OnLoggedOff;
    std::function<void(int code, const QString& text)> OnError;

private:
    friend class TLiskoSecurityState;

    TLiskoLinkLayer& FLink;
    std::uint16_t FCustomerCode;
    std::uint8_t FAddress = 0;
    TStateMachine<TLiskoSecurityState> FMachine;
};

}  // namespace ovd
