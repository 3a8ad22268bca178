#pragma once
// Failures of the Lisko link, log-on and application layers, with their own code table in front
// of the generic comms table.

#include "comms/base/CommException.h"

namespace ovd {

class ELiskoException : public ECommCodedException {
public:
    using ECommCodedException::ECommCodedException;

    static constexpr int kAccessDenied = 501;
    static constexpr int kBusy = 502;
    static constexpr int kCommandFailed = 504;
    static constexpr int kNotAvailable = 505;
    static constexpr int kCorruptData = 506;
    static constexpr int kEndOfFile = 507;
    static constexpr int kIncorrectAddress = 508;
    static constexpr int kPacketSize = 509;
    static constexpr int kInsufficientData = 510;
    static constexpr int kChecksum = 511;
    static constexpr int kInvalidCommand = 512;
    static constexpr int kLocalLockout = 514;
    static constexpr int kNoResponse = 515;
    static constexpr int kNullMessage = 516;
    static constexpr int kOutOfRange = 517;
    static constexpr int kUnexpectedData = 519;
    static constexpr int kUnexpectedCommandField = 520;
    static constexpr int kUnrecognisedReturnCode = 521;
    static constexpr int kUnspecified = 522;
    static constexpr int kInvalidAddress = 523;
    static constexpr int kFailedToConnect = 524;
    static constexpr int kDroppedConnection = 525;

    static bool GetErrorText(int code, const QString& defaultText, QString& s);

    static ELiskoException CreateCoded(int code) { return MakeCoded<ELiskoException>(code); }
    static ELiskoException CreateAtItem(int code, int itemId) { return MakeAtItem<ELiskoException>(code, itemId); }
    static ELiskoException CreateAtObject(int code, const TCodedItemRef* object)
    {
        return MakeAtObject<ELiskoException>(code, object);
    }

    // The text a Lisko layer reports for a code it raises without an exception.
    static QString TextOf(int code);
};

}  // namespace ovd
