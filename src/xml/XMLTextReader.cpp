// The text reader of the XML document model: a narrow dialect (elements, quoted attributes, text,
// comments, processing instructions) with a positioned message for every deviation.

#include "xml/XMLNode.h"

#include "core/Format.h"

namespace ovd {

namespace {

// The binary form holds no deeper tree; the writer and the tree's destructor, which recurse,
// stay well within a small thread stack at this depth.
constexpr int kMaxTextDepth = 255;

// The marker with its "@" as a character reference: the same text once decoded, but no match for
// the raw marker in an encoded value.
const QString kEscapedMarker = QStringLiteral("&#64;!child;");

// FPos is the one cursor all methods share: each reads from it and leaves it behind what it has
// read, or throws. The text is held by reference and must outlive the reader.
class TXMLTextReader {
public:
    explicit TXMLTextReader(const QString& text)
        : FText(text), FData(text.constData()), FSize(text.size())
    {
    }

    // Reads one element with everything inside it. Nesting is followed with the parent links of
    // the tree, not with the call stack, so that no input can exhaust a thread's stack.
    void Parse(TXMLNode& root);

private:
    static bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    bool At(qsizetype pos, QStringView s) const { return QStringView(FData + pos, FSize - pos).startsWith(s); }
    [[noreturn]] void EndOfStream(qsizetype pos) const
    {
        throw EXMLIOError(Format("Unexpected end of XML stream at %d.", {static_cast<long long>(pos)}));
    }
    [[noreturn]] void Unexpected(const char* expecting) const
    {
        throw EXMLIOError(Format(QStringLiteral("Unexpected character '%s' at %d. ") + QLatin1String(expecting),
                                 {QString(FData[FPos]), static_cast<long long>(FPos)}));
    }
    void CheckNotEnd() const
    {
        if (FPos >= FSize)
            EndOfStream(FSize);
    }
    void SkipBlanks()
    {
        while (FPos < FSize && IsBlank(FData[FPos]))
            ++FPos;
    }
    void Skip();
    // The start tag; true when content and an end tag follow, false for an empty-element tag.
    bool ReadStartTag(TXMLNode& node, int depth);
    void ReadAttributes(TXMLNode& node);
    // Text up to the next tag; true when that tag ends the node, false when a child starts there.
    bool ReadText(TXMLNode& node);
    void ReadEndTag(const TXMLNode& node);

