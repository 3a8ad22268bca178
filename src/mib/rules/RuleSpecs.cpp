/*
 * Creates rule specifications from their class names, carries their fields through a stream, and
 * looks up the object names they hold among the interface specification's components. Reading
 * enters at CreateFromReader, which finds the class in a table and lets the new object read its
 * own fields; WriteFields puts the same fields out again. ResolveObjectIds needs the fields filled
 * first, and hands what it cannot find or accept to ReportError as text. No field names go into
 * the stream here, so the order within each pair of ReadFields and WriteFields is the format
 * itself.
 */
#include "mib/rules/RuleSpecs.h"

#include "core/Format.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "mib/MibObjectSpec.h"
#include "mib/rules/NumericComparisonSpec.h"

#include <array>
#include <initializer_list>

namespace ovd {

namespace {

const QString kEnumValueClassName = QStringLiteral("TEnumValue");

// The list order is the stream order, so a class must pass the same fields in the same sequence
// here and to ReadStrings.
void WriteStrings(TWriter& writer, std::initializer_list<const QString*> fields)
{
    for (const QString* field : fields)
        writer.WriteString(*field);
}

void ReadStrings(TReader& reader, std::initializer_list<QString*> fields)
{
    for (QString* field : fields)
        *field = reader.ReadString();
}

// Puts out the class name, the value's name and its number, the order in which ReadEnumValue takes
// them back.
void WriteEnumValue(TWriter& writer, const TEnumValue& value)
{
    writer.WriteString(kEnumValueClassName);
    writer.WriteString(value.Name);
    writer.WriteInteger(value.Value);
}

std::unique_ptr<TEnumValue> ReadEnumValue(TReader& reader)
{
    // The class name is read past without being compared, which brings the reader to the value's
    // name.
    reader.ReadString();
    // Read into a local first: C++ leaves the order of evaluating function arguments open, and the
    // name must leave the stream before the number.
    QString name = reader.ReadString();
    return std::make_unique<TEnumValue>(name, reader.ReadInteger());
}

// A null item gives false, so callers can pass the result of AsItem directly and a component that
// is no item is reported as having the wrong type.
bool HasSysType(const TMibObjectSpec* item, std::initializer_list<TSysType> types)
{
    if (!item)
        return false;
    for (TSysType type : types)
        if (item->GetSysType() == type)
            return true;
    return false;
}

// Gives each class a factory of one common function type, so that the table can hold plain
// function pointers; the pointer to T converts to one to TRuleSpec on return.
template <class T>
std::unique_ptr<TRuleSpec> Make()
{
    return std::make_unique<T>();
}

struct TRuleSpecClass {
    const char* name;
    std::unique_ptr<TRuleSpec> (*create)();
};

// The size must equal the number of entries: with a larger one the spare slots would hold a null
// name and a null factory, and the search would still visit them. A new kind of rule needs a row
// here before it can be read.
const std::array<TRuleSpecClass, 12> kRuleSpecClasses = {{
    {"TOnlyEnableIfNonZeroSpec", Make<TOnlyEnableIfNonZeroSpec>},
    {"TOnlyEnableIfNonNullSpec", Make<TOnlyEnableIfNonNullSpec>},
    {"TOnlyEnableIfValueEqualsSpec", Make<TOnlyEnableIfValueEqualsSpec>},
    {"TAllZeroOrAllNonZeroSpec", Make<TAllZeroOrAllNonZeroSpec>},
    {"TValidIPSpec", Make<TValidIPSpec>},
    {"TChannelUserSpec", Make<TChannelUserSpec>},
    {"TChannelDefSpec", Make<TChannelDefSpec>},
    {"TExChannelSingleUseSpec", Make<TExChannelSingleUseSpec>},
    {"TExChannelSameTypeSpec", Make<TExChannelSameTypeSpec>},
    {"TStaticIfFittedSpec", Make<TStaticIfFittedSpec>},
    {"TNumericComparisonSpec", Make<TNumericComparisonSpec>},
    {"TNumericComparisonTableSpec", Make<TNumericComparisonTableSpec>},
}};

}  // namespace

// The caller has already taken className from the stream. The match is exact, including case; for
// an unknown name the result is null and nothing further has been read, so the caller must test
// for it.
std::unique_ptr<TRuleSpec> TRuleSpec::CreateFromReader(const QString& className, TReader& reader)
{
    for (const TRuleSpecClass& c : kRuleSpecClasses) {
        if (className == QLatin1String(c.name)) {
            std::unique_ptr<TRuleSpec> spec = c.create();
            spec->ReadFields(reader);
            return spec;
        }
    }
    return nullptr;
}

// --- enable rules ---

void TEnableRuleSpec::ReadFields(TReader& reader)
{
    ReadStrings(reader, {&Value, &Enabled});
}

void TEnableRuleSpec::WriteFields(TWriter& writer) const
{
    WriteStrings(writer, {&Value, &Enabled});
}

// Shared by the two enable rules, which differ in their message texts and in the types they accept
// for VALUE. missingFormat must take ENABLED first and VALUE second.
void TEnableRuleSpec::ResolveEnableRule(const TMibComponentLookup& components, const char* missingFormat,
                                        const char* ruleName, std::initializer_list<TSysType> valueTypes)
{
    // Copies taken before resolving, which works on the members themselves, so that the messages
    // quote the names as they were given.
    const QString givenValue = Value;
    const QString givenEnabled = Enabled;
    const TMibComponentSpec* value = Resolve(Value, components);
    // ENABLED is not looked up once VALUE has failed, so one missing name is enough for the single
    // message below.
    const TMibComponentSpec* enabled = value ? Resolve(Enabled, components) : nullptr;
    if (!value || !enabled) {
        ReportError(Format(QString::fromLatin1(missingFormat), {givenEnabled, givenValue}));
        return;
    }
    // The two type checks are independent: a rule with both types wrong reports two errors.
    const QString rule = QString::fromLatin1(ruleName);
    if (!HasSysType(AsItem(value), valueTypes))
        ReportError(Format("%s VALUE %s has the incorrect type.", {rule, givenValue}));
    if (!HasSysType(AsItem(enabled), {TSysType::stInteger}))
        ReportError(Format("%s ENABLED %s has the incorrect type.", {rule, givenEnabled}));
}

void TOnlyEnableIfNonZeroSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    ResolveEnableRule(components,
                      "Cannot find all of the objectIds for the Only enable if non zero rule. Rule applies to : %s and %s.",
                      "OnlyEnableIfNonZero", {TSysType::stInteger, TSysType::stReal});
}

void TOnlyEnableIfNonNullSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    ResolveEnableRule(components, "Cannot find all of the objectIds for the OnlyEnableIfNonNull. Rule applies to : %s and %s.",
                      "OnlyEnableIfNonNull", {TSysType::stString});
}

// --- value equals ---

void TOnlyEnableIfValueEqualsSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    const QString givenValue = Value;
    const QString givenEnabled = Enabled;
    // Reports two lines, first the rule with its three operands and then the indented detail, so
    // the detail has to make sense directly below the heading.
    auto fail = [&](const QString& detail) {
        ReportError(Format("OnlyEnableIfValueEquals( ENABLED %s VALUE %s EQUALS %s ) ", {givenEnabled, givenValue, Equals}));
        ReportError(detail);
    };
    const TMibComponentSpec* value = Resolve(Value, components);
    if (!value || !Resolve(Enabled, components)) {
        fail(QStringLiteral("   Cannot find all of the objectIds for this rule."));
        return;
    }
    const TMibObjectSpec* item = AsItem(value);
    if (!item) {
        fail(Format("   The VALUE object '%s' cannot be a mib Branch.", {givenValue}));
        return;
    }
    const TMibEnumeratedType* enumeration = item->GetEnumeratedType();
    // Without an enumeration there are no value names to check against, and EQUALS stays as it was
    // given.
    if (!enumeration)
        return;
    // The lookup uses the full name, so it has to come before the cut below; the error message
    // also quotes the uncut text.
    if (!enumeration->FindValueByName(Equals))
        fail(Format("   '%s' is not a valid value for '%s'.", {Equals, givenValue}));
    // For example "3-Slow" becomes "Slow" and "1-a-b" becomes "a-b", as only the first dash
    // counts. Without a dash indexOf gives -1 and the text is kept. A name that failed the lookup
    // is cut as well.
    const int dash = Equals.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        Equals = Equals.mid(dash + 1);
}

