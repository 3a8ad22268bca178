/*
 * Converts a string to the code page before scrambling it, because the length test and the
 * scrambler work on bytes. WriteString passes its finished bytes to WriteRawString, which changes
 * nothing more.
 */
#include "core/EncryptedWriter.h"

#include "core/Codepage.h"

namespace ovd {

TEncryptedWriter::TEncryptedWriter(QIODevice& stream) : TWriter(stream), FSCoder(NewStreamScrambler()) {}

TEncryptedWriter::TEncryptedWriter(QByteArray& buffer) : TWriter(buffer), FSCoder(NewStreamScrambler()) {}

TEncryptedWriter::~TEncryptedWriter() = default;

void TEncryptedWriter::WriteString(const QString& value)
{
    const QByteArray bytes = StringToAnsi(value);
    WriteRawString(bytes.size() > 1 ? FSCoder->Encrypt(bytes) : bytes);
}

void TEncryptedWriter::WriteRawString(const QByteArray& value)
{
    WriteStr8(value);
}

}  // namespace ovd
