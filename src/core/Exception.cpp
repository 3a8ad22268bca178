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

}  // namespace ovd
