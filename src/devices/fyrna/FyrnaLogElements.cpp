#include "devices/fyrna/FyrnaLogElements.h"

#include "core/Reader.h"
#include "core/Writer.h"

namespace ovd {
namespace {

// The list version from which a log element stores its switches.
constexpr int kFirstListWithLogSwitches = 21;

}  // namespace

TFyrnaLogElement::TFyrnaLogElement(IFyrnaDevice& device, QString className)
    : TFyrnaElement(device), FClassName(std::move(className))
{
}

void TFyrnaLogElement::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(FClassName);
    writer.WriteBoolean(Automatic);
    writer.WriteBoolean(LocalLogging);
}

void TFyrnaLogElement::ReadFromStream(TReader& reader, int listVersion)
{
    if (listVersion < kFirstListWithLogSwitches)
        return;
    Automatic = reader.ReadBoolean();
    LocalLogging = reader.ReadBoolean();
}

TFyrnaDataLogElement::TFyrnaDataLogElement(IFyrnaDevice& device)
    : TFyrnaLogElement(device, QStringLiteral("TFyrnaDataLogElement"))
{
}

TFyrnaEventLogElement::TFyrnaEventLogElement(IFyrnaDevice& device)
    : TFyrnaLogElement(device, QStringLiteral("TFyrnaEventLogElement"))
{
}

}  // namespace ovd
