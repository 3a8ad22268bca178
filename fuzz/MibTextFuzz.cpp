// Feeds arbitrary texts to the MIB text readers. First byte even: the second picks an item of one
// of the storage types and display kinds, and the rest (UTF-8) is typed into it; the item either
// takes the value or raises one of the program's exceptions and keeps its old value, and the text
// it then shows, typed again, shows the same. Odd: the rest is a Compare rule's expression, which
// either parses or raises the rule's error; a parsed rule, written as its source text, parses to
// the same operands, and its stored form reads back the same.

#include "FuzzSupport.h"
#include "mib/MibTestItems.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "mib/rules/NumericComparisonSpec.h"

using namespace ovd;

namespace {

using test::Primitive;
using test::TTestItem;

std::vector<std::unique_ptr<TTestItem>> MakeItems()
{
    std::vector<std::unique_ptr<TTestItem>> items;
    const auto add = [&](std::unique_ptr<TMibType> type) -> TTestItem& {
        items.push_back(std::make_unique<TTestItem>(std::move(type), QStringLiteral("c-Item")));
        return *items.back();
    };
    add(Primitive(TSysType::stInteger, 2));
    add(Primitive(TSysType::stInteger, 4, false));
    add(Primitive(TSysType::stInteger, 2)).WithDecimals(1);
    add(Primitive(TSysType::stInteger, 1)).WithRange(-10, 10);
    add(Primitive(TSysType::stReal, 4));
    add(Primitive(TSysType::stReal, 4)).WithDecimals(2).WithRange(-5.5, 1e6);
    add(Primitive(TSysType::stString, 8));
    for (TMibStringEncoding encoding : {TMibStringEncoding::seUnicode, TMibStringEncoding::seUtf8}) {
        auto type = Primitive(TSysType::stString, 8);
        type->Encoding = encoding;
        add(std::move(type));
    }
    add(Primitive(TSysType::stBoolean, 1));
    auto binary = Primitive(TSysType::stBinary, 4);
    binary->MinSize = 2;
    add(std::move(binary));
    add(Primitive(TSysType::stNoData, 0));
    add(test::Enumeration({{"float-charge", 1}, {"boost", 2}, {"off", -1}}));
    for (const char* name : {"IPAddress", "Date", "Time", "Julian-Time", "Julian-Time-UTC", "Julian-Date-UTC"})
        add(Primitive(TSysType::stInteger, 4, false, QString::fromLatin1(name)));
    add(Primitive(TSysType::stString, 40, true, QStringLiteral("MIB-Object-ID")));
    add(Primitive(TSysType::stString, 8)).WithKind(TMibDisplayKind::dkPin);
    add(Primitive(TSysType::stString, 16)).WithKind(TMibDisplayKind::dkPassword);
    add(Primitive(TSysType::stString, 16)).WithKind(TMibDisplayKind::dkSecret);
    return items;
}

struct TState {
    bool Set;
    std::optional<QByteArray> Raw;
    bool operator==(const TState&) const = default;
};

TState StateOf(const TMibObject& object)
{
    return {object.GetValueIsSet(), object.GetRawValue()};
}

void TypeInto(TTestItem& item, const QString& text)
{
    const auto object = item.Object();
    const TState before = StateOf(*object);
    try {
        object->SetValueAsString(text);
    } catch (const Exception&) {
        fuzz::Check(StateOf(*object) == before, "refused text changed the value", text);
        return;
    }
    // Masked kinds show stars, not the value.
    const TMibDisplayKind kind = item.Type().DisplayKind;
    if (kind == TMibDisplayKind::dkPin || kind == TMibDisplayKind::dkPassword || kind == TMibDisplayKind::dkSecret)
        return;
    const QString shown = object->GetValueAsString();
    try {
        object->SetValueAsString(shown);
    } catch (const Exception& e) {
        fuzz::Fail("the shown text is refused",
                   text + QStringLiteral(" -> ") + shown + QStringLiteral(": ") + e.Text());
    }
    fuzz::Check(object->GetValueAsString() == shown, "the shown text shows differently typed again",
                text + QStringLiteral(" -> ") + shown + QStringLiteral(" -> ") + object->GetValueAsString());
}

QString Source(const TNumericComparisonSpec& spec)
{
    return spec.Left->GetSourceText() + QLatin1Char(' ') + spec.Operator + QLatin1Char(' ')
           + spec.Right->GetSourceText();
}

void ParseCompare(const QString& expression)
{
    TNumericComparisonSpec spec;
    try {
        spec.ParseExpression(expression);
    } catch (const ENumericComparisonError&) {
        return;
    }
    fuzz::Check(spec.Left && spec.Right, "a parsed rule lacks an operand", expression);
    // The language lets a name be made of operator characters ("a < < (" compares a with "<", and
    // "(-( - b" subtracts b from "-"); no item has such a name, so the rule fails when it resolves,
    // and its source text cannot say it. Leave such rules.
    QStringList names;
    spec.GetOperandObjectIds(names);
    for (const QString& name : names)
        if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>')) || name.contains(QLatin1Char('='))
            || name.count(QLatin1Char('-')) == name.size())
            return;
    TNumericComparisonSpec again;
    try {
        again.ParseExpression(Source(spec));
    } catch (const ENumericComparisonError& e) {
        fuzz::Fail("a parsed rule's source text does not parse",
                   expression + QStringLiteral(" -> ") + Source(spec) + QStringLiteral(": ") + e.Text());
    }
    fuzz::Check(Source(again) == Source(spec), "a parsed rule's source text parses differently",
                Source(spec) + QStringLiteral(" -> ") + Source(again));
    QByteArray stored;
    TWriter writer(stored);
    spec.Write(writer);
    TReader reader(stored);
    const auto read = TRuleSpec::CreateFromReader(reader.ReadString(), reader);
    const auto* compare = dynamic_cast<const TNumericComparisonSpec*>(read.get());
    fuzz::Check(compare && compare->Left && compare->Right && Source(*compare) == Source(spec),
                "a stored rule reads back changed", Source(spec));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseScratchConfig("[PrecisionModifiers]\nc-Item=1\n");
    if (!fuzz::SeedsAsked())
        return 0;
    const char* const texts[] = {"-5",
                                 "4294967295",
                                 "53.46",
                                 " 2.5 ",
                                 "1e3",
                                 "Site 1",
                                 "Grüße",
                                 "x",
                                 "  TRUE ",
                                 "0aFF",
                                 "",
                                 "FLOAT CHARGE",
                                 "192.168.1.2",
                                 "01/01/2000",
                                 "13:02:03",
                                 "02/01/1970 00:00:10",
                                 "02/01/1970 00:00:10",
                                 "31/12/1999",
                                 "1.03.6",
                                 "1234",
                                 "secret",
                                 "pass"};
    for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
        fuzz::WriteSeed(QStringLiteral("text-%1").arg(i, 2, 10, QLatin1Char('0')),
                        QByteArray(1, '\0') + char(i) + texts[i]);
    const char* const rules[] = {"a - b + c > 0",
                                 "(a - b) * (c + d) < 10",
                                 "r-Batt-Volts - -5 >= 0.25",
                                 "x / ( y - 1 ) > 1.5e2",
                                 "( a + b < c",
                                 "a + 0 < b",
                                 "a == b",
                                 "EXPR3 < b"};
    for (int i = 0; i < static_cast<int>(std::size(rules)); ++i)
        fuzz::WriteSeed(QStringLiteral("rule-%1").arg(i), QByteArray(1, '\1') + rules[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::unique_ptr<TTestItem>> items = MakeItems();
    if (size < 2)
        return 0;
    if (data[0] % 2 == 1) {
        ParseCompare(QString::fromUtf8(fuzz::Bytes(data + 1, size - 1)));
        return 0;
    }
    TypeInto(*items[data[1] % items.size()], QString::fromUtf8(fuzz::Bytes(data + 2, size - 2)));
    return 0;
}
