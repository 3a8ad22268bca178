#pragma once
// The scrambling object-stream writer: every string longer than one character passes through the
// string scrambler; all other values are written as by TWriter.

#include "core/SCoder.h"
#include "core/Writer.h"

namespace ovd {

class TEncryptedWriter : public TWriter {
public:
    explicit TEncryptedWriter(QIODevice& stream);
    explicit TEncryptedWriter(QByteArray& buffer);
    ~TEncryptedWriter() override;

    // The text in the program's code page, scrambled when longer than one character.
    void WriteString(const QString& value) override;
    // The bytes as they are, never scrambled nor converted.
    void WriteRawString(const QByteArray& value);
    TSCoder& SCoder() { return *FSCoder; }

private:
    std::unique_ptr<TSCoder> FSCoder;
};

}  // namespace ovd
