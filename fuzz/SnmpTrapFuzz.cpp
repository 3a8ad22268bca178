// Feeds arbitrary datagrams to the trap decoder as they would arrive on the trap port. A decoded
// trap has dotted-decimal OIDs; a device trap read from it names a serial number without blanks at
// its ends. Anything else (a crash, a read past the datagram, an exception) is a finding. These two
// steps are all that the receiver thread (TrapReceiver.cpp) does with a datagram's bytes before it
// hands the device trap to the main thread.

#include "devices/traps/TrapDecoder.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

using namespace ovd;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsOid(const QString& oid)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d+(\\.\\d+)*)?$"));
    return dotted.match(oid).hasMatch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<TSnmpTrap> trap = DecodeTrapDatagram(datagram);
    if (!trap)
        return 0;
    Check(IsOid(trap->Enterprise));
    for (const TTrapBinding& binding : trap->Bindings)
        Check(IsOid(binding.Oid));
    if (const std::optional<TDeviceTrap> device = ReadDeviceTrap(*trap)) {
        Check(!device->SerialNumber.isEmpty());
        Check(device->SerialNumber.front().unicode() > ' ' && device->SerialNumber.back().unicode() > ' ');
        Check(OidIsUnder(trap->Enterprise, QString::fromLatin1(kDeviceEnterpriseArc)));
    }
    return 0;
}
