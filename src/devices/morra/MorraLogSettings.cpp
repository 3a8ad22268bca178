/*
 * Saves one log's on/off flag as a record headed by an identifier, and reads it back, refusing a
 * record headed by any other.
 */
#include "devices/morra/MorraLogSettings.h"

#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"

namespace ovd {
namespace {

const QString kRecordName = QStringLiteral("TMorraLogState2");
constexpr int kFirstListWithoutLogInteger = 23;

}  // namespace

void TMorraLogSettings::ReadFromStream(TReader& reader, int listVersion)
{
    if (reader.ReadIdent() != kRecordName)
        throw EReadError(TranslateText(QStringLiteral("Invalid property")));
    Enabled = reader.ReadBoolean();
    // Read and dropped, so that the reader stands at the next item.
    if (listVersion < kFirstListWithoutLogInteger)
        reader.ReadInteger();
}

void TMorraLogSettings::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(kRecordName);
    writer.WriteBoolean(Enabled);
}

}  // namespace ovd
