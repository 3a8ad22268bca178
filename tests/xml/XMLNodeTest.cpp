/*
 * Checks a node on its own: its name, its value and its children. A value is kept in raw form with
 * its character references; GetText decodes them and SetText encodes, while SetValue and Value
 * leave the raw form as it is. Children belong to their parent and leave its list when they are
 * deleted.
 */
#include "xml/XMLNode.h"

#include "xml/XMLTestHelpers.h"


#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Raised;

QString TextOf(const QString& value)
{
    TXMLNode node;
    // The error messages quote the node's name, so the expected texts below all speak of node "n".
    node.SetName("n");
    node.SetValue(value);
    return node.GetText();
}

std::string DecodeError(const QString& value)
{
    return test::XMLErrorOf([&] { TextOf(value); });
}

TEST(XMLNode, DecodesNamedAndNumericReferences)
{
    EXPECT_EQ(TextOf("&quote;&#65;&lt;"), "\"A<");
    EXPECT_EQ(TextOf("a&gt;b&amp;c&apos;"), "a>b&c'");
    EXPECT_EQ(TextOf("&#321;"), "A");  // only the low 8 bits count
    EXPECT_EQ(TextOf("&#128;"), QString(QChar(0x20AC)));  // the 8-bit code page's character
    EXPECT_EQ(TextOf("plain"), "plain");
    EXPECT_EQ(DecodeError("x&quot;"), Raised("XML Node: n.  Only numberd character entities are supported (like '&#123;'): x&quot;"));
    EXPECT_EQ(DecodeError("&#x41;"), Raised("XML Node: n.  Numberd character entity. Numeric value expected (like '&#123;'): &#x41;"));
    EXPECT_EQ(DecodeError("&lt"), Raised("XML Node: n.  Character entity termination symbol ';' not found: &lt"));
}

TEST(XMLNode, EncodesWhatTheReaderWouldMisread)
{
    TXMLNode node;
    node.SetText("a<b");
    EXPECT_EQ(node.Value(), "a&#60;b");
    node.SetText("\t\"x\"\r\n&'>");
    EXPECT_EQ(node.Value(), "&#9;\"x\"\r\n&#38;&#39;&#62;");
    // Only an "@" that begins a complete child marker is encoded; the one in "@x" stays.
    node.SetText("@!child;@x");
    EXPECT_EQ(node.Value(), "&#64;!child;@x");
    EXPECT_EQ(node.GetText(), "@!child;@x");
}

TEST(XMLNode, NamesAreChecked)
{
    TXMLNode node;
    node.SetName("@_a-1.b");
    EXPECT_EQ(node.Name(), "@_a-1.b");
    EXPECT_THROW(node.SetName("@"), EXMLIOError);
    EXPECT_THROW(node.SetName("a b"), EXMLIOError);
    EXPECT_THROW(TXMLNode::CheckName("@a", true), EXMLIOError);
    // The refused names left the earlier one in place.
    EXPECT_EQ(node.Name(), "@_a-1.b");
}

TEST(XMLNode, IntegerValues)
{
    TXMLNode node;
    node.SetName("n");
    node.SetValue("-42");
    EXPECT_EQ(node.GetValueAsInteger(), -42);
    node.SetValue("4x");
    EXPECT_EQ(test::XMLErrorOf([&] { node.GetValueAsInteger(); }), "XML Node: n.  Integer value expected: 4x.");
}

TEST(XMLNode, ChildrenAreOwnedAndDetachOnDestruction)
{
    TXMLNode root;
    auto* a = TXMLNode::CreateNamed(&root, "a");
    auto* b = TXMLNode::CreateNamed(&root, "B");
    TXMLNode::CreateNamed(&root, "a");
    TXMLNode::CreateNamed(a, "deep");
    std::vector<TXMLNode*> found;
    root.FindChildren("a", found);
    EXPECT_EQ(found.size(), 2u);
    // FindChild compares case and misses "B", while HasName on the same node ignores it.
    EXPECT_EQ(root.FindChild("b"), nullptr);
    EXPECT_TRUE(b->HasName("b"));
    delete a;
    EXPECT_EQ(root.Count(), 2);
    // Deleting a closes the gap in the list, so b moves from index 1 to 0.
    EXPECT_EQ(root.GetChild(0), b);
    EXPECT_THROW(root.GetChild(2), Exception);
    root.Clear();
    EXPECT_EQ(root.Count(), 0);
}

}  // namespace
}  // namespace ovd
