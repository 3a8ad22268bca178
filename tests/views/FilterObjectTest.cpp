// The filter model: which rows a condition accepts, by kind and operator; "and" and "or" lists;
// descriptions; states and their stream; copies; the editor's operator and value lists.

#include "FormatSettingsGuard.h"
#include "QueryTestBase.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "views/FilterObject.h"

#include <QMap>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// A row whose fields the test sets per column.
class TFieldRecord : public TDataRecord {
public:
    // A column the test leaves unset reads as empty text, 0 or 0.0, because QMap::value() returns
    // a default for a missing key and inserts nothing.
    QMap<int, QString> Texts;
    QMap<int, int> Integers;
    QMap<int, double> Floats;
    // One precision serves the whole row: GetFieldPrecision ignores its column.
    int Precision = 0;

    QString GetFieldText(int column) const override { return Texts.value(column); }
    int GetFieldInteger(int column) const override { return Integers.value(column); }
    // Shares the map with GetFieldInteger, so a column's sort ordinal and its integer cannot
    // differ in these tests.
    int GetSortOrdinal(int column) const override { return Integers.value(column); }
    double GetFieldFloat(int column) const override { return Floats.value(column); }
    int GetFieldPrecision(int) const override { return Precision; }
    int GetImageIndex(int) const override { return -1; }
    // Gives no copy, so this row suits only code that judges it in place.
    std::unique_ptr<TDataRecord> Clone() const override { return nullptr; }
};

// A query of one layout that reads nothing.
class TKindQuery : public TDataQuery {
public:
    // The kind and the morra flag are independent: a test that wants the morra name tables must
    // pass true as well as the kind.
    explicit TKindQuery(int kind, bool morra = false) : FMorra(morra) { QueryKind = kind; }
    std::unique_ptr<TDataRecord> CreateRecord(TIBSQL&) override { return nullptr; }
    bool IsMorraDataQuery() const override { return FMorra; }

private:
    bool FMorra;
};

// Builds a condition with all three operands set; the column's kind decides which of them is
// judged. The condition keeps a plain pointer to the query, so the query must outlive it.
std::unique_ptr<TCondition> Condition(TDataQuery& query, int column, int op, int integer = 0, double number = 0,
                                      const QString& text = {})
{
    auto c = std::make_unique<TCondition>(&query);
    c->Column = column;
    c->Operator = op;
    c->IntegerValue = integer;
    c->FloatValue = number;
    c->TextValue = text;
    return c;
}

