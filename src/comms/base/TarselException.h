#pragma once
// Failures of the Tarsel link and application layers, with their own code table in front of the
// generic comms table.

#include "comms/base/CommException.h"

namespace ovd {

class ETarselException : public ECommCodedException {
public:
    using ECommCodedException::ECommCodedException;

    static bool GetErrorText(int code, const QString& defaultText, QString& s);

    static ETarselException CreateCoded(int code) { return MakeCoded<ETarselException>(code); }
    static ETarselException CreateAtItem(int code, int itemId) { return MakeAtItem<ETarselException>(code, itemId); }
    static ETarselException CreateAtObject(int code, const TCodedItemRef* object)
    {
        return MakeAtObject<ETarselException>(code, object);
    }

    // The text a Tarsel state reports for a code it raises without an exception.
    static QString StateErrorText(int code);
};

// The slave asked for the request again later; not a coded error, so it passes the item-based
// states to the Tarsel layer, which resends.
class ESlaveBusy : public ECommException {
public:
    using ECommException::ECommException;
};

}  // namespace ovd