void TOnlyEnableIfValueEqualsSpec::ReadFields(TReader& reader)
{
    ReadStrings(reader, {&Value, &Enabled, &Equals});
}

void TOnlyEnableIfValueEqualsSpec::WriteFields(TWriter& writer) const
{
    WriteStrings(writer, {&Value, &Enabled, &Equals});
}

// --- all zero or all non-zero ---

void TAllZeroOrAllNonZeroSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    bool allFound = true;
    // The call stands left of && so that it runs for each name even after one has failed. With the
    // second of three names missing, the third is still resolved and allFound ends false.
    for (QString& name : Names)
        allFound = ResolveObjectId(name, components) && allFound;
    if (!allFound)
        ReportError(Format("Cannot find all of the objectIds for the  All Zero or All Non Zero rule. Rule applies to : %s",
                           {Names.join(QStringLiteral(", "))}));
}

void TAllZeroOrAllNonZeroSpec::ReadFields(TReader& reader)
{
    // Reading replaces the names already held instead of adding to them.
    Names.clear();
    reader.ReadListBegin();
    while (!reader.EndOfList())
        Names.append(reader.ReadString());
    reader.ReadListEnd();
}

void TAllZeroOrAllNonZeroSpec::WriteFields(TWriter& writer) const
{
    // The list markers are written even when there are no names, because ReadFields expects them.
    writer.WriteListBegin();
    for (const QString& name : Names)
        writer.WriteString(name);
    writer.WriteListEnd();
}

// --- valid IP address ---

void TValidIPSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    // Kept for the message. Address is the one field looked up; the other three strings only pass
    // through the stream.
    const QString givenAddress = Address;
    if (!ResolveObjectId(Address, components))
        ReportError(Format("Cannot find the objectId for the ValidIP rule. Address %s.", {givenAddress}));
}

void TValidIPSpec::ReadFields(TReader& reader)
{
    ReadStrings(reader, {&Field1, &Field2, &Field3, &Address});
}

void TValidIPSpec::WriteFields(TWriter& writer) const
{
    WriteStrings(writer, {&Field1, &Field2, &Field3, &Address});
}

// --- channel user ---

void TChannelUserSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    const QString givenFirst = First;
    const QString givenSecond = Second;
    const QString givenObject = Object;
    // The chain stops at the first name that fails. An empty Object counts as resolved, since that
    // name is optional, while First and Second are always required.
    const bool resolved = ResolveObjectId(First, components) && ResolveObjectId(Second, components)
                          && (Object.isEmpty() || ResolveObjectId(Object, components));
    if (!resolved)
        ReportError(Format("Cannot find all of the objectIds for the channel User rule. Channel_User rule on %s and %s, object %s.",
                           {givenFirst, givenSecond, givenObject}));
}

void TChannelUserSpec::ReadFields(TReader& reader)
{
    // Second comes before First in the stream; WriteFields keeps the same order.
    ReadStrings(reader, {&Field1, &Field2, &Object, &Second, &First});
}

void TChannelUserSpec::WriteFields(TWriter& writer) const
{
    WriteStrings(writer, {&Field1, &Field2, &Object, &Second, &First});
}

// --- channel definition ---

TChannelDefSpec::TChannelDefSpec() : EnumValue(std::make_unique<TEnumValue>(QString(), 0)) {}

TChannelDefSpec::~TChannelDefSpec() = default;

// Enable is the name that gets resolved; Subject is quoted in the message to show which rule is
// affected.
void TChannelDefSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    if (!ResolveObjectId(Enable, components))
        ReportError(Format("Cannot find the Channel Enable Object : %s in the MibComponentList. Channel_Def rule on %s.",
                           {Enable, Subject}));
}

