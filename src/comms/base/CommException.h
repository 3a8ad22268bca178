#pragma once
// The comms exception family. Coded exceptions take their message from a code table; each class
// searches its own table first and then its parent's, down to the generic comms table.

#include "core/Exception.h"

#include <QString>
#include <span>

namespace ovd {

class ECommException : public Exception {
public:
    using Exception::Exception;
};

struct TErrorTextEntry {
    int Code;
    const char* Text;
};

// What CreateAtObject needs of a MIB object: its specification's name and data id.
struct TCodedItemRef {
    QString Name;
    int DataId = 0;
};

class ECommCodedException : public ECommException {
public:
    // Raised by every protocol whose reply does not have the expected shape.
    static constexpr int kIncorrectApplicationData = 101;

    ECommCodedException(int code, QString message) : ECommException(std::move(message)), FErrorCode(code) {}

    int ErrorCode() const { return FErrorCode; }

    // S is the translated default text, or the translated table text when the code is found.
    static bool GetErrorText(int code, const QString& defaultText, QString& s);
    static bool LookUpErrorText(int code, std::span<const TErrorTextEntry> table, QString& s);

    static ECommCodedException CreateCoded(int code) { return MakeCoded<ECommCodedException>(code); }
    static ECommCodedException CreateAtItem(int code, int itemId) { return MakeAtItem<ECommCodedException>(code, itemId); }
    static ECommCodedException CreateAtObject(int code, const TCodedItemRef* object)
    {
        return MakeAtObject<ECommCodedException>(code, object);
    }

protected:
    // The three message forms, each built with the text table of E. The message is complete
    // before the exception is made, so its stack dump follows the whole text.
    template <class E>
    static QString CodeText(int code)
    {
        QString s;
        E::GetErrorText(code, QStringLiteral("Unknown Error"), s);
        return s;
    }
    template <class E>
    static E MakeCoded(int code)
    {
        return E(code, CodeText<E>(code));
    }
    template <class E>
    static E MakeAtItem(int code, int itemId)
    {
        return E(code, AtItemText(CodeText<E>(code), itemId));
    }
    template <class E>
    static E MakeAtObject(int code, const TCodedItemRef* object)
    {
        const QString text = CodeText<E>(code);
        return E(code, object ? AtObjectText(text, *object) : text);
    }

public:
    // The message followed by the item it arose at: "... at item \"NAME\" Data ID 355".
    static QString AtObjectText(const QString& message, const TCodedItemRef& object);

private:
    static QString AtItemText(const QString& message, int itemId);

    int FErrorCode;
};

// The class in which a layer or translator raises its own coded errors: a function that throws
// that class's CreateAtObject.
using TCodedRaiser = void (*)(int code, const TCodedItemRef* object);

// How a coded error that ends an application-layer command reads: "Protocol Error: 205 ...".
QString ProtocolErrorText(int code, const QString& message);
// A request error outside a session, worded as a protocol error. A text that the application layer
// has already worded so is kept as it is, so the words appear once.
QString AsProtocolError(const QString& text);

template <class E>
[[noreturn]] void RaiseCodedAtObject(int code, const TCodedItemRef* object)
{
    throw E::CreateAtObject(code, object);
}

}  // namespace ovd
