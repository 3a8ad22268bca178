#pragma once
// The root of the program's exception classes. Its message carries a stack dump behind a zero
// character from the moment it is made; handlers cut it off with TruncateExceptionMessage.
// what() stops at the zero character, so it gives the message alone.

#include <QByteArray>
#include <QString>
#include <exception>
#include <typeinfo>

namespace ovd {

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    // The message without the stack dump: what a handler shows or logs.
    QString Text() const { return FMessage.section(QChar(0), 0, 0); }
    void SetMessage(QString message);
    const char* what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
};

// The message to show or log of any exception: the program's own without its stack dump.
QString ExceptionText(const std::exception& e);

// A text that does not convert to the number asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The class's own name without its namespaces, as messages show it.
QString ShortClassName(const std::type_info& type);

}  // namespace ovd
