#pragma once
// The scrambling object-stream reader, counterpart of TEncryptedWriter.

#include "core/Reader.h"
#include "core/SCoder.h"

namespace ovd {

class TEncryptedReader : public TReader {
public:
    explicit TEncryptedReader(QIODevice& stream);
    explicit TEncryptedReader(const QByteArray& data);
    ~TEncryptedReader() override;

    // A string value, unscrambled when longer than one character.
    QString ReadString() override;
    TSCoder& SCoder() { return *FSCoder; }

private:
    std::unique_ptr<TSCoder> FSCoder;
};

}  // namespace ovd
