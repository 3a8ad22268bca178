/*
 * Holds an XML tree in which attributes and elements are children of one kind, kept in one list,
 * and writes it out as indented text. A node's value stays in encoded form: SetText encodes,
 * GetText decodes, and the writing methods put it out as stored. Markers inside the value show
 * where element children stand between pieces of text, and WriteLines uses them to put each child
 * back in its place. A parent owns its children; constructor, destructor and Clear keep the links
 * in both directions in step.
 */
#include "xml/XMLNode.h"

#include "core/Codepage.h"
#include "core/Format.h"
#include "core/VexUtils.h"

#include <algorithm>

namespace ovd {

namespace {

// Stands in a node's value at the place of an element child; SetText keeps ordinary text from
// containing it.
const QString kMarker = QString::fromUtf16(kXMLChildMarker);

// ASCII letters and the underscore only; accented letters are refused.
bool IsNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// Code 38 gives "&#38;", the form DecodeNumber reads back.
QString NumericReference(int code)
{
    return QStringLiteral("&#") + QString::number(code) + QLatin1Char(';');
}

// A character reference yields the 8-bit character of the number's low byte.
QString DecodeNumber(const TXMLNode& node, const QString& number)
{
    std::int32_t code = 0;
    try {
        code = StrToSignedInt(number);
    } catch (const EConvertError&) {
        throw EXMLIOError(Format("XML Node: %s.  Numberd character entity. Numeric value expected (like '&#123;'): %s",
                                 {node.Name(), node.Value()}));
    }
    // Higher bits are dropped: 321 is 0x141, its low byte 0x41, which yields "A". Bytes from 0x80
    // up go through the code page.
    const auto byte = static_cast<unsigned char>(code & 0xFF);
    if (byte < 0x80)
        return QString(QChar(byte));
    return AnsiToString(QByteArray(1, static_cast<char>(byte)));
}

// Takes the text between '&' and ';' and compares it case-sensitively. A name that is neither
// listed nor numeric throws.
QString DecodeReference(const TXMLNode& node, QStringView name)
{
    if (name == u"lt")
        return QStringLiteral("<");
    if (name == u"gt")
        return QStringLiteral(">");
    if (name == u"amp")
        return QStringLiteral("&");
    if (name == u"quote")
        return QStringLiteral("\"");
    if (name == u"apos")
        return QStringLiteral("'");
    if (name.startsWith(u'#'))
        return DecodeNumber(node, name.mid(1).toString());
    throw EXMLIOError(Format("XML Node: %s.  Only numberd character entities are supported (like '&#123;'): %s",
                             {node.Name(), node.Value()}));
}

}  // namespace

// Joins the parent's list at the end, so children keep the order of their creation.
TXMLNode::TXMLNode(TXMLNode* parent)
    : FParent(parent)
{
    if (parent)
        parent->FChildren.push_back(this);
}

// Leaves the parent's list first, so a node can be deleted directly without the parent keeping a
// dangling pointer.
TXMLNode::~TXMLNode()
{
    if (FParent) {
        auto& siblings = FParent->FChildren;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    Clear();
}

// Stores the name without CheckName. The parent owns the new node; with a null parent the caller
// must delete it.
TXMLNode* TXMLNode::CreateNamed(TXMLNode* parent, const QString& name)
{
    auto* node = new TXMLNode(parent);
    node->FName = name;
    return node;
}

// A leading '@' marks an attribute and is accepted only when isElement is false: "@id" is checked
// as "id", while "@" alone throws as empty.
void TXMLNode::CheckName(const QString& name, bool isElement)
{
    const bool attribute = !isElement && name.startsWith(QLatin1Char('@'));
    const QString bare = attribute ? name.mid(1) : name;
    if (bare.isEmpty())
        throw EXMLIOError("Empty Tag name.");
    if (!IsNameStart(bare[0]))
        throw EXMLIOError(Format("The name '%s' starts with an invalid character.", {bare}));
    for (QChar c : bare) {
        if (!IsNameChar(c))
            throw EXMLIOError(Format("The name '%s' contains an invalid character '%s'.", {bare, QString(c)}));
    }
}

// The check comes first, so a refused name leaves the old one in place.
void TXMLNode::SetName(const QString& name)
{
    CheckName(name, false);
    FName = name;
}

TXMLNode* TXMLNode::GetChild(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(Format("List index out of bounds (%d)", {index}));
    return FChildren[static_cast<size_t>(index)];
}

void TXMLNode::Clear()
{
    // The list is emptied and each parent link cut before deletion; otherwise every child's
    // destructor would erase itself from the vector being walked.
    std::vector<TXMLNode*> children;
    children.swap(FChildren);
    for (TXMLNode* child : children) {
        child->FParent = nullptr;
        delete child;
    }
}

// Ignores case, unlike FindChild and FindChildren, which need an exact match.
bool TXMLNode::HasName(const QString& name) const
{
    return FName.compare(name, Qt::CaseInsensitive) == 0;
}

TXMLNode* TXMLNode::FindChild(const QString& name) const
{
    for (TXMLNode* child : FChildren) {
        if (child->FName == name)
            return child;
    }
    return nullptr;
}

void TXMLNode::FindChildren(const QString& name, std::vector<TXMLNode*>& list) const
{
    for (TXMLNode* child : FChildren) {
        if (child->FName == name)
            list.push_back(child);
    }
}

// Attributes share the list with elements, so they have to be counted one by one.
int TXMLNode::GetAttributeCount() const
{
    return static_cast<int>(std::count_if(FChildren.begin(), FChildren.end(),
                                          [](const TXMLNode* child) { return child->IsAttribute(); }));
}

TXMLNode* TXMLNode::GetAttribute(int index) const
{
    // The index counts down on attributes only. For children @a, b, @c and index 1, @a lowers it
    // to 0, b is passed over and @c is returned. An index beyond the last attribute gives null.
    for (TXMLNode* child : FChildren) {
        if (child->IsAttribute() && index-- == 0)
            return child;
    }
    return nullptr;
}

// Joins the names from the root down, as in "root\item\@id". A nameless root leaves a leading
// backslash.
QString TXMLNode::GetPath() const
{
    QString path = FName;
    for (const TXMLNode* node = FParent; node; node = node->FParent)
        path = node->FName + QLatin1Char('\\') + path;
    return path;
}

// Parses the stored value without decoding references, and turns a conversion error into one that
// names the node.
int TXMLNode::GetValueAsInteger() const
{
    try {
        return StrToSignedInt(FValue);
    } catch (const EConvertError&) {
        throw EXMLIOError(Format("XML Node: %s.  Integer value expected: %s", {FName, FValue}));
    }
}

QString TXMLNode::GetText() const
{
    qsizetype amp = FValue.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return FValue;
    QString text;
    qsizetype from = 0;
    // For "a&#38;b" the '&' is at 1 and the ';' at 5, so "#38" is decoded and copying goes on from
    // 6, giving "a&b". Decoded text is not scanned again, so an '&' it yields starts no new
    // reference.
    while (amp >= 0) {
        text += QStringView(FValue).mid(from, amp - from);
        const qsizetype end = FValue.indexOf(QLatin1Char(';'), amp + 1);
        if (end < 0)
            throw EXMLIOError(Format("XML Node: %s.  Character entity termination symbol ';' not found: %s",
                                     {FName, FValue}));
        text += DecodeReference(*this, QStringView(FValue).mid(amp + 1, end - amp - 1));
        from = end + 1;
        amp = FValue.indexOf(QLatin1Char('&'), from);
    }
    text += QStringView(FValue).mid(from);
    return text;
}

// Encodes control characters other than line breaks, markup characters and the '@' that begins a
// child marker; a tab becomes "&#9;". The double quote stays as it is and is dealt with in
// GetAttributesText.
void TXMLNode::SetText(const QString& s)
{
    QString value;
    value.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool control = c.unicode() < 32 && c != u'\n' && c != u'\r';
        // A literal child marker would be taken for the place of an element child.
        const bool marker = c == u'@' && QStringView(s).mid(i).startsWith(kMarker);
        if (control || marker || c == u'&' || c == u'\'' || c == u'<' || c == u'>')
            value += NumericReference(c.unicode());
        else
            value += c;
    }
    FValue = value;
}

QString TXMLNode::GetAttributesText() const
{
    QString text;
    for (const TXMLNode* child : FChildren) {
        if (!child->IsAttribute())
            continue;
        // A value holding a double quote is quoted with single quotes, so that it reads back unchanged.
        QString value = child->FValue;
        // The value a"b is written as 'a"b'. If it holds both kinds of quote, each double quote
        // becomes "&#34;" and double quotes enclose it.
        QChar quote = u'"';
        if (value.contains(u'"')) {
            if (value.contains(u'\''))
                value.replace(u'"', NumericReference('"'));
            else
                quote = u'\'';
        }
        text += QLatin1Char(' ');
        // Drops the '@' that marks the name as an attribute's.
        text += QStringView(child->FName).mid(1);
        text += QLatin1Char('=') + quote + value + quote;
    }
    return text;
}

// A nameless node with a single child is only a holder, so the child is written in its place.
QString TXMLNode::SaveToText(int indentSize) const
{
    const TXMLNode* node = this;
    if (FName.isEmpty() && FChildren.size() == 1)
        node = FChildren.front();
    QString text;
    node->WriteLines(0, indentSize, text);
    return text;
}

void TXMLNode::WriteLines(int level, int indentSize, QString& text) const
{
    const QString indent(level * indentSize, QLatin1Char(' '));
    const QString inner((level + 1) * indentSize, QLatin1Char(' '));
    const QString head = indent + QLatin1Char('<') + FName + GetAttributesText();
    auto next = std::find_if(FChildren.begin(), FChildren.end(), [](const TXMLNode* c) { return !c->IsAttribute(); });
    // Returns the current element and moves on to the next one, skipping attributes. It must not
    // be called once next has reached the end.
    auto nextElement = [&]() {
        const TXMLNode* element = *next;
        next = std::find_if(next + 1, FChildren.end(), [](const TXMLNode* c) { return !c->IsAttribute(); });
        return element;
    };
    // Without element children the value stays on the tag's own line, so no indentation gets into
    // the text.
    if (next == FChildren.end()) {
        if (FValue.isEmpty())
            text += head + QStringLiteral("/>\r\n");
        else
            text += head + QLatin1Char('>') + FValue + QStringLiteral("</") + FName + QStringLiteral(">\r\n");
        return;
    }
    text += head + QStringLiteral(">\r\n");
    // Children that stood before the first text got no marker; writing them first keeps them there,
    // where writing the text first would give them markers on reading back.
    const auto elements = std::count_if(next, FChildren.end(), [](const TXMLNode* c) { return !c->IsAttribute(); });
    // With three elements and the value "ab", marker, "cd", 3 - 1 = 2 elements come first, then
    // "ab", the third element and "cd". With more markers than elements the count is negative and
    // the loop does not run.
    for (auto unmarked = elements - FValue.count(kMarker); unmarked > 0; --unmarked)
        nextElement()->WriteLines(level + 1, indentSize, text);
    qsizetype from = 0;
    for (qsizetype at = FValue.indexOf(kMarker); at >= 0; at = FValue.indexOf(kMarker, from)) {
        text += inner;
        text += QStringView(FValue).mid(from, at - from);
        text += QStringLiteral("\r\n");
        from = at + kMarker.size();
        // Guards against a value holding more markers than there are elements left.
        if (next != FChildren.end())
            nextElement()->WriteLines(level + 1, indentSize, text);
    }
    // Text after the last marker, or the whole value when it has none.
    if (from < FValue.size()) {
        text += inner;
        text += QStringView(FValue).mid(from);
        text += QStringLiteral("\r\n");
    }
    while (next != FChildren.end())
        nextElement()->WriteLines(level + 1, indentSize, text);
    text += indent + QStringLiteral("</") + FName + QStringLiteral(">\r\n");
}

}  // namespace ovd
