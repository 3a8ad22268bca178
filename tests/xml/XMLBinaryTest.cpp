/*
 * Checks the binary form of an XML tree in both directions. Trees are saved to memory, loaded into
 * a second parser and compared by their dumps, while files laid out byte by byte pin down the
 * format and bring the reader to its error messages. Such a file is a header naming root and
 * version, a sorted table of distinct strings, and one record per node that points into the table.
 * The limits on depth and table size follow from the widths of the record's fields.
 */
#include "core/EncryptedWriter.h"
#include "xml/XMLDictionary.h"
#include "xml/XMLParser.h"

#include "xml/XMLTestHelpers.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Dump;
using test::Raised;

QByteArray Save(const TXMLParser& parser)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    parser.SaveToBinStream(buffer);
    return bytes;
}

// Takes the bytes by value because QBuffer wants a pointer to an array it may change. What was
// read stays in the caller's parser.
void Load(TXMLParser& parser, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    parser.LoadFromBinStream(buffer);
}

// Gives "(no error)" if the bytes load. Exceptions other than EXMLIOError pass through and fail
// the test.
std::string LoadError(const QByteArray& bytes)
{
    TXMLParser parser;
    return test::XMLErrorOf([&] { Load(parser, bytes); });
}

// One node as stored: its depth, with the root at 0, and the table indexes of its name and value,
// counted from 0. {1, 1, 4} is a child of the root named by string 1 with string 4 as its value.
struct TRecord {
    int Level, Name, Value;
};

// A file laid out by hand, so that the reader meets what the writer never makes.
QByteArray MakeFile(const QString& header, const QStringList& strings, const std::vector<TRecord>& records,
                    int cut = 0)
{
    QByteArray bytes;
    {
        // The writer's scope ends before the bytes are cut, so the cut falls on the finished file.
        TEncryptedWriter writer(bytes);
        writer.WriteRawString(header.toLatin1());
        writer.WriteInteger(static_cast<std::int32_t>(strings.size()));
        for (const QString& s : strings)
            writer.WriteString(s);
        writer.WriteInteger(static_cast<std::int32_t>(records.size()));
        for (const TRecord& r : records) {
            // Five bytes: one for the level, then two each for name and value, low byte first. An
            // index of 0xFFFF therefore reaches the reader as 65535.
            const char record[] = {char(r.Level), char(r.Name & 0xFF), char(r.Name >> 8), char(r.Value & 0xFF),
                                   char(r.Value >> 8)};
            writer.Write(record, sizeof record);
        }
    }
    bytes.chop(cut);
    return bytes;
}

TEST(XMLBinary, DocumentSavesAndLoadsAsTheSameTree)
{
    TXMLParser source;
    auto* document = new TXMLNode(&source);
    document->LoadFromText(QStringLiteral(
        "<Fyrna-MIB format='9' version='6.0'><Types><T name='State'><Enum8><Value value='1' id='on'>"
        "<Hint>Switched on &amp; running</Hint></Value></Enum8></T></Types>head<Description>x</Description>"
        "</Fyrna-MIB>"));
    TXMLNode::CreateNamed(document, "Extra")->SetValue(QStringLiteral("caf\u00e9 \u20ac"));
    const QByteArray bytes = Save(source);
    // The second byte is the length of the header text, 9 for "XML v1.03", so the header takes 11
    // bytes in all. Later tests look for the string count right behind it.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x06\x09XML v1.03", 11)));
    EXPECT_FALSE(bytes.contains("Switched on"));  // strings are scrambled

    TXMLParser copy;
    Load(copy, bytes);
    EXPECT_EQ(Dump(copy), Dump(source));
}

TEST(XMLBinary, HeaderNamesTheVersionNotTheRootText)
{
    // A parsed document leaves its own text in the root's value; the header still gives the version.
    TXMLParser parsed;
    parsed.LoadFromText(QStringLiteral("<XML>v1.03\r\n<doc a='1'/>\r\n</XML>"));
    EXPECT_EQ(parsed.Value(), QStringLiteral("v1.03@!child;"));
    const QByteArray bytes = Save(parsed);
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x06\x09XML v1.03", 11)));
    TXMLParser loaded;
    Load(loaded, bytes);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(Dump(*loaded.GetChild(0)), Dump(*parsed.GetChild(0)));

    TXMLParser other;
    other.LoadFromText(QStringLiteral("<a>x</a>"));
    // The literal is split because "a" is a hex digit and would otherwise become part of the \x07
    // escape.
    EXPECT_TRUE(Save(other).startsWith(QByteArray("\x06\x07" "a v1.03", 9)));
}

TEST(XMLBinary, TableIsInTheOrderOfTheStoredBytes)
{
    // U+20AC is stored as 0x80, U+00FF as 0xFF: the euro sign comes first, unlike in UTF-16 order.
    TXMLParser parser;
    TXMLNode::CreateNamed(&parser, "a")->SetValue(QStringLiteral("\u00ff"));
    TXMLNode::CreateNamed(&parser, "a")->SetValue(QStringLiteral("\u20ac"));
    const QStringList table = {"XML", "a", "v1.03", QStringLiteral("\u20ac"), QStringLiteral("\u00ff")};
    // Records keep the order of the tree while the table is sorted, so the first child points to
    // string 4 and the second to string 3.
    EXPECT_EQ(Save(parser), MakeFile("XML v1.03", table, {{0, 0, 2}, {1, 1, 4}, {1, 1, 3}}));

    TDictionary dictionary;
    // Seven additions give six entries, since "b" comes twice. Find returns the position in sorted
    // order: B, b and the euro sign take 0 to 2, which puts U+0153 at 3.
    for (const char16_t* s : {u"\u00ff", u"b", u"\u20ac", u"B", u"\u00e9", u"\u0153", u"b"})
        dictionary.Add(QString::fromUtf16(s));
    QStringList sorted;
    for (int i = 0; i < dictionary.Count(); ++i)
        sorted << dictionary.Get(i);
    // 0x42, 0x62, 0x80, 0x9C, 0xE9, 0xFF
    EXPECT_EQ(sorted, QStringList({"B", "b", QStringLiteral("\u20ac"), QStringLiteral("\u0153"),
                                   QStringLiteral("\u00e9"), QStringLiteral("\u00ff")}));
    EXPECT_EQ(dictionary.Find(QStringLiteral("\u0153")), 3);
    EXPECT_EQ(dictionary.Find(QStringLiteral("c")), -1);
}

