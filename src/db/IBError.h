#pragma once
// The exceptions of the Firebird access classes: a server error (anything the client library or the
// server reports through a status vector) and a client error (a misuse found before Firebird is asked).

#include "core/Exception.h"

namespace ovd {

class EIBError : public Exception {
public:
    using Exception::Exception;
};

class EIBInterBaseError : public EIBError {
public:
    explicit EIBInterBaseError(QString message, long errorCode = 0)
        : EIBError(std::move(message)), FIBErrorCode(errorCode)
    {
    }
    // The first ISC code of the status vector (isc_login, isc_io_error ...); 0 when raised by our own code.
    long IBErrorCode() const { return FIBErrorCode; }

private:
    long FIBErrorCode;
};

class EIBClientError : public EIBError {
public:
    using EIBError::EIBError;
};

}  // namespace ovd
