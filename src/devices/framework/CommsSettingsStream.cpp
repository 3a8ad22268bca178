// The stored form of comms settings inside a device entry of the RPS list, from every list version.

#include "core/AppConfig.h"
#include "core/Reader.h"
#include "core/ReaderValues.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/ModemScript.h"

namespace ovd {
namespace {

// The version that WriteToStream stamps and the highest that CreateFromStream accepts. Values are
// stored by position, so a new field needs a higher number here and a read that older versions
// skip.
constexpr int kSettingsVersion = 3;
// Bounds both the stored protocol and the stored link type: 0 to 5 pass.
constexpr int kEnumCount = 6;
// The list version from which the settings carry their own version.
constexpr int kFirstVersionedList = 15;

// Checks the number before the caller casts it to an enum, so a damaged entry raises EReadError
// instead of giving a value out of range. With a count of 6, 5 passes while 6 and -1 raise.
int ReadOrdinal(TReader& reader, int count, const char* error)
{
    const int value = reader.ReadInteger();
    if (value < 0 || value >= count)
        throw EReadError(TranslateText(QString::fromLatin1(error)));
    return value;
}

}  // namespace

std::unique_ptr<TCommsSettings> TCommsSettings::CreateFromStream(TReader& reader, int listVersion, int rpsId)
{
    // Stays -1 for lists before 15, which is below every version tested here, so such entries take
    // the oldest branch each time.
    int version = -1;
    if (listVersion >= kFirstVersionedList) {
        version = reader.ReadInteger();
        if (version < 1 || version > kSettingsVersion)
            throw EReadError(TranslateFormat(QStringLiteral("Unsupported CommsSettings File version: %d"), {version}));
    }
    const auto monitorType = static_cast<TMonitorType>(
        ReadOrdinal(reader, kMonitorTypeCount, "Monitor Type Stored with Incorrect Value"));
    auto s = std::make_unique<TCommsSettings>(monitorType, rpsId);
    s->ModemName = reader.ReadString();
    s->Address = reader.ReadString();
    // Before version 3 the port was stored as a number: 4 becomes "COM4".
    if (version < 3)
        s->Port = QStringLiteral("COM") + QString::number(reader.ReadInteger());
    else
        s->Port = reader.ReadString();
    s->Protocol = static_cast<TCommProtocol>(ReadOrdinal(reader, kEnumCount, "Comms Protocol Stored with Incorrect Value"));
    s->PhoneNumber = reader.ReadString();
    s->LinkType = static_cast<TLinkType>(ReadOrdinal(reader, kEnumCount, "Link Type Stored with Incorrect Value"));
    if (listVersion > 9) {
        if (reader.ReadBoolean())
            s->ModemScript = TModemScript::CreateFromStream(reader);
        s->PollByCallback = reader.ReadBoolean();
        s->ExpectedSerialNumber = reader.ReadString();
    }
    // A list of version 12 may or may not hold the host and port, so the type of the next value
    // decides.
    if (listVersion > 12 || (listVersion == 12 && NextIsString(reader))) {
        s->IpHost = reader.ReadString();
        s->IpPort = reader.ReadString();
    }
    // Only an entry without its own version gets here. The lookup needs Port and Protocol, so both
    // must have been read by now.
    if (version <= 0)
        s->BaudRate = static_cast<quint32>(GetAppConfig().GetBaudRate(s->Port, s->Protocol));
    else
        s->BaudRate = static_cast<quint32>(reader.ReadInteger());
    if (version < 2)
        s->Telnet = GetAppConfig().GetTcpSocketsUseTelnetProcessing();
    else
        s->Telnet = reader.ReadBoolean();
    // Dial-up networking links are no longer kept: such a device gets its model's defaults.
    if (s->LinkType == ltRas) {
        // Comes after the last read, so the whole entry has been consumed. SetDefaults overwrites
        // the link type, which leaves RasLinkReplaced as the only trace of the old link.
        s->SetDefaults(monitorType);
        s->RasLinkReplaced = true;
    }
    return s;
}

void TCommsSettings::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TCommsSettings"));
    // From here on the order must match the reads in CreateFromStream. RpsId is not written; the
    // caller supplies it on reading.
    writer.WriteInteger(kSettingsVersion);
    writer.WriteInteger(Ord(MonitorType));
    writer.WriteString(ModemName);
    writer.WriteString(Address);
    writer.WriteString(Port);
    writer.WriteInteger(Protocol);
    writer.WriteString(PhoneNumber);
    writer.WriteInteger(LinkType);
    // Tells the reader whether a script follows.
    writer.WriteBoolean(ModemScript != nullptr);
    if (ModemScript)
        ModemScript->WriteToStream(writer);
    writer.WriteBoolean(PollByCallback);
    writer.WriteString(ExpectedSerialNumber);
    writer.WriteString(IpHost);
    writer.WriteString(IpPort);
    writer.WriteInteger(static_cast<std::int32_t>(BaudRate));
    writer.WriteBoolean(Telnet);
}

}  // namespace ovd