    const QString& FText;
    const QChar* FData;
    qsizetype FSize;
    qsizetype FPos = 0;
};

// Passes over blanks, processing instructions and comments in any mixture. Reaching the end of the
// text throws, so after a return FData[FPos] can be read without another check.
void TXMLTextReader::Skip()
{
    for (;;) {
        SkipBlanks();
        CheckNotEnd();
        if (At(FPos, u"<?")) {
            const qsizetype end = FText.indexOf(QLatin1String("?>"), FPos + 2);
            if (end < 0)
                throw EXMLIOError(Format("Processing instruction '<?' at %d, end marker '?>' not found.",
                                         {static_cast<long long>(FPos)}));
            FPos = end + 2;
        } else if (At(FPos, u"<!--")) {
            // The search starts behind the opening four characters, so that the dashes of "<!-->"
            // do not close the comment they open.
            const qsizetype end = FText.indexOf(QLatin1String("-->"), FPos + 4);
            if (end < 0)
                throw EXMLIOError(Format("Comment'<!--' at %d, end marker '-->' not found.",
                                         {static_cast<long long>(FPos)}));
            FPos = end + 3;
        } else {
            return;
        }
    }
}

// Here depth is the number of open elements above node, 0 for the root. Reading stops right after
// the root's end tag, and what follows it in the text is not looked at.
void TXMLTextReader::Parse(TXMLNode& root)
{
    if (!ReadStartTag(root, 0))
        return;
    TXMLNode* node = &root;
    int depth = 0;
    for (;;) {
        if (ReadText(*node)) {
            ReadEndTag(*node);
            if (depth == 0)
                return;
            node = node->Parent();
            --depth;
            continue;
        }
        // The child joins the tree before its tag is read, so if the tag throws, the tree already
        // owns it. When the tag is an empty element, node stays the parent and its text goes on.
        auto* child = new TXMLNode(node);
        if (ReadStartTag(*child, depth + 1)) {
            node = child;
            ++depth;
        }
    }
}

bool TXMLTextReader::ReadStartTag(TXMLNode& node, int depth)
{
    // The root has depth 0, so a child at depth 255 is still read and one at 256 throws.
    if (depth > kMaxTextDepth)
        throw EXMLIOError(Format("Elements nested deeper than %d levels at %d.",
                                 {kMaxTextDepth, static_cast<long long>(FPos)}));
    Skip();
    if (FData[FPos] != u'<')
        Unexpected("Expecting Start of Tag '<'");
    const qsizetype open = FPos++;
    while (FPos < FSize && !IsBlank(FData[FPos]) && FData[FPos] != u'/' && FData[FPos] != u'>')
        ++FPos;
    CheckNotEnd();
    if (FPos == open + 1) {
        if (FData[FPos] == u' ')
            throw EXMLIOError(Format("Whitespace is not allowed before an element name: '%s'", {FText.mid(open, 4)}));
        throw EXMLIOError(Format("Empty element name: '%s'", {FText.mid(open, 3)}));
    }
    const QString name = FText.mid(open + 1, FPos - open - 1);
    TXMLNode::CheckName(name, true);
    node.SetName(name);
    SkipBlanks();
    ReadAttributes(node);
    TXMLNode* parent = node.Parent();
    // A marker is added only where text came before the child: <a>x<b/>y</a> gives a the value
    // "x@!child;y", but <a><b/>y</a> gives just "y".
    if (depth > 0 && parent && !parent->Value().isEmpty())
        parent->AppendValue(QString::fromUtf16(kXMLChildMarker));
    // A "/" without ">" right after it leaves FPos in place and so fails the check for ">" below.
    if (FData[FPos] == u'/') {
        if (FPos + 1 >= FSize)
            EndOfStream(FSize);
        if (FData[FPos + 1] == u'>') {
            FPos += 2;
            return false;
        }
    }
    if (FData[FPos] != u'>')
        Unexpected("Expecting end of tag.");
    ++FPos;
    return true;
}

// Starts at the first character after the element name and its blanks, and ends with FPos on the
// "/" or ">" that stopped it, which ReadStartTag then examines.
void TXMLTextReader::ReadAttributes(TXMLNode& node)
{
    CheckNotEnd();
    while (FData[FPos] != u'/' && FData[FPos] != u'>') {
        // Everything up to the next "=" is taken as the name, blanks included, and goes to
        // CheckName in that form.
        const qsizetype equals = FText.indexOf(QLatin1Char('='), FPos);
        if (equals < 0)
            EndOfStream(FSize);
        const QString name = FText.mid(FPos, equals - FPos);
        const QString attributeName = QLatin1Char('@') + name;
        TXMLNode::CheckName(attributeName, false);
        FPos = equals + 1;
        CheckNotEnd();
        const QChar quote = FData[FPos];
        if (quote != u'"' && quote != u'\'')
            Unexpected("Expecting start of quoted attribute value");
        // Only the quote character that opened the value closes it, so a="it's" keeps its
        // apostrophe.
        const qsizetype close = FText.indexOf(quote, FPos + 1);
        if (close < 0)
            throw EXMLIOError(Format("Value of attribute '%s' at %d, end quote not found.",
                                     {name, static_cast<long long>(FPos)}));
        TXMLNode::CreateNamed(&node, attributeName)->SetValue(FText.mid(FPos + 1, close - FPos - 1));
        FPos = close + 1;
        CheckNotEnd();
        if (!IsBlank(FData[FPos]) && FData[FPos] != u'/' && FData[FPos] != u'>')
            Unexpected("Expecting end of tag or space before next attribute.");
        SkipBlanks();
        CheckNotEnd();
    }
}

bool TXMLTextReader::ReadText(TXMLNode& node)
{
    Skip();
    const qsizetype lt = FText.indexOf(QLatin1Char('<'), FPos);
    if (lt < 0)
        EndOfStream(FSize);
    qsizetype end = lt;
    // Blanks inside the text stay, those around it go: " one two " is stored as "one two".
    while (end > FPos && (FData[end - 1] == u'\n' || FData[end - 1] == u'\r' || FData[end - 1] == u' '))
        --end;
    if (end > FPos) {
        QString text = FText.mid(FPos, end - FPos);
        // A literal marker in the text is kept apart from the markers of element children.
        if (text.contains(QStringView(kXMLChildMarker)))
            text.replace(QString::fromUtf16(kXMLChildMarker), kEscapedMarker);
        node.AppendValue(text);
    }
    FPos = lt;
    // A comment may come before the text or after it, but not between two pieces: in x<!--c-->y
    // the "y" meets the check below and throws.
    Skip();
    if (FData[FPos] != u'<')
        Unexpected("Expecting '<'.");
    return At(FPos, u"</");
}

// Called only when ReadText has seen "</" at FPos, so the two characters can be skipped unchecked.
// Blanks may follow the name, as in "</a >", but "</ a>" counts as an empty name.
void TXMLTextReader::ReadEndTag(const TXMLNode& node)
{
    FPos += 2;
    const qsizetype start = FPos;
    while (FPos < FSize && !IsBlank(FData[FPos]) && FData[FPos] != u'>')
        ++FPos;
    CheckNotEnd();
    if (FPos == start)
        throw EXMLIOError(Format("End tag has empty element name at %d.", {static_cast<long long>(start)}));
    const QStringView name(FData + start, FPos - start);
    if (name != node.Name())
        throw EXMLIOError(Format("End tag '%s' does not match the start tag '%s'.", {name.toString(), node.Name()}));
    SkipBlanks();
    CheckNotEnd();
    if (FData[FPos] != u'>')
        Unexpected("Expecting '>'.");
    ++FPos;
}

}  // namespace

// The old content goes before parsing begins, so after an exception the node holds whatever had
// been read by then. Its parent link stays, and since parsing starts at depth 0, the parent's
// value gets no child marker.
void TXMLNode::LoadFromText(const QString& text)
{
    Clear();
    FName.clear();
    FValue.clear();
    TXMLTextReader reader(text);
    reader.Parse(*this);
}

}  // namespace ovd
