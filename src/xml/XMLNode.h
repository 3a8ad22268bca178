#pragma once
// The program's own XML document model: a tree of named nodes with text values. Attributes are
// children whose names begin with "@"; values stay encoded as in the source until GetText.

#include "core/Exception.h"

#include <QString>
#include <vector>

namespace ovd {

// Every failure of the XML reader, writer and document access.
class EXMLIOError : public Exception {
public:
    using Exception::Exception;
};

// Appended to a parent's value where an element child stood inside mixed text.
inline constexpr char16_t kXMLChildMarker[] = u"@!child;";

class TXMLNode {
public:
    // An empty node, owned by parent (appended to its children) when parent is given.
    explicit TXMLNode(TXMLNode* parent = nullptr);
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    // A new child of parent named without validation (attributes and nodes a program adds itself).
    static TXMLNode* CreateNamed(TXMLNode* parent, const QString& name);

    TXMLNode* Parent() const { return FParent; }
    const QString& Name() const { return FName; }
    void SetName(const QString& name);
    const QString& Value() const { return FValue; }
    // The value as it is to be stored: encoded text, markers included.
    void SetValue(const QString& value) { FValue = value; }
    void AppendValue(const QString& text) { FValue += text; }

    int Count() const { return static_cast<int>(FChildren.size()); }
    // Raises the list bounds error for an index out of range.
    TXMLNode* GetChild(int index) const;
    void Clear();

    bool HasName(const QString& name) const;
    TXMLNode* FindChild(const QString& name) const;
    void FindChildren(const QString& name, std::vector<TXMLNode*>& list) const;
    bool IsAttribute() const { return FName.startsWith(QLatin1Char('@')); }
    int GetAttributeCount() const;
    // The index-th attribute child, none when out of range.
    TXMLNode* GetAttribute(int index) const;
    // The names from the root down to this node, joined by "\".
    QString GetPath() const;

    int GetValueAsInteger() const;
    QString GetText() const;
    void SetText(const QString& s);
    QString GetAttributesText() const;

    // Parses text as one element into this node, replacing its name, value and children.
    void LoadFromText(const QString& text);
    // The node as indented lines, each ended by carriage return and line feed.
    QString SaveToText(int indentSize) const;

    // Raises the name errors; an element name must not begin with "@" (it would read as an attribute).
    static void CheckName(const QString& name, bool isElement);

private:
    void WriteLines(int level, int indentSize, QString& text) const;

    TXMLNode* FParent = nullptr;
    QString FName;
    QString FValue;
    std::vector<TXMLNode*> FChildren;  // owned
};

}  // namespace ovd
