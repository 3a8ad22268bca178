#include "core/Exception.h"

#include "core/StackDump.h"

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

}  // namespace ovd
