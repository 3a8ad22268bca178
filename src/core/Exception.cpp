#include "core/Exception.h"

namespace ovd {

Exception::Exception(QString message)
{
    SetMessage(std::move(message));
}

void Exception::SetMessage(QString message)
{
    FMessage = std::move(message);
    FWhat = FMessage.toUtf8();
}

}  // namespace ovd