TEST(FilterObjectTest, ConditionsJudgeRowsByKindAndOperator)
{
    TKindQuery events(0);   // 1 date, 2 time, 6 event type, 4 user id, 5 rps, 16, 39, 42, 56
    TKindQuery dataLog(9);  // 17 to 21, 23
    // Times are fractions of a day, so ten o'clock is 10/24 and one second is 1/86400.
    const double ten = 10.0 / 24;
    TFieldRecord row;
    // Values chosen near the limits: the date has a fraction of 0.7 that a whole-day comparison
    // must drop, the time is 0.9 seconds past ten, and at one decimal 54.24 becomes 54.2 and 20.06
    // becomes 20.1.
    row.Floats = {{1, 46000.7}, {2, 46000 + ten + 0.9 / 86400}, {18, 54.24}, {21, 20.06}};
    row.Texts = {{4, QStringLiteral("Operator")}};
    row.Integers = {{56, 7}, {6, 11}};
    row.Precision = 1;
    // Query is a reference because the table mixes two layouts; both queries are declared before
    // it and outlive it.
    struct TCase {
        const char* What;
        TDataQuery& Query;
        int Column;
        int Op;
        int Integer;
        double Number;
        const char* Text;
        bool Accepted;
    };
    // Operators 0 to 5 are equal, not equal, greater, less, greater or equal, less or equal; 8 and
    // 9 are contains and its negation. A column or operator that does not apply lets the row pass
    // instead of hiding it. Equality of times has a tolerance while "greater" has none, so the row
    // at ten plus 0.9 seconds is both equal to ten and greater than it.
    const TCase cases[] = {
        {"a column the query lacks", dataLog, 24, 0, 0, 99, "", true},
        {"number at the row's precision", dataLog, 18, 0, 0, 54.2, "", true},
        {"number not equal", dataLog, 18, 1, 0, 54.2, "", false},
        {"number greater", dataLog, 18, 2, 0, 54.1, "", true},
        {"number less or equal", dataLog, 18, 5, 0, 54.2, "", true},
        {"temperature", dataLog, 21, 0, 0, 20.0, "", false},
        {"temperature less or equal", dataLog, 21, 5, 0, 20.1, "", true},
        {"text equal", events, 4, 0, 0, 0, "Operator", true},
        {"text not equal", events, 4, 1, 0, 0, "Operator", false},
        {"text after", events, 4, 2, 0, 0, "Administrator", true},
        {"text before or equal", events, 4, 5, 0, 0, "Zebra", true},
        {"contains", events, 4, 8, 0, 0, "erat", true},
        {"contains is case-sensitive", events, 4, 8, 0, 0, "ERAT", false},
        {"contains nothing", events, 4, 8, 0, 0, "", false},
        {"does not contain nothing", events, 4, 9, 0, 0, "", true},
        {"does not contain", events, 4, 9, 0, 0, "erat", false},
        {"date by whole day", events, 1, 0, 0, 46000, "", true},
        {"date less", events, 1, 3, 0, 46001, "", true},
        {"date greater", events, 1, 2, 0, 46000, "", false},
        {"time within a second", events, 2, 0, 0, ten, "", true},
        {"time not equal is the negation", events, 2, 1, 0, ten, "", false},
        {"time greater exactly", events, 2, 2, 0, ten, "", true},
        {"time two seconds off", events, 2, 0, 0, ten + 2.0 / 86400, "", false},
        {"time two seconds off, not equal", events, 2, 1, 0, ten + 2.0 / 86400, "", true},
        {"integer", events, 56, 4, 7, 0, "", true},
        {"integer greater", events, 56, 2, 7, 0, "", false},
        {"enumeration equal", events, 6, 0, 11, 0, "", true},
        {"enumeration not equal", events, 6, 1, 11, 0, "", false},
        {"an operator the kind lacks", events, 56, 8, 0, 0, "", true},
    };
    for (const TCase& c : cases) {
        auto condition = Condition(c.Query, c.Column, c.Op, c.Integer, c.Number, QString::fromLatin1(c.Text));
        EXPECT_EQ(condition->IsAccepted(row, c.Query), c.Accepted) << c.What;
    }
    // 54.26 is not 54.2 at one decimal place.
    row.Floats[18] = 54.26;
    // Tells rounding from truncation: 54.26 rounds to 54.3 and is refused, whereas cutting it to
    // 54.2 would accept it.
    EXPECT_FALSE(Condition(dataLog, 18, 0, 0, 54.2)->IsAccepted(row, dataLog));
}

TEST(FilterObjectTest, OneOfJudgesMembershipAndNeverFails)
{
    TKindQuery events(0);
    TFieldRecord row;
    row.Integers = {{56, 7}};
    row.Texts = {{4, QStringLiteral("Operator")}};
    auto integer = Condition(events, 56, TCondition::opOneOf);
    // Column 56 has no text in this row, so the match can come only from the number 7, not from
    // the name "seven".
    integer->ValueList.AddInteger(QStringLiteral("seven"), 7);
    EXPECT_TRUE(integer->IsAccepted(row, events));
    integer->Operator = TCondition::opNotOneOf;
    EXPECT_FALSE(integer->IsAccepted(row, events));
    auto text = Condition(events, 4, TCondition::opOneOf);
    // With no values listed nothing can be a member, so the row is refused, not let through as an
    // unset filter.
    EXPECT_FALSE(text->IsAccepted(row, events));
    text->ValueList.AddInteger(QStringLiteral("Operator"), 0);
    EXPECT_TRUE(text->IsAccepted(row, events));
}

TEST(FilterObjectTest, ListsCombineByLogic)
{
    TKindQuery events(0);
    TFieldRecord row;
    row.Integers = {{56, 7}};
    TConditionList list(&events);
    // An empty "and" list accepts the row, and below an empty "or" list refuses it: no condition
    // has failed, but none has held either.
    EXPECT_TRUE(list.IsAccepted(row, events));
    list.Logic = TConditionList::lgOr;
    EXPECT_FALSE(list.IsAccepted(row, events));
    // The failing condition comes first, so "or" has to go on to the second one to accept the row.
    list.Add(Condition(events, 56, 0, 8));
    list.Add(Condition(events, 56, 0, 7));
    EXPECT_TRUE(list.IsAccepted(row, events));
    list.Logic = TConditionList::lgAnd;
    EXPECT_FALSE(list.IsAccepted(row, events));
    // Logic is a plain number and can hold a value with no meaning. The list must then refuse this
    // row, which "or" would accept.
    list.Logic = 2;
    EXPECT_FALSE(list.IsAccepted(row, events));
}

