/*
 * Checks how XML text is read into nodes and written out again. Malformed input has to give an
 * exact message with its position, and nesting is limited so that neither reading nor freeing a
 * tree exhausts the stack. Attributes become leading children whose names start with "@", and
 * mixed text keeps a marker where a child stood. The round trips write a tree, read it back and
 * compare the dumps.
 */
#include "xml/XMLNode.h"

#include "xml/XMLTestHelpers.h"

#include <gtest/gtest.h>

#include <QThread>

namespace ovd {
namespace {

using test::Dump;
using test::Raised;

std::string ErrorOf(const QString& text)
{
    TXMLNode node;
    return test::XMLErrorOf([&] { node.LoadFromText(text); });
}

TEST(XMLText, EveryDeviationHasItsPositionedMessage)
{
    // Positions are offsets counted from 0: in <a x=1/> the unquoted 1 is at 5. Raised adds the
    // final full stop where the text here lacks one.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "Unexpected end of XML stream at 0."},
        {"  ", "Unexpected end of XML stream at 2."},
        {"x", "Unexpected character 'x' at 0. Expecting Start of Tag '<'"},
        {"<?xml", "Processing instruction '<?' at 0, end marker '?>' not found."},
        {"<a><!-- x", "Comment'<!--' at 3, end marker '-->' not found."},
        {"<a", "Unexpected end of XML stream at 2."},
        {"< a/>", "Whitespace is not allowed before an element name: '< a/'"},
        {"<></a>", "Empty element name: '<><'"},
        {"<!DOCTYPE x><a/>", "The name '!DOCTYPE' starts with an invalid character."},
        {"<@a/>", "The name '@a' starts with an invalid character."},
        {"<a$b/>", "The name 'a$b' contains an invalid character '$'."},
        {"<a x = '1'/>", "The name 'x ' contains an invalid character ' '."},
        {"<a 1='1'/>", "The name '1' starts with an invalid character."},
        {"<a ='1'/>", "Empty Tag name."},
        {"<a x", "Unexpected end of XML stream at 4."},
        {"<a x=1/>", "Unexpected character '1' at 5. Expecting start of quoted attribute value"},
        {"<a x=\"1/>", "Value of attribute 'x' at 5, end quote not found."},
        {"<a x=\"1\"y=\"2\"/>", "Unexpected character 'y' at 8. Expecting end of tag or space before next attribute."},
        {"<a x=\"1\"", "Unexpected end of XML stream at 8."},
        {"<a/x>", "Unexpected character '/' at 2. Expecting end of tag."},
        {"<a/", "Unexpected end of XML stream at 3."},
        {"<a>", "Unexpected end of XML stream at 3."},
        {"<a>text", "Unexpected end of XML stream at 7."},
        {"<a>x<!-- c -->y</a>", "Unexpected character 'y' at 14. Expecting '<'."},
        {"<a></ >", "End tag has empty element name at 5."},
        {"<a></a", "Unexpected end of XML stream at 6."},
        {"<A></a>", "End tag 'a' does not match the start tag 'A'."},
        {"<a></a x>", "Unexpected character 'x' at 7. Expecting '>'."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(QString::fromUtf8(c.text)), Raised(c.message)) << c.text;
}

TEST(XMLText, RefusesNestingDeeperThanTheLimit)
{
    // The root and 255 levels below it, as deep as the binary form can store.
    const QString deepest = QStringLiteral("<a>").repeated(256) + QStringLiteral("</a>").repeated(256);
    TXMLNode node;
    node.LoadFromText(deepest);
    EXPECT_EQ(node.SaveToText(0).count(QStringLiteral("<a")), 256);
    // Each start tag has three characters, so the 257th, the first one too deep, begins at 256 * 3
    // = 768.
    EXPECT_EQ(ErrorOf(QStringLiteral("<a>").repeated(257)), "Elements nested deeper than 255 levels at 768.");
}

TEST(XMLText, NestingLimitHoldsOnASmallThreadStack)
{
    // Hostile input read, and the deepest tree read and freed, on a 512 KB stack.
    std::string hostile;
    std::string deepest;
    QThread* thread = QThread::create([&] {
        hostile = ErrorOf(QStringLiteral("<a>").repeated(100000));
        // The node is local to the thread function, so the tree is also freed on the small stack.
        TXMLNode node;
        node.LoadFromText(QStringLiteral("<a>").repeated(256) + QStringLiteral("</a>").repeated(256));
        deepest = node.GetChild(0)->Name().toStdString();
    });
    // The stack size takes effect only if it is set before the thread starts.
    thread->setStackSize(512 * 1024);
    thread->start();
    // The thread writes both strings through references, so they may be read only after it has
    // ended.
    ASSERT_TRUE(thread->wait(QDeadlineTimer(60000)));
    delete thread;
    EXPECT_EQ(hostile, "Elements nested deeper than 255 levels at 768.");
    EXPECT_EQ(deepest, "a");
}

TEST(XMLText, AttributesComeFirstInEitherQuote)
{
    TXMLNode node;
    // The declaration, the comment and the text after the root's end tag leave no nodes, and a
    // line break separates attributes as a space does. That makes three children: @x, @y and b.
    node.LoadFromText(QStringLiteral("<?xml version='1.0'?>\n<!-- c --><a\nx='1' y=\"2\"><b/></a> trailing junk"));
    EXPECT_EQ(node.Name(), "a");
    ASSERT_EQ(node.Count(), 3);
    EXPECT_EQ(node.GetChild(0)->Name(), "@x");
    EXPECT_EQ(node.GetChild(0)->Value(), "1");
    EXPECT_EQ(node.GetChild(1)->Name(), "@y");
    EXPECT_EQ(node.GetChild(1)->Value(), "2");
    EXPECT_EQ(node.GetChild(2)->Name(), "b");
    EXPECT_EQ(node.GetAttributeCount(), 2);
    EXPECT_EQ(node.GetAttribute(1)->Value(), "2");
    // Child 2 exists but is an element, so as an attribute index 2 gives null.
    EXPECT_EQ(node.GetAttribute(2), nullptr);
    EXPECT_EQ(node.GetChild(2)->GetPath(), "a\\b");
}

TEST(XMLText, MixedTextKeepsTheChildMarkers)
{
    TXMLNode node;
    node.LoadFromText(QStringLiteral("<a>one<b/>two</a>"));
    // A child that comes after text leaves a marker in the value, which tells the writer where to
    // put it.
    EXPECT_EQ(node.Value(), "one@!child;two");
    EXPECT_EQ(node.SaveToText(2), "<a>\r\n  one\r\n  <b/>\r\n  two\r\n</a>\r\n");

    // Text after an unmarked child is written after it: writing it first would mark the child.
    node.LoadFromText(QStringLiteral("<a><b/>tail \r\n</a>"));
    EXPECT_EQ(node.Value(), "tail");
    EXPECT_EQ(node.SaveToText(2), "<a>\r\n  <b/>\r\n  tail\r\n</a>\r\n");

    node.LoadFromText(QStringLiteral("<a><!-- c --><b>&lt;x&#9;</b>\t</a>"));
    // The tab after b is dropped as mere whitespace, and b came before any text, so the value has
    // neither text nor marker. The references inside b stay undecoded.
    EXPECT_EQ(node.Value(), "");
    EXPECT_EQ(node.GetChild(0)->Value(), "&lt;x&#9;");
}

TEST(XMLText, WrittenDocumentReadsBackAsTheSameTree)
{
    TXMLNode source;
    source.LoadFromText(QStringLiteral(
        "<root v=\"1\"><!-- c --><lead/><lead>2</lead>head\ttab\t<e k='say \"hi\"'>in</e>mid<f/><g>x<h a='1'/>y</g>end</root>"));
    auto* added = TXMLNode::CreateNamed(&source, "t");
    added->SetText(QStringLiteral("literal @!child; marker & <tag> 'q'"));
    // This value holds both kinds of quote, so neither can enclose it unchanged. The double quote
    // is written as &#34; and comes back in that raw form, which is why the expected dump is
    // adjusted below. The k attribute holds only double quotes and returns as it was.
    TXMLNode::CreateNamed(added, "@both")->SetValue(QStringLiteral("'a\"b'"));

    TXMLNode copy;
    copy.LoadFromText(source.SaveToText(3));
    EXPECT_EQ(Dump(copy), QString::fromStdString(Dump(source)).replace("a\"b", "a&#34;b").toStdString());
    EXPECT_EQ(copy.FindChild("e")->FindChild("@k")->Value(), "say \"hi\"");
    EXPECT_EQ(copy.FindChild("t")->GetText(), "literal @!child; marker & <tag> 'q'");
    EXPECT_EQ(copy.FindChild("t")->FindChild("@both")->GetText(), "'a\"b'");
}

TEST(XMLText, LiteralMarkerInSourceTextStaysText)
{
    TXMLNode node;
    node.LoadFromText(QStringLiteral("<a>x@!child;y<b/></a>"));
    // GetText shows the literal marker and the one standing for b alike, so the dumps below
    // compare the raw values after a round trip.
    EXPECT_EQ(node.GetText(), "x@!child;y@!child;");
    TXMLNode copy;
    copy.LoadFromText(node.SaveToText(1));
    EXPECT_EQ(Dump(copy), Dump(node));
}

TEST(XMLText, WritesTheOnlyChildOfAnUnnamedNode)
{
    // The holder has no name and so no tag of its own; its child is written as the root, without
    // indentation.
    TXMLNode holder;
    TXMLNode::CreateNamed(&holder, "a")->SetValue("v");
    EXPECT_EQ(holder.SaveToText(2), "<a>v</a>\r\n");
}

}  // namespace
}  // namespace ovd
