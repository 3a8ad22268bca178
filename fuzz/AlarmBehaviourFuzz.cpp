// Feeds arbitrary bytes to the alarm-behaviour reader: the first byte chooses the node file's version
// (every stored form, from the oldest without trap and command-line parts), the rest is what follows
// the ident "TRpsAlarmBehaviour" in a node's record. A behaviour that reads must write and read back
// equal at the current version.

#include "FuzzSupport.h"

#include "alarms/AlarmBehaviour.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace ovd;

constexpr int kVersionCount = 24;
constexpr int kCurrentVersion = 21;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int version = data[0] % kVersionCount;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    std::unique_ptr<TNodeAlarmBehaviour> behaviour;
    try {
        TReader reader(bytes);
        behaviour = TNodeAlarmBehaviour::CreateFromStream(reader, version);
    } catch (const EStreamError&) {
        return 0;
    }
    QByteArray written;
    {
        TWriter writer(written);
        behaviour->WriteToStream(writer);
    }
    std::unique_ptr<TNodeAlarmBehaviour> again;
    try {
        TReader reader(written);
        if (reader.ReadIdent() != QStringLiteral("TRpsAlarmBehaviour"))
            fuzz::Fail("the written behaviour does not start with its ident");
        again = TNodeAlarmBehaviour::CreateFromStream(reader, kCurrentVersion);
    } catch (const EStreamError& e) {
        fuzz::Fail("a written behaviour does not read back", e.Text());
    }
    if (!(*again == *behaviour))
        fuzz::Fail("the behaviour read back differs");
    return 0;
}
