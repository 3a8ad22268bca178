#pragma once
// The states of the Lisko log-on. The graph, event by event:
//
//   LoggedOff        LogOn -> GettingSiteId (send site identity)
//   GettingSiteId    data -> LoggingOn (send key); error, time-out or bad data -> LoggedOff (OnError);
//                    LogOff -> IgnoringSiteId
//   LoggingOn        empty data -> LoggedOn (OnLoggedOn); data, error, time-out -> LoggedOff (OnError);
//                    LogOff -> CancellingLogOn
//   LoggedOn         LogOff -> LoggingOff
//   LoggingOff       (entry: send log-off); data, error, time-out -> LoggedOff (OnLoggedOff)
//   CancellingLogOn  data -> LoggingOff; error, time-out -> LoggedOff (OnLoggedOff); LogOn -> LoggingOn
//   IgnoringSiteId   data, error, time-out -> LoggedOff (OnLoggedOff); LogOn -> GettingSiteId
//
// A state that waits for a reply never sends: a log-off asked meanwhile waits for that reply.

#include "core/ByteString.h"

#include <QString>

namespace ovd {

class TLiskoSecurity;

class TLiskoSecurityState {
public:
    explicit TLiskoSecurityState(TLiskoSecurity& security) : FSecurity(security) {}
    virtual ~TLiskoSecurityState() = default;

    virtual void DataReceived(const TByteString& payload) {}
    virtual void Error(int code, const QString& text) {}
    virtual void Timeout() {}
    virtual void LogOn() {}
    virtual void LogOff() {}
    virtual bool MayBeLoggedOn() const { return true; }
    virtual bool IsLoggedOn() const { return false; }

protected:
    template <class TNext>
    TNext& ChangeTo();
    void Send(std::uint16_t command, const TByteString& data = {}) const;
    void SendKey(const TByteString& siteIdentity) const;
    void StartLoggingOff();
    // A failed log-on: back to logged off with one error report.
    void FailLogOn(int code, const QString& text);
    void FailLogOn(int code);
    void EndLoggedOff();
    void ReportLoggedOn() const;

private:
    TLiskoSecurity& FSecurity;
};

class TssLoggedOff : public TLiskoSecurityState {
public:
    using TLiskoSecurityState::TLiskoSecurityState;
    void LogOn() override;
    bool MayBeLoggedOn() const override { return false; }
};

// The states of the log-on exchange: a refusal or silence fails the log-on.
class TssExchanging : public TLiskoSecurityState {
public:
    using TLiskoSecurityState::TLiskoSecurityState;
    void Error(int code, const QString& text) override { FailLogOn(code, text); }
    void Timeout() override;
};

class TssGettingSiteId : public TssExchanging {
public:
    using TssExchanging::TssExchanging;
    void DataReceived(const TByteString& payload) override;
    void LogOff() override;
    bool MayBeLoggedOn() const override { return false; }
};

class TssLoggingOn : public TssExchanging {
public:
    using TssExchanging::TssExchanging;
    void DataReceived(const TByteString& payload) override;
    // A refused key says why: it was made from a customer code that is not the device's.
    void Error(int code, const QString& text) override;
    void LogOff() override;
};

class TssLoggedOn : public TLiskoSecurityState {
public:
    using TLiskoSecurityState::TLiskoSecurityState;
    void LogOff() override { StartLoggingOff(); }
    bool IsLoggedOn() const override { return true; }
};

// The states on the way out: whatever ends the pending request ends in logged off.
class TssEndingOnReply : public TLiskoSecurityState {
public:
    using TLiskoSecurityState::TLiskoSecurityState;
    void DataReceived(const TByteString&) override { EndLoggedOff(); }
    void Error(int, const QString&) override { EndLoggedOff(); }
    void Timeout() override { EndLoggedOff(); }
};

class TssLoggingOff : public TssEndingOnReply {
public:
    using TssEndingOnReply::TssEndingOnReply;
};

class TssCancellingLogOn : public TssEndingOnReply {
public:
    using TssEndingOnReply::TssEndingOnReply;
    // The key was accepted after all: log off properly.
    void DataReceived(const TByteString&) override { StartLoggingOff(); }
    void LogOn() override;
};

class TssIgnoringSiteId : public TssEndingOnReply {
public:
    using TssEndingOnReply::TssEndingOnReply;
    void LogOn() override;
    bool MayBeLoggedOn() const override { return false; }
};

}  // namespace ovd
