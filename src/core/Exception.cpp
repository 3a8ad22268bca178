/*
 * Gives exceptions their message and stack dump, and makes exceptions and types readable.
 * SetMessage renews FWhat together with FMessage, as what() hands out a pointer into FWhat.
 */
#include "core/Exception.h"

#include "core/StackDump.h"

#include <cstdlib>
#include <cxxabi.h>

namespace ovd {

Exception::Exception(QString message)
{
    SetMessage(std::move(message));
    AppendStackDump(*this);
}

void Exception::SetMessage(QString message)
{
    FMessage = std::move(message);
    FWhat = FMessage.toUtf8();
}

QString ExceptionText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Text();
    return QString::fromLocal8Bit(e.what());
}

QString ShortClassName(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && name ? name : type.name());
    // The demangled name was allocated with malloc; free also accepts the null of a failed call.
    std::free(name);
    const qsizetype colons = result.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? result : result.mid(colons + 2);
}

}  // namespace ovd
