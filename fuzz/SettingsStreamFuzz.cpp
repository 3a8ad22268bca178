// Feeds arbitrary bytes to the readers of a device entry's parts in the RPS list: the comms
// settings (of every list version), the modem script, the RPS identity and the polling rates. The
// first byte picks the reader and, for the comms settings, the list version. Each reader either
// returns an object or raises a stream error; an object read, written and read again is equal.

#include "FuzzSupport.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/ModemScript.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsPollingRates.h"

using namespace ovd;

namespace {

constexpr int kNewestListVersion = 15;
// The ident "TCommsSettings" as the writer puts it before the settings: tag, length, text.
constexpr int kSettingsIdentSize = 2 + 14;

QString Dump(const TModemScript* script)
{
    if (!script)
        return QStringLiteral("no script");
    return QStringLiteral("script [%1] [%2]").arg(script->Expects.join(QChar(1)), script->Replies.join(QChar(1)));
}

QString Dump(const TCommsSettings& s)
{
    return QStringList{QString::number(Ord(s.MonitorType)),
                       QString::number(s.LinkType),
                       s.ModemName,
                       s.Address,
                       QString::number(s.Protocol),
                       s.Port,
                       QString::number(s.BaudRate),
                       s.PhoneNumber,
                       Dump(s.ModemScript.get()),
                       QString::number(s.PollByCallback),
                       s.ExpectedSerialNumber,
                       s.IpHost,
                       s.IpPort,
                       QString::number(s.Telnet)}
        .join(QChar(2));
}

QString Dump(const TRpsIdentity& identity)
{
    QString dump = QStringLiteral("%1 %2").arg(Ord(identity.MonitorType)).arg(identity.Version);
    if (const auto* fyrna = dynamic_cast<const TFyrnaIdentity*>(&identity))
        dump += QStringLiteral(" %1 %2 %3").arg(fyrna->ConfigVersion).arg(fyrna->RealTimeVersion).arg(fyrna->Variant());
    return dump;
}

QString Dump(const TRpsPollingRates& rates)
{
    const TRpsPollingRatesProperties& p = rates.GetProperties();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(p.UseDefaults)
        .arg(p.DataPollingEnabled)
        .arg(p.DataInterval)
        .arg(p.AlarmInterval);
}

// Reads one object from bytes and answers its dump, or nothing when the reader refused the bytes.
std::optional<QString> ReadOne(int kind, int listVersion, const QByteArray& bytes, QByteArray* written)
{
    TReader reader(bytes);
    QString dump;
    try {
        switch (kind) {
        case 0: {
            const auto settings = TCommsSettings::CreateFromStream(reader, listVersion, 1);
            dump = Dump(*settings);
            if (written) {
                TWriter writer(*written);
                settings->WriteToStream(writer);
            }
            break;
        }
        case 1: {
            const auto script = TModemScript::CreateFromStream(reader);
            dump = Dump(script.get());
            if (written) {
                TWriter writer(*written);
                script->WriteToStream(writer);
            }
            break;
        }
        case 2: {
            const QString ident = reader.ReadIdent();
            const auto identity = ReadRpsIdentity(reader, ident);
            dump = Dump(*identity);
            if (written) {
                TWriter writer(*written);
                identity->WriteToStream(writer);
            }
            break;
        }
        default: {
            TRpsPollingRates rates;
            rates.ReadFromStream(reader);
            dump = Dump(rates);
            if (written) {
                TWriter writer(*written);
                rates.WriteToStream(writer);
            }
            break;
        }
        }
    } catch (const EStreamError&) {
        return std::nullopt;
    }
    return dump;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseScratchConfig();
    if (!fuzz::SeedsAsked())
        return 0;
    TCommsSettings settings(TMonitorType::Hesta, 1);
    settings.Address = QStringLiteral("12");
    settings.Port = QStringLiteral("COM3");
    settings.IpHost = QStringLiteral("10.0.0.7");
    settings.IpPort = QStringLiteral("4001");
    settings.ModemScript = std::make_shared<TModemScript>();
    settings.ModemScript->Expects = QStringList{QStringLiteral("login:"), QString()};
    settings.ModemScript->Replies = QStringList{QStringLiteral("rps"), QStringLiteral("go")};
    QByteArray stream;
    TWriter writer(stream);
    settings.WriteToStream(writer);
    // After the ident, which the list reads; the second byte is the list version.
    fuzz::WriteSeed(QStringLiteral("settings"), QByteArray("\0\x0f", 2) + stream.mid(kSettingsIdentSize));
    QByteArray script;
    TWriter scriptWriter(script);
    settings.ModemScript->WriteToStream(scriptWriter);
    fuzz::WriteSeed(QStringLiteral("script"), QByteArray(1, '\1') + script);
    TFyrnaIdentity fyrna;
    fyrna.SetConfigVersion(60);
    fyrna.RealTimeVersion = 14;
    QByteArray identity;
    TWriter identityWriter(identity);
    fyrna.WriteToStream(identityWriter);
    TRpsIdentity(TMonitorType::Lisko, 2).WriteToStream(identityWriter);
    fuzz::WriteSeed(QStringLiteral("identity"), QByteArray(1, '\2') + identity);
    QByteArray rates;
    TWriter ratesWriter(rates);
    TRpsPollingRates().WriteToStream(ratesWriter);
    fuzz::WriteSeed(QStringLiteral("rates"), QByteArray(1, '\3') + rates);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int kind = data[0] % 4;
    const int listVersion = data[1] % (kNewestListVersion + 2);
    const QByteArray bytes = fuzz::Bytes(data + 2, size - 2);
    QByteArray written;
    const std::optional<QString> first = ReadOne(kind, listVersion, bytes, &written);
    if (!first)
        return 0;
    // The settings' writer puts the class ident first, which the list reads before the settings.
    const QByteArray again = kind == 0 ? written.mid(kSettingsIdentSize) : written;
    const std::optional<QString> second = ReadOne(kind, kNewestListVersion, again, nullptr);
    fuzz::Check(second.has_value(), "written object does not read back", QString::fromLatin1(written.toHex()));
    fuzz::Check(*second == *first, "written object reads back changed", *first + QLatin1Char('\n') + *second);
    return 0;
}
