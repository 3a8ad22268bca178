// The Types section of an XML interface file: each definition's body says what kind of type it is.

#include "core/Format.h"
#include "core/VexUtils.h"
#include "mib/MibEnumeratedType.h"
#include "mib/readers/XmlMibSpecReader.h"

#include <array>

namespace ovd {

namespace {

// One built-in type: the name it is looked up by, its width in bytes, and the two properties that
// ReadTypes copies onto the new type.
struct TBuiltInTypeRow {
    const char* name;
    int size;
    bool isSigned;
    TSysType sysType;
};

// Present in every specification before the file's own types.
const std::array<TBuiltInTypeRow, 9> kBuiltInTypes = {{
    {.name = "Signed8", .size = 1, .isSigned = true, .sysType = TSysType::stInteger},
    {.name = "Unsigned8", .size = 1, .isSigned = false, .sysType = TSysType::stInteger},
    {.name = "Signed16", .size = 2, .isSigned = true, .sysType = TSysType::stInteger},
    {.name = "Unsigned16", .size = 2, .isSigned = false, .sysType = TSysType::stInteger},
    {.name = "Signed32", .size = 4, .isSigned = true, .sysType = TSysType::stInteger},
    {.name = "Unsigned32", .size = 4, .isSigned = false, .sysType = TSysType::stInteger},
    {.name = "Float", .size = 4, .isSigned = true, .sysType = TSysType::stReal},
    {.name = "Boolean", .size = 1, .isSigned = true, .sysType = TSysType::stBoolean},
    {.name = "No-Data", .size = 0, .isSigned = true, .sysType = TSysType::stNoData},
}};

// The attribute is required, so a body without it raises. Zero is accepted and only negative
// values are refused.
int Length(const TXMLNode& body)
{
    const int length = GetRequiredXmlNode(body, QStringLiteral("@length"))->GetValueAsInteger();
    if (length < 0)
        throw EXMLIOError(Format("XML Node: %s.  Length must not be negative: %d", {body.GetPath(), length}));
    return length;
}

// Integer and enumeration widths are spelt in the body's name.
int SizeFromName(const QString& bodyName)
{
    // The digit 8 is looked for first, then 16, and whatever is left gets 4 bytes, including names
    // without a number. So "Unsigned8" gives 1, "Enum16" gives 2, and both "Signed32" and a plain
    // "Enum" give 4.
    if (bodyName.contains(QLatin1Char('8')))
        return 1;
    if (bodyName.contains(QLatin1String("16")))
        return 2;
    return 4;
}

bool NanAttribute(const TXMLNode& body)
{
    // Both spellings are compared with exact case. A missing attribute or other text counts as no
    // NaN.
    const TXMLNode* nan = body.FindChild(QStringLiteral("@nan"));
    return nan && (nan->GetText() == QLatin1String("allBitsSet") || nan->GetText() == QLatin1String("maxRepresentableNumber"));
}

std::unique_ptr<TMibPrimitiveType> Primitive(const QString& name, int size, TSysType sysType)
{
    return std::make_unique<TMibPrimitiveType>(name, size, size, sysType);
}

std::unique_ptr<TMibType> Integer(const QString& name, int size, bool isSigned, const TXMLNode& body)
{
    auto type = Primitive(name, size, TSysType::stInteger);
    type->Signed = isSigned;
    // The attribute can only switch the flag on. A value that the constructor already set to true
    // survives a body without the attribute.
    type->HasNaN = type->HasNaN || NanAttribute(body);
    return type;
}

std::unique_ptr<TMibType> Enumeration(const QString& name, const TXMLNode& body)
{
    auto type = std::make_unique<TMibEnumeratedType>(name, SizeFromName(body.Name()));
    for (int i = 0; i < body.Count(); ++i) {
        const TXMLNode& valueNode = *body.GetChild(i);
        // Attributes and elements share one child list, so the body's own attributes must be
        // passed over before the name check, which raises for any element other than Value.
        if (valueNode.IsAttribute())
            continue;
        CheckXmlNodeName(valueNode, QStringLiteral("Value"));
        auto value = std::make_unique<TEnumValue>(GetRequiredXmlNode(valueNode, QStringLiteral("@id"))->GetText(),
                                                  GetRequiredXmlNode(valueNode, QStringLiteral("@value"))->GetValueAsInteger());
        // Hint takes precedence and Description is read only when Hint is absent. With neither,
        // the value's hint is left as the constructor made it.
        const TXMLNode* hint = valueNode.FindChild(QStringLiteral("Hint"));
        if (!hint)
            hint = valueNode.FindChild(QStringLiteral("Description"));
        if (hint)
            value->Hint = CollapseWhitespace(hint->GetText());
        type->AddValue(std::move(value));
    }
    return type;
}

// Chooses the type by a chain of tests in which the first match wins. Strings, Time32 and BitArray
// need the exact body name, while integers and enumerations match on part of it, so that one test
// covers all widths.
std::unique_ptr<TMibType> BuildType(const QString& name, const TXMLNode& body)
{
    const QString& bodyName = body.Name();
    // Here the definition's own name decides and the body's name is not looked at. The body must
    // still carry a length.
    if (name == QLatin1String("Host-Data"))
        return Primitive(name, Length(body), TSysType::stBinary);
    if (bodyName == QLatin1String("AsciiString") || bodyName == QLatin1String("String")) {
        auto type = Primitive(name, Length(body), TSysType::stString);
        const TXMLNode* encoding = body.FindChild(QStringLiteral("@encoding"));
        // Only "utf8", in any case, turns this on. A missing or different encoding turns it off.
        type->SetUtf8String(encoding && encoding->GetText().compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0);
        return type;
    }
    if (bodyName == QLatin1String("Time32")) {
        const TXMLNode* isSigned = body.FindChild(QStringLiteral("@isSigned"));
        // The width is fixed at 4 bytes. The type is signed only for the exact text "true", so a
        // missing attribute gives an unsigned one.
        return Integer(name, 4, isSigned && isSigned->GetText() == QLatin1String("true"), body);
    }
    // The length counts bits here and is rounded up to whole bytes: 8 bits give 7 / 8 + 1 = 1, and
    // 9 bits give 8 / 8 + 1 = 2. Zero bits also give 1, because -1 / 8 truncates to 0.
    if (bodyName == QLatin1String("BitArray"))
        return Primitive(name, (Length(body) - 1) / 8 + 1, TSysType::stBinary);
    if (bodyName.contains(QLatin1String("Unsigned")))
        return Integer(name, SizeFromName(bodyName), false, body);
    if (bodyName.contains(QLatin1String("Signed")))
        return Integer(name, SizeFromName(bodyName), true, body);
    if (bodyName.contains(QLatin1String("Enum")))
        return Enumeration(name, body);
    throw EXMLIOError(Format("Unexpected Type \"%s\"", {body.GetPath()}));
}

}  // namespace

// The built-in types go in first. As AddType skips names that are already known, a definition in
// the file cannot replace one of them.
void TXmlMibSpecReader::ReadTypes(const TXMLNode& types)
{
    for (const TBuiltInTypeRow& row : kBuiltInTypes) {
        auto type = Primitive(QString::fromLatin1(row.name), row.size, row.sysType);
        type->Signed = row.isSigned;
        FSpec.AddType(std::move(type));
    }
    for (int i = 0; i < types.Count(); ++i)
        if (!types.GetChild(i)->IsAttribute())
            AddType(*types.GetChild(i));
}

// The body is the child right after the definition's name.
void TXmlMibSpecReader::AddType(const TXMLNode& definition)
{
    const TXMLNode* nameNode = GetRequiredXmlNode(definition, QStringLiteral("@name"));
    const QString name = nameNode->GetText();
    // The first definition of a name stays. A later one is dropped before its body is looked at,
    // so faults in that body do not raise.
    if (FSpec.FindMibType(name))
        return;
    int bodyIndex = 0;
    // The search compares node addresses and needs no bounds check, since nameNode was just found
    // among these same children.
    while (definition.GetChild(bodyIndex) != nameNode)
        ++bodyIndex;
    // Steps from the name to the next child and raises if the name was the last one. Attributes
    // before the name do not matter, but whatever directly follows it is taken as the body.
    if (++bodyIndex >= definition.Count())
        throw EXMLIOError(Format("Unexpected Type \"%s\"", {definition.GetPath()}));
    FSpec.AddType(BuildType(name, *definition.GetChild(bodyIndex)));
}

}  // namespace ovd