TEST(FilterObjectTest, Descriptions)
{
    // Stays alive for the whole test, since the expected date and time texts depend on the format
    // settings.
    TFormatSettingsGuard guard;
    TKindQuery events(0);
    TKindQuery dataLog(9);
    TConditionList list(&events);
    EXPECT_EQ(list.GetDescription(), QStringLiteral("Not used"));
    list.Add(Condition(events, 4, 0, 0, 0, QStringLiteral("op")));
    // A nested list is described in parentheses and joined by its own logic, here "or" inside the
    // outer "and".
    auto nested = std::make_unique<TConditionList>(&events);
    nested->Logic = TConditionList::lgOr;
    nested->Add(Condition(events, 6, 1, 3));
    nested->Add(Condition(events, 5, 0, 4711));
    list.Add(std::move(nested));
    list.Add(Condition(events, 1, 3, 0, EncodeDate(2026, 2, 1)));
    EXPECT_EQ(list.GetDescription(),
              QStringLiteral("User ID is equal to 'op' and (Event Type is not equal to 'User Logon' or Rps is equal "
                             "to Unknown Rps) and Date is less than 01/02/2026"));
    // An unknown logic has no joining word, so the descriptions run together. The first 30
    // characters are the 24 of the first condition and "(Event" from the nested list.
    list.Logic = 7;
    EXPECT_EQ(list.GetDescription().left(30), QStringLiteral("User ID is equal to 'op'(Event"));

    EXPECT_EQ(Condition(events, 2, 0, 0, EncodeTime(10, 0, 5))->GetDescription(),
              QStringLiteral("Time is equal to 10:00:05"));
    EXPECT_EQ(Condition(events, 56, 2, 12)->GetDescription(), QStringLiteral("Record Number is greater than 12"));
    // A description shows the operand as entered, 54.25, not rounded to a row's precision.
    EXPECT_EQ(Condition(dataLog, 18, 4, 0, 54.25)->GetDescription(),
              QStringLiteral("Bus Voltage is greater than or equal to 54.25"));
    // The operand stays in Celsius and only its text is converted: 20 * 9 / 5 + 32 = 68.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    EXPECT_EQ(Condition(dataLog, 21, 0, 0, 20)->GetDescription(),
              QStringLiteral("Battery Temperature is equal to 68"));
    // The scale is global, so it has to go back before anything else reads it. EXPECT_EQ does not
    // leave the test on failure, so this line is still reached.
    GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
    EXPECT_EQ(Condition(events, 39, 0, 2)->GetDescription(), QStringLiteral("Data Source is equal to 'Remote'"));
    // The same column 39 takes its names from another table when the query is a morra one.
    TKindQuery morra(16, true);
    EXPECT_EQ(Condition(morra, 39, 0, 3)->GetDescription(), QStringLiteral("Data Source is equal to 'Full Discharge'"));
    // No name table for the column: no description.
    EXPECT_EQ(Condition(events, 0, 0, 3)->GetDescription(), QString());
    EXPECT_EQ(Condition(events, 95, 0, 3)->GetDescription(), QString());
}

TEST(FilterObjectTest, StatesStreamNestedListsAndCopiesRebind)
{
    TKindQuery events(0);
    TConditionList list(&events);
    list.Logic = TConditionList::lgOr;
    // Also fills the number and the value list, which "contains" on a text column does not need,
    // to show that the stream carries them whatever the kind.
    auto first = Condition(events, 4, 8, 3, 2.5, QStringLiteral("x y"));
    first->ValueList.AddInteger(QStringLiteral("one"), 1);
    list.Add(std::move(first));
    auto nested = std::make_unique<TConditionList>(&events);
    nested->Add(Condition(events, 56, 2, 9));
    list.Add(std::move(nested));

    QByteArray bytes;
    {
        // The inner block ends the writer before the reader opens the bytes.
        TWriter w(bytes);
        list.CreateState()->SaveToWriter(w);
    }
    TReader reader(bytes);
    // The class name stands ahead of the state and must be consumed first: CreateFromReader starts
    // after it.
    ASSERT_EQ(reader.ReadIdent(), TConditionListState::kClassName);
    auto state = TConditionListState::CreateFromReader(reader);
    TKindQuery other(1);
    TConditionList restored(&other);
    // Applying a clone instead of the state itself puts Clone() through the same checks, nested
    // list included.
    restored.ApplyState(*state->Clone());
    // Equal descriptions cover logic, operators and nesting; the fields a description leaves out
    // are compared one by one below.
    EXPECT_EQ(restored.GetDescription(), list.GetDescription());
    ASSERT_EQ(restored.Count(), 2);
    const auto& condition = dynamic_cast<const TCondition&>(restored.GetItem(0));
    EXPECT_EQ(condition.TextValue, QStringLiteral("x y"));
    EXPECT_DOUBLE_EQ(condition.FloatValue, 2.5);
    EXPECT_EQ(condition.ValueList.GetString(0), QStringLiteral("one"));
    // A state belongs to no query: restored conditions take the query of the list it is applied
    // to.
    EXPECT_EQ(condition.Query, &other);

    auto copy = list.CreateCopy();
    // Must reach down through nested lists, or a child would still point to the first query. The
    // original keeps its own.
    copy->SetQuery(&other);
    auto& copied = static_cast<TConditionList&>(*copy);
    EXPECT_EQ(copied.Logic, TConditionList::lgOr);
    EXPECT_EQ(copied.GetItem(0).Query, &other);
    EXPECT_EQ(static_cast<TConditionList&>(copied.GetItem(1)).GetItem(0).Query, &other);
    EXPECT_EQ(list.GetItem(0).Query, &events);

    // A child of an unknown class cannot be skipped.
    QByteArray bad;
    {
        // The bytes begin where CreateFromReader does, after the list's own class name, so no
        // ReadIdent comes before the call below.
        TWriter w(bad);
        w.WriteInteger(0);
        w.WriteInteger(1);
        w.WriteIdent(QStringLiteral("TSomethingElse"));
        w.WriteInteger(1);
    }
    TReader badReader(bad);
    EXPECT_THROW(TConditionListState::CreateFromReader(badReader), EReadError);
}

