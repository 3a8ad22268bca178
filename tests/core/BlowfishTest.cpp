/*
 * Checks the Blowfish codebook cipher and the text armour that carries its output. Known answers
 * come first, then the filling of short blocks and the refusal of bad keys, and after that the
 * armour by itself. The last test chains the two: Encrypt then EncodeCipherText to store,
 * DecodeCipherText then Decrypt to read back. A cipher object needs SetKey before Encrypt, while
 * the armour functions are static and need no object.
 */
#include "core/BlowfishECB.h"
#include "core/VexUtils.h"
#include "core/HexBytes.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Hex;

TEST(Blowfish, PublishedTestVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    // Keys of 8, 1 and 24 bytes. Each plain text is exactly one block, so no filling gets into the
    // expected cipher text. toHex writes lower case, so the table has to as well.
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"1111111111111111", "0123456789abcdef", "7d0cc630afda1ec7"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
        {"f0", "fedcba9876543210", "f9ad597c49db005e"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677", "fedcba9876543210", "05044b62fa52d080"},
    };
    for (const Case& c : cases) {
        TBlowfishECB cipher;
        cipher.SetKey(Hex(c.key));
        EXPECT_EQ(cipher.Encrypt(Hex(c.plain)).toHex(), QByteArray(c.cipher)) << c.key;
        EXPECT_EQ(cipher.Decrypt(Hex(c.cipher)).toHex(), QByteArray(c.plain)) << c.key;
    }
}

TEST(Blowfish, BlocksAreFilledToEightBytes)
{
    TBlowfishECB cipher;
    cipher.SetKey("mail key");
    const QByteArray five = cipher.Encrypt("abcde");
    ASSERT_EQ(five.size(), 8);
    // The original length is not stored: five letters come back as eight bytes, and the caller has
    // to deal with the three zeros. The explicit size keeps QByteArray from stopping at the first
    // zero.
    EXPECT_EQ(cipher.Decrypt(five), QByteArray("abcde\0\0\0", 8));
    // A text that already ends on a block boundary gains no extra block.
    EXPECT_EQ(cipher.Encrypt("abcdefgh").size(), 8);
    const QByteArray twoBlocks = cipher.Encrypt("abcdefghABCDEFGH");
    EXPECT_EQ(twoBlocks.left(8), cipher.Encrypt("abcdefgh"));  // codebook: blocks stand alone

    cipher.SetRandomPadding(true);
    const QByteArray random = cipher.Decrypt(cipher.Encrypt("abcde"));
    ASSERT_EQ(random.size(), 8);
    EXPECT_EQ(random.left(5), "abcde");
    // The three fill bytes vary from run to run, so the test can pin just their excluded value.
    for (char fill : random.mid(5))
        EXPECT_NE(static_cast<unsigned char>(fill), 255);
}

TEST(Blowfish, KeyOutsideOneToFiftySixBytesIsRefusedAndChangesNothing)
{
    TBlowfishECB cipher;
    EXPECT_THROW(cipher.Encrypt("abcdefgh"), EInvalidKey);
    cipher.SetKey(QByteArray(56, 'k'));
    const QByteArray before = cipher.Encrypt("abcdefgh");
    // The lengths just outside the range, 0 and 57; the 56 bytes set above are the longest key
    // accepted.
    for (const QByteArray& key : {QByteArray(), QByteArray(57, 'k')}) {
        try {
            cipher.SetKey(key);
            FAIL() << key.size();
        } catch (const Exception& e) {
            EXPECT_EQ(TruncateExceptionMessage(e.Message()), "Blowfish: Key must be between 1 and 56 bytes long.");
        }
    }
    // The same cipher text as before shows that the refused keys left the working key in place.
    EXPECT_EQ(cipher.Encrypt("abcdefgh"), before);
}

TEST(CipherText, ArmourRoundTripsAndUsesBlankToUnderscore)
{
    // The first character is the length plus 32, so 3 gives '#'. The bits of "abc" split into the
    // six-bit groups 24, 22, 9 and 35, and adding 32 to each gives 8, 6, ) and C.
    EXPECT_EQ(TCustomCypher::EncodeCipherText("abc"), "#86)C");
    EXPECT_EQ(TCustomCypher::EncodeCipherText(""), " ");
    EXPECT_EQ(TCustomCypher::EncodeCipherText(QByteArray(2, '\0')), "\"    ");
    for (int length = 1; length <= 63; ++length) {
        QByteArray data(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            data[i] = static_cast<char>(i * 37 + length);
        const QByteArray text = TCustomCypher::EncodeCipherText(data);
        // One length character, then four characters for every three bytes begun: 4 bytes take 1 +
        // 2 * 4 = 9.
        EXPECT_EQ(text.size(), 1 + (length + 2) / 3 * 4);
        for (char c : text)
            ASSERT_TRUE(c >= ' ' && c <= '_') << length;
        EXPECT_EQ(TCustomCypher::DecodeCipherText(text), data) << length;
    }
    // The backquote reads as zero like the blank.
    EXPECT_EQ(TCustomCypher::DecodeCipherText("#86)C"), "abc");
    EXPECT_EQ(TCustomCypher::DecodeCipherText("\"````"), QByteArray(2, '\0'));
}

TEST(CipherText, MalformedArmourAndOverlongDataAreRefused)
{
    // In order: a length of zero, no text at all, one character too many, and a length character
    // for 6 bytes followed by data for 3. So the armour of empty data, a single blank, is not
    // accepted back.
    for (const QByteArray& text : {QByteArray(" "), QByteArray(), QByteArray("#86)C!"), QByteArray("&86)C")}) {
        try {
            TCustomCypher::DecodeCipherText(text);
            FAIL() << text.constData();
        } catch (const EInvalidCode& e) {
            EXPECT_EQ(TruncateExceptionMessage(e.Message()), "Invalid UUEncoded String.");
        }
    }
    EXPECT_EQ(TCustomCypher::EncodeCipherText(QByteArray(63, 'x')).size(), 85);
    // Its length character could not tell 64 bytes from none.
    EXPECT_THROW(TCustomCypher::EncodeCipherText(QByteArray(64, 'x')), ECypherException);
}

TEST(CipherText, StoredPasswordRoundTrip)
{
    TBlowfishECB cipher;
    cipher.SetKey("built-in");
    // Six letters become one block of 8 bytes, and its armour is 1 + 3 * 4 = 13 characters long.
    const QByteArray stored = TCustomCypher::EncodeCipherText(cipher.Encrypt("secret"));
    EXPECT_EQ(cipher.Decrypt(TCustomCypher::DecodeCipherText(stored)), QByteArray("secret\0\0", 8));
}

}  // namespace
}  // namespace ovd
