// Feeds arbitrary bytes to the SNMP managers' file reader: a file either raises the object
// stream's own error, or what it read, written and read again, writes the same bytes.

#include "FuzzSupport.h"

#include "alarms/notify/SnmpManagers.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace ovd;

QByteArray Write(const TSnmpManagers& managers)
{
    QByteArray bytes;
    TWriter writer(bytes);
    managers.WriteToStream(writer);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TSnmpManagers managers(QStringLiteral("SnmpManagers.bin"));
    try {
        TReader reader(input);
        managers.ReadFromStream(reader);
    } catch (const EStreamError&) {
        return 0;
    }
    const QByteArray written = Write(managers);
    TSnmpManagers again(QStringLiteral("SnmpManagers.bin"));
    try {
        TReader reader(written);
        again.ReadFromStream(reader);
    } catch (const EStreamError& e) {
        fuzz::Fail("A written SNMP managers file does not read back", e.Text());
    }
    fuzz::Check(Write(again) == written, "An SNMP managers file read back writes other bytes");
    return 0;
}