TEST(FilterObjectTest, OperatorAndValueListsByKind)
{
    TKindQuery events(0);
    TKindQuery dataLog(9);
    // Keeps the operator codes in the order the editor lists them, which the comparisons below
    // check too.
    const auto operators = [](const TCondition& c) {
        QList<int> ops;
        for (const auto& entry : c.FillOperatorList())
            ops << entry.second;
        return ops;
    };
    EXPECT_EQ(operators(*Condition(events, 56, 0)), QList<int>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(operators(*Condition(dataLog, 21, 0)), QList<int>({0, 1, 2, 3, 4, 5}));
    // The editor offers less than IsAccepted can judge: text also compares by 2 to 5, yet only
    // equality and "contains" are listed.
    EXPECT_EQ(operators(*Condition(events, 4, 0)), QList<int>({0, 1, 8, 9}));
    EXPECT_EQ(operators(*Condition(events, 6, 0)), QList<int>({0, 1}));
    EXPECT_EQ(Condition(events, 4, 0)->FillOperatorList()[2].first, QStringLiteral("contains"));

    TValueEntries values = {{QStringLiteral("kept"), 1}};
    // A plain number column has no values to choose from and leaves the caller's list untouched.
    // The kinds that do have values replace its contents, so "kept" is gone after the next call
    // and the sizes do not add up.
    Condition(events, 56, 0)->FillValueList(values);
    EXPECT_EQ(values.size(), 1);
    TKindQuery alarms(2);
    Condition(alarms, 10, 0)->FillValueList(values);
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values[0], std::make_pair(QStringLiteral("Critical"), 1));
    Condition(events, 6, 0)->FillValueList(values);
    EXPECT_EQ(values.size(), 36);
    Condition(events, 39, 0)->FillValueList(values);
    EXPECT_EQ(values.size(), 3);
    TKindQuery morra(16, true);
    Condition(morra, 39, 0)->FillValueList(values);
    // ASSERT, not EXPECT, because the next line indexes the sixth entry and must not run on a
    // shorter list.
    ASSERT_EQ(values.size(), 6);
    EXPECT_EQ(values[5], std::make_pair(QStringLiteral("Partial Discharge B"), 5));
}

// The RPS kind over a real RPS list.
class FilterRpsTest : public QueryTestBase {};

TEST_F(FilterRpsTest, RpsNamesInValuesAndDescriptions)
{
    auto condition = Condition(*Query, 5, 0, 106);
    // A device found in the list is named in quotes, unlike the bare Unknown Rps for an id that is
    // not there.
    EXPECT_EQ(condition->GetDescription(), QStringLiteral("Rps is equal to 'one-o-six'"));
    TValueEntries values;
    condition->FillValueList(values);
    // The two devices come after an "<empty>" entry with id 0, so the list is one longer than the
    // number of devices.
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], std::make_pair(QStringLiteral("<empty>"), 0));
    EXPECT_EQ(values[1], std::make_pair(QStringLiteral("one-o-five"), 105));
    EXPECT_EQ(values[2], std::make_pair(QStringLiteral("one-o-six"), 106));
}

}  // namespace
}  // namespace ovd::test
