#pragma once
// Failures of a TCP line, with the Winsock code table in front of the Tarsel and generic tables.

#include "comms/base/TarselException.h"

namespace ovd {

class EWinsockException : public ETarselException {
public:
    using ETarselException::ETarselException;

    static bool GetErrorText(int code, const QString& defaultText, QString& s);

    static EWinsockException CreateCoded(int code) { return MakeCoded<EWinsockException>(code); }
};

}  // namespace ovd