void TChannelDefSpec::ReadFields(TReader& reader)
{
    // The strings are read in two steps because the enumerated value and a flag lie between
    // Subject and Enable.
    ReadStrings(reader, {&Field1, &Subject});
    EnumValue = ReadEnumValue(reader);
    Flag1 = reader.ReadBoolean();
    Enable = reader.ReadString();
    Flag2 = reader.ReadBoolean();
}

void TChannelDefSpec::WriteFields(TWriter& writer) const
{
    WriteStrings(writer, {&Field1, &Subject});
    // EnumValue must not be null here. The constructor supplies one with an empty name and the
    // number 0, so an object that was never read can be written too.
    WriteEnumValue(writer, *EnumValue);
    writer.WriteBoolean(Flag1);
    writer.WriteString(Enable);
    writer.WriteBoolean(Flag2);
}

// --- channel mapping ---

TExChannelSingleUseSpec::TExChannelSingleUseSpec() : EnumValue(std::make_unique<TEnumValue>(QString(), 0)) {}

TExChannelSingleUseSpec::~TExChannelSingleUseSpec() = default;

// Also serves TExChannelSameTypeSpec, which replaces just the message text. Table is quoted in the
// message but not looked up.
void TExChannelSingleUseSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    const bool resolved = ResolveObjectId(Module, components) && ResolveObjectId(Input, components)
                          && ResolveObjectId(Enabled, components);
    if (!resolved)
        ReportError(Format(ResolveErrorFormat(), {Module, Input, Enabled, Table}));
}

// An override must keep four placeholders in the order module, input, enabled, table, because the
// caller fills them by position.
QString TExChannelSingleUseSpec::ResolveErrorFormat() const
{
    return QStringLiteral("Cannot find all of the objectIds for the IOMappingSingleUse rule. Module %s, Input %s, Enabled %s, in table %s.");
}

QString TExChannelSameTypeSpec::ResolveErrorFormat() const
{
    return QStringLiteral("Cannot find all of the objectIds for the IOMappingSameType rule. Module %s, Input %s, Enabled %s, in table %s.");
}

void TExChannelSingleUseSpec::ReadFields(TReader& reader)
{
    ReadStrings(reader, {&Module, &Input, &Enabled});
    // The enumerated value sits between Enabled and Field1 in the stream, hence the two string
    // reads around it.
    EnumValue = ReadEnumValue(reader);
    ReadStrings(reader, {&Field1, &Table});
}

void TExChannelSingleUseSpec::WriteFields(TWriter& writer) const
{
    WriteStrings(writer, {&Module, &Input, &Enabled});
    WriteEnumValue(writer, *EnumValue);
    WriteStrings(writer, {&Field1, &Table});
}

// --- static if fitted ---

void TStaticIfFittedSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    const QString givenValue = Value;
    const QString givenFitted = Fitted;
    const TMibComponentSpec* value = Resolve(Value, components);
    // As in the enable rules, the second name is tried only when the first was found.
    const TMibComponentSpec* fitted = value ? Resolve(Fitted, components) : nullptr;
    if (!value || !fitted) {
        ReportError(Format("StaticIfEnabled( FITTED %s VALUE %s ) ", {givenFitted, givenValue}));
        ReportError(QStringLiteral("   Cannot find all of the objectIds for this rule."));
        return;
    }
    // VALUE has to be a real and FITTED an integer; each is checked by itself, so both messages
    // can appear for one rule.
    if (!HasSysType(AsItem(value), {TSysType::stReal}))
        ReportError(Format("StaticIfFitted VALUE %s is the incorrect type.", {givenValue}));
    if (!HasSysType(AsItem(fitted), {TSysType::stInteger}))
        ReportError(Format("StaticIfFitted FITTED %s is the incorrect type.", {givenFitted}));
}

void TStaticIfFittedSpec::ReadFields(TReader& reader)
{
    ReadStrings(reader, {&Value, &Fitted});
}

void TStaticIfFittedSpec::WriteFields(TWriter& writer) const
{
    WriteStrings(writer, {&Value, &Fitted});
}

}  // namespace ovd