TEST(XMLBinary, StringsAreStoredOnce)
{
    TXMLParser parser;
    EXPECT_EQ(Save(parser).mid(11, 2), QByteArray("\x02\x02"));  // "XML" and "v1.03"
    TXMLParser loaded;
    Load(loaded, Save(parser));
    EXPECT_EQ(loaded.Count(), 0);

    // Both children share the name "a", and their value is already in the table as the root's
    // version, so two nodes add a single string and the count goes from 2 to 3.
    TXMLNode::CreateNamed(&parser, "a")->SetValue("v1.03");
    TXMLNode::CreateNamed(&parser, "a")->SetValue("v1.03");
    EXPECT_EQ(Save(parser).mid(11, 2), QByteArray("\x02\x03"));
}

TEST(XMLBinary, DepthAndTableLimits)
{
    TXMLParser parser;
    TXMLNode* deepest = &parser;
    // Level 255 is the largest that fits the record's single level byte; the node added below it
    // would need 256.
    for (int level = 1; level <= 255; ++level)
        deepest = TXMLNode::CreateNamed(deepest, "n");
    TXMLParser loaded;
    Load(loaded, Save(parser));
    EXPECT_EQ(Dump(loaded), Dump(parser));

    TXMLNode::CreateNamed(deepest, "too-deep");
    QByteArray bytes;
    // Saves into its own buffer rather than through Save(), whose result would be lost with the
    // exception. The empty array shows that the depth is checked before the first byte is written.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(parser.SaveToBinStream(buffer), EXMLIOError);
    EXPECT_TRUE(bytes.isEmpty());

    TXMLParser wide;  // "XML" and "v1.03" plus two strings per child: 65536 in all
    for (int i = 0; i < 32767; ++i)
        TXMLNode::CreateNamed(&wide, QStringLiteral("n%1").arg(i))->SetValue(QStringLiteral("v%1").arg(i));
    TXMLParser wideCopy;
    Load(wideCopy, Save(wide));
    EXPECT_EQ(wideCopy.Count(), 32767);
    EXPECT_EQ(wideCopy.GetChild(32766)->Value(), "v32766");
    // "v0" is in the table already, so only the new name counts and the total becomes 65537, one
    // more than a 16-bit index can reach.
    TXMLNode::CreateNamed(&wide, "one-more")->SetValue("v0");
    EXPECT_EQ(test::XMLErrorOf([&] { Save(wide); }), "Cannot save XML in Binary format: Dictionary is too big: 65537 "
                                                      "(Change TStrId type and XMLVersion const in XMLParser unit).");
}

TEST(XMLBinary, MalformedFilesAreRefused)
{
    // Three strings make 2 the last valid index, so 3 is the first one refused. Nodes in the
    // messages are counted from 0 in record order, and a level may rise by no more than one from
    // one record to the next.
    const QStringList strings = {"XML", "a", "v1.03"};
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"version", MakeFile("XML v1.02", strings, {{0, 0, 2}}),
         "Incorrect XML Bin file version: \"XML v1.02\".  Expected: \"XML v1.03\""},
        {"second root", MakeFile("XML v1.03", strings, {{0, 0, 2}, {1, 1, 2}, {0, 1, 2}}),
         "Incorrect XML Bin file: node 2 has level 0 after level 1."},
        {"jump", MakeFile("XML v1.03", strings, {{0, 0, 2}, {1, 1, 2}, {3, 1, 2}}),
         "Incorrect XML Bin file: node 2 has level 3 after level 1."},
        {"name index", MakeFile("XML v1.03", strings, {{0, 0, 2}, {1, 3, 2}}),
         "Incorrect XML Bin file: node 1 refers to string 3 of 3."},
        {"value index", MakeFile("XML v1.03", strings, {{0, 0, 2}, {1, 1, 0xFFFF}}),
         "Incorrect XML Bin file: node 1 refers to string 65535 of 3."},
        {"truncated", MakeFile("XML v1.03", strings, {{0, 0, 2}, {1, 1, 2}}, 1), "Stream read error"},
        {"empty", QByteArray(), "Stream read error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadError(c.bytes), Raised(c.message)) << c.name;

    QByteArray huge = MakeFile("XML v1.03", {}, {});
    huge[11] = 4;  // the string count as a 32-bit integer, far beyond the table's limit
    // The one-byte count gives way to four bytes, low byte first: 0x00011170 is 70000. No strings
    // follow, so getting this message and not a read error shows that the count is checked before
    // the table is read.
    huge.replace(12, 1, QByteArray("\x70\x11\x01\x00", 4));
    EXPECT_EQ(LoadError(huge), "Incorrect XML Bin file: 70000 strings, at most 65536 are allowed.");
}

}  // namespace
}  // namespace ovd
