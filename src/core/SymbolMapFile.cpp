/*
 * Stores a symbol map as one stream and reads it back. Both functions go through the same
 * sequence: signature, version, executable time, then line entries, source files and publics, each
 * list behind its count. The items carry no names to find them by, so a change to one function
 * needs the same change in the other.
 */
#include "core/SymbolMap.h"

#include "core/Codepage.h"
#include "core/EncryptedReader.h"
#include "core/EncryptedWriter.h"
#include "core/FileSave.h"
#include "core/Exception.h"

#include <QFile>

namespace ovd {

namespace {

const QByteArray kSignature = QByteArrayLiteral("bim");
constexpr std::int32_t kFormatVersion = 1;

}  // namespace

bool TSymbolMap::LoadFromFile(const QString& fileName, std::uint32_t executableTime)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Filled in place of this object, so that a load that fails halfway leaves the present entries
    // untouched.
    TSymbolMap loaded;
    try {
        TEncryptedReader reader(file.readAll());
        // Only moves the reader past the signature; the version and the time below decide whether
        // the file fits.
        reader.ReadString();
        if (reader.ReadInteger() != kFormatVersion)
            return false;
        // Saved as a signed number and cast back here, so the bits compare equal even when the top
        // one is set, as it is for years from 2044.
        if (static_cast<std::uint32_t>(reader.ReadInteger()) != executableTime)
            return false;
        const std::int32_t lines = reader.ReadInteger();
        for (std::int32_t i = 0; i < lines; ++i) {
            // Line entries are stored raw: read them past the unscrambling of the encrypted reader.
            const QString text = reader.TReader::ReadString();
            // The text is read in a statement of its own because C++ leaves the order of argument
            // evaluation open, and it comes before the index in the stream.
            loaded.AddLine(text, reader.ReadInteger());
        }
        const std::int32_t files = reader.ReadInteger();
        for (std::int32_t i = 0; i < files; ++i)
            loaded.AddSourceFile(reader.ReadString());
        const std::int32_t publics = reader.ReadInteger();
        for (std::int32_t i = 0; i < publics; ++i)
            loaded.AddPublic(reader.ReadString());
    } catch (const Exception&) {
        return false;
    }
    loaded.Sort();
    *this = std::move(loaded);
    return true;
}

void TSymbolMap::SaveToFile(const QString& fileName, std::uint32_t executableTime) const
{
    // The stream is built in memory first, so a failure while writing it never touches the file.
    QByteArray data;
    try {
        TEncryptedWriter writer(data);
        writer.WriteRawString(kSignature);
        writer.WriteInteger(kFormatVersion);
        writer.WriteInteger(static_cast<std::int32_t>(executableTime));
        writer.WriteInteger(static_cast<std::int32_t>(FLines.size()));
        for (const TLineEntry& line : FLines) {
            writer.WriteRawString(StringToAnsi(line.Text));
            writer.WriteInteger(line.FileIndex);
        }
        writer.WriteInteger(static_cast<std::int32_t>(FSourceFiles.size()));
        for (const QString& name : FSourceFiles)
            writer.WriteString(name);
        writer.WriteInteger(static_cast<std::int32_t>(FPublics.size()));
        for (const QString& entry : FPublics)
            writer.WriteString(entry);
    } catch (const Exception&) {
        return;
    }
    try {
        SaveFile(fileName, data);
    } catch (const EFileSaveError&) {
        // The map only speeds up the next stack dump; the old one stays.
    }
}

}  // namespace ovd
