/*
 * Holds the stream format of a device's identity and the rule that turns a Fyrna configuration
 * version into a release variant. WriteToStream puts the class ident first, ReadRpsIdentity picks
 * the class from it, and each CreateFromStream must then read the fields in the order they were
 * written. Numbers that become an enum or a variant are range-checked, and a bad one raises
 * EReadError.
 */
#include "devices/framework/RpsIdentity.h"

#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"

namespace ovd {
namespace {

constexpr int kMaxVariant = 3;

// Configuration-database versions at which the Fyrna releases begin.
constexpr int kRelease2Version = 60;
constexpr int kRelease3FirstVersion = 89;
constexpr int kRelease3LastVersion = 182;
constexpr int kRelease4FirstVersion = 183;

// 60 gives 1, 89 to 182 give 2, and 183 upwards gives 3. Everything else, such as 59 or the gap
// from 61 to 88, falls through to 0.
int VariantOfConfigVersion(int version)
{
    if (version == kRelease2Version)
        return 1;
    if (version >= kRelease3FirstVersion && version <= kRelease3LastVersion)
        return 2;
    if (version >= kRelease4FirstVersion)
        return 3;
    return 0;
}

}  // namespace

std::unique_ptr<TRpsIdentity> TRpsIdentity::CreateFromStream(TReader& reader)
{
    auto identity = std::make_unique<TRpsIdentity>();
    identity->ReadBase(reader);
    return identity;
}

void TRpsIdentity::ReadBase(TReader& reader)
{
    const int type = reader.ReadInteger();
    if (!IsValidMonitorType(type))
        throw EReadError(TranslateText(QStringLiteral("RPS Monitor Type Stored with Incorrect Value")));
    MonitorType = static_cast<TMonitorType>(type);
    Version = reader.ReadInteger();
}

void TRpsIdentity::WriteBase(TWriter& writer, const QString& ident) const
{
    writer.WriteIdent(ident);
    writer.WriteInteger(Ord(MonitorType));
    writer.WriteInteger(Version);
}

void TRpsIdentity::WriteToStream(TWriter& writer) const
{
    WriteBase(writer, QStringLiteral("TRpsIdentity"));
}

std::unique_ptr<TFyrnaIdentity> TFyrnaIdentity::CreateFromStream(TReader& reader)
{
    auto identity = std::make_unique<TFyrnaIdentity>();
    identity->ReadBase(reader);
    // Overwrites the Version that ReadBase has just read and derives a variant from the
    // configuration version. The stored variant therefore has to be applied after this call, or
    // the derived one would replace it.
    identity->SetConfigVersion(reader.ReadInteger());
    identity->RealTimeVersion = reader.ReadInteger();
    const int variant = reader.ReadInteger();
    if (variant < 0 || variant > kMaxVariant)
        throw EReadError(TranslateText(QStringLiteral("Fyrna Variant stored with incorrect value")));
    identity->SetVariant(variant);
    return identity;
}

void TFyrnaIdentity::WriteToStream(TWriter& writer) const
{
    WriteBase(writer, QStringLiteral("TFyrnaIdentity"));
    writer.WriteInteger(ConfigVersion);
    writer.WriteInteger(RealTimeVersion);
    writer.WriteInteger(FVariant);
}

void TFyrnaIdentity::SetConfigVersion(int version)
{
    Version = version;
    ConfigVersion = version;
    SetVariant(VariantOfConfigVersion(version));
}

std::unique_ptr<TRpsIdentity> CreateRpsIdentity(TMonitorType monitorType)
{
    if (monitorType == TMonitorType::Fyrna)
        return std::make_unique<TFyrnaIdentity>();
    return std::make_unique<TRpsIdentity>(monitorType);
}

std::unique_ptr<TRpsIdentity> ReadRpsIdentity(TReader& reader, const QString& classIdent)
{
    if (classIdent == QLatin1String("TRpsIdentity"))
        return TRpsIdentity::CreateFromStream(reader);
    return TFyrnaIdentity::CreateFromStream(reader);
}

}  // namespace ovd
