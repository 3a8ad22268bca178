/*
 * Checks the keyed stream scrambler alone, then the component stream writer and reader built on
 * it. The scrambler tests fix known ciphers, undo encryption over a range of lengths and refuse
 * short keys. The stream tests write values into a byte array, end the writer, then compare the
 * raw bytes or read them back. Reader and writer each own a scrambler whose mix flag must agree,
 * because nothing in the stream reports a mismatch.
 */
#include "core/EncryptedReader.h"
#include "core/EncryptedWriter.h"
#include "core/SCoder.h"
#include "core/VexUtils.h"
#include "core/HexBytes.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Hex;

TEST(Scrambler, KnownAnswersForBothMixSettings)
{
    struct Case {
        QByteArray plain;
        bool skipFirstMix;
        const char* cipherHex;
    };
    // Texts whose length is a multiple of the key length start the key stream at the first key
    // character, where the flag makes its difference.
    const Case cases[] = {
        {"ABCDEF", true, "7e4c757e792d"},
        {"ABCDEF", false, "7e38750a0d59"},
        {"ABCDEFGHIJKL", true, "ead8e1ea93b9c72fa932ec76"},
        {"ABCDEFGHIJKL", false, "fcbaf78885dbd139bf24fa60"},
        {"Hello", true, "3d612b6f36"},
        {"Hello", false, "3d612c6831"},
        {"ab", true, "5466"},
    };
    // One coder serves all the cases, and each Decrypt follows an Encrypt on it, so the key stream
    // must start afresh on each call instead of carrying on from the last one.
    TSCoder coder;
    coder.SetKey("secret");
    for (const Case& c : cases) {
        coder.SetSkipFirstMix(c.skipFirstMix);
        EXPECT_EQ(coder.Encrypt(c.plain).toHex(), QByteArray(c.cipherHex)) << c.plain.constData();
        EXPECT_EQ(coder.Decrypt(Hex(c.cipherHex)), c.plain);
    }
}

TEST(Scrambler, DecryptUndoesEncryptForEveryLength)
{
    auto coder = NewStreamScrambler();
    for (bool skip : {true, false}) {
        coder->SetSkipFirstMix(skip);
        for (int length = 2; length <= 400; ++length) {
            QByteArray plain(length, Qt::Uninitialized);
            // Seeding with the length gives the same bytes on each run, so a failing length can be
            // repeated.
            QRandomGenerator rng(length);
            for (char& c : plain)
                c = static_cast<char>(rng.bounded(256));
            const QByteArray cipher = coder->Encrypt(plain);
            ASSERT_EQ(cipher.size(), length);
            ASSERT_NE(cipher, plain);
            ASSERT_EQ(coder->Decrypt(cipher), plain) << length << " skip " << skip;
        }
    }
}

TEST(Scrambler, KeyMustBeSixCharactersOrMore)
{
    TSCoder coder;
    try {
        coder.SetKey("12345");
        FAIL();
    } catch (const EInvalidKey& e) {
        EXPECT_EQ(TruncateExceptionMessage(e.Message()), "Supplied Key must be at least 6 characters to be secure.");
    }
    // The refused five-character key must leave the coder without a key, not with a short one.
    EXPECT_THROW(coder.Encrypt("text"), EInvalidKey);  // never scramble with no key
    coder.SetKey("123456");
    EXPECT_EQ(coder.Decrypt(coder.Encrypt("text")), "text");
}

TEST(ScrambledStream, OnlyStringsLongerThanOneCharacterAreScrambled)
{
    QByteArray bytes;
    {
        TEncryptedWriter writer(bytes);
        writer.WriteString("");
        writer.WriteString("x");
        writer.WriteIdent("Users");
        writer.WriteInteger(300);
        writer.WriteBoolean(true);
    }
    // A short string is tag 06, a one-byte length and its bytes; an identifier has tag 07 and
    // stays readable. 300 is 0x012C, stored low byte first as 2c01 after tag 03.
    EXPECT_EQ(bytes, Hex("0600 060178 07055573657273 032c01 09"));

    const QString longText(300, 'q');
    const QString accented = QString::fromUtf8("Grüße");
    QByteArray scrambled;
    {
        TEncryptedWriter writer(scrambled);
        writer.WriteString(longText);
        writer.WriteString(accented);
        writer.WriteListBegin();
        writer.WriteListEnd();
    }
    // The header stays in clear: tag 0c, then 300 as a four-byte length, since it does not fit
    // into one byte.
    EXPECT_EQ(scrambled.left(5), Hex("0c2c010000"));
    EXPECT_NE(scrambled.mid(5, 300), QByteArray(300, 'q'));
    // 8-bit raw bytes, never UTF-8, even for text that the plain writer would store as UTF-8.
    EXPECT_EQ(scrambled.mid(305, 2), Hex("0605"));
    // Long string of 5 + 300 bytes, a two-byte header, five characters at one byte each (UTF-8
    // would need seven), then one byte each for list begin and list end.
    EXPECT_EQ(scrambled.size(), 305 + 2 + 5 + 2);

    TEncryptedReader reader(scrambled);
    EXPECT_EQ(reader.ReadString(), longText);
    EXPECT_EQ(reader.ReadString(), accented);
    reader.ReadListBegin();
    EXPECT_TRUE(reader.EndOfList());
}

TEST(ScrambledStream, RoundTripsWithTheMixSettingOfTheWriter)
{
    const QString text = QStringLiteral("Site 12 / rectifier shelf");
    for (bool skip : {true, false}) {
        QByteArray bytes;
        {
            TEncryptedWriter writer(bytes);
            writer.SCoder().SetSkipFirstMix(skip);
            writer.WriteString(text);
        }
        TEncryptedReader same(bytes);
        same.SCoder().SetSkipFirstMix(skip);
        EXPECT_EQ(same.ReadString(), text);
        // The other setting reads without an error but gives a wrong text.
        TEncryptedReader other(bytes);
        other.SCoder().SetSkipFirstMix(!skip);
        EXPECT_NE(other.ReadString(), text);
    }
}

TEST(ScrambledStream, RawStringIsWrittenUnscrambled)
{
    QByteArray bytes;
    {
        TEncryptedWriter writer(bytes);
        writer.WriteRawString("raw\xe9");
        writer.WriteRawString(QByteArray(256, 'r'));
    }
    // Four bytes follow tag 06 and length 04, with e9 kept as it is. That record takes six bytes,
    // so the next header starts at offset 6; 256 is the first length that needs the long form.
    EXPECT_EQ(bytes.left(6), Hex("0604726177e9"));
    EXPECT_EQ(bytes.mid(6, 5), Hex("0c00010000"));
}

}  // namespace
}  // namespace ovd
