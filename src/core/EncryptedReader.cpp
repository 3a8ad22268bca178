/*
 * Reads a string as bytes, unscrambles it if longer than one byte, then converts it; the length
 * test must stay the same as in TEncryptedWriter.
 */
#include "core/EncryptedReader.h"

#include "core/Codepage.h"

namespace ovd {

TEncryptedReader::TEncryptedReader(QIODevice& stream) : TReader(stream), FSCoder(NewStreamScrambler()) {}

TEncryptedReader::TEncryptedReader(const QByteArray& data) : TReader(data), FSCoder(NewStreamScrambler()) {}

TEncryptedReader::~TEncryptedReader() = default;

QString TEncryptedReader::ReadString()
{
    const QByteArray bytes = ReadStr8();
    return AnsiToString(bytes.size() > 1 ? FSCoder->Decrypt(bytes) : bytes);
}

}  // namespace ovd
