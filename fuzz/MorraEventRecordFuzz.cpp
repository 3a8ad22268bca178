// Feeds arbitrary Morra event-log descriptions (of any length) to the decoding that turns them into
// event-log rows: the code in byte 0 and parameters in bytes 1 to 4, missing bytes read as 0; a
// code without a row keeps every parameter 0; the alarm an event names is looked up in the Morra
// interface file's enumerations without an exception, whatever id it holds.

#include "FuzzInterface.h"

#include "devices/morra/MorraEventCodes.h"

#include <memory>

using namespace ovd;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseScratchConfig();
    fuzz::TargetInterface() = fuzz::ReadFixtureInterface(QStringLiteral("Morra-MIB-5.xml"));
    if (!fuzz::SeedsAsked())
        return 0;
    // One description of every code the unit logs, with its parameters, and short ones.
    for (int code = 100; code <= 111; ++code)
        fuzz::WriteSeed(QStringLiteral("code-%1").arg(code), QByteArray::fromHex("0007000205").prepend(static_cast<char>(code)));
    fuzz::WriteSeed(QStringLiteral("short-alarm"), QByteArray::fromHex("6c07"));
    fuzz::WriteSeed(QStringLiteral("unknown-alarm"), QByteArray::fromHex("6ef0000100"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray input = fuzz::Bytes(bytes, size);
    auto byte = [&input](int k) { return k < input.size() ? static_cast<std::uint8_t>(input[k]) : 0; };
    const TMorraEvent event = DecodeMorraEvent(input);
    fuzz::Check(event.String >= 0 && event.String <= 255 && event.Bloc >= 0 && event.Bloc <= 255
                    && event.AlarmId >= 0 && event.AlarmId <= 255,
                "a parameter is not one byte");
    if (event.Kind == TMorraEventKind::NumberOnly)
        fuzz::Check(event.String == 0 && event.Bloc == 0 && event.AlarmId == 0, "a record without a row has parameters");
    if (event.Kind == TMorraEventKind::Alarm) {
        fuzz::Check(event.AlarmId == byte(1) && event.String == byte(3) && event.Bloc == byte(4),
                    "an alarm's parameters are not its bytes");
        TMorraAlarmName name;
        try {
            if (DescribeMorraAlarm(fuzz::TargetInterface().get(), event.AlarmId, name))
                fuzz::Check(!name.Description.isEmpty(), "a described alarm without a name");
        } catch (const std::exception& e) {
            fuzz::Fail("describing an alarm raised", QString::fromLocal8Bit(e.what()));
        }
    }
    return 0;
}
