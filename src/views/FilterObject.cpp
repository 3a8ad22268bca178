/*
 * Decides which rows of a list pass a filter, and describes, copies and stores that filter. A
 * TConditionList joins its children by its Logic and hands each row down the tree; a TCondition
 * compares one column in a way chosen by the column's filter kind. Matching uses the query passed
 * in with the row, while captions, descriptions and editor lists use the Query pointer held by
 * each node, so that pointer has to be kept current throughout the tree. CreateState and
 * ApplyState convert between this tree and a parallel tree of state objects, which hold no query
 * and read and write themselves in a fixed order.
 */
#include "views/FilterObject.h"

#include "core/Filer.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "views/DataQuery.h"

#include <QDateTime>
#include <algorithm>
#include <cfenv>
#include <cmath>

namespace ovd {
namespace {

// Dates are counted in days with the time as the fraction, so a second is 1/86400, about
// 0.0000116.
constexpr double kOneSecond = 1.0 / 86400.0;

// An operator outside these six accepts the row. The caller has to handle the list and "contains"
// operators itself before coming here, or they filter nothing.
template <class T>
bool Compare(int op, const T& a, const T& b)
{
    switch (op) {
    case TCondition::opEqual:
        return a == b;
    case TCondition::opNotEqual:
        return a != b;
    case TCondition::opGreater:
        return a > b;
    case TCondition::opLess:
        return a < b;
    case TCondition::opGreaterOrEqual:
        return a >= b;
    case TCondition::opLessOrEqual:
        return a <= b;
    default:
        return true;
    }
}

// Halves to even, as the stored numbers were compared.
std::int64_t Scaled(double value, int power)
{
    // Assumes the default rounding mode, which nearbyint follows. With a power of 10, 0.25 becomes
    // 2.5 and then 2, while 0.75 becomes 7.5 and then 8. The value must be finite and the product
    // must fit 64 bits, since the cast is undefined otherwise.
    return static_cast<std::int64_t>(std::nearbyint(value * power));
}

// The lookup table of each enumeration kind but RPS.
struct TKindTable {
    int Kind;
    TLookupTable Table;
};
const TKindTable kKindTables[] = {
    {fkPriority, TLookupTable::Priorities},   {fkState, TLookupTable::States},
    {fkInitiatedFrom, TLookupTable::InitiatedFrom}, {fkEventType, TLookupTable::EventTypes},
    {fkAlarmKind, TLookupTable::AlarmKinds},  {fkModelType, TLookupTable::ModelTypes},
    {fkRegistrationState, TLookupTable::RegistrationStates}, {fkProtocol, TLookupTable::Protocols},
    {fkDataSource, TLookupTable::DataSources}, {fkBoolean, TLookupTable::Booleans},
};

// On false, table is left untouched. Callers pass an uninitialised variable, so they must test the
// result before using it. The RPS kind and the plain number, text and date kinds end up there.
bool LookupOfKind(int kind, bool morra, TLookupTable& table)
{
    // Has to precede the loop, because fkDataSource also has an entry in kKindTables that would
    // win for these queries.
    if (kind == fkDataSource && morra) {
        table = TLookupTable::MorraLogTypes;
        return true;
    }
    for (const TKindTable& entry : kKindTables)
        if (entry.Kind == kind) {
            table = entry.Table;
            return true;
        }
    return false;
}

QString FormattedDateTime(double value, const QString& format)
{
    return DateTimeToQDateTime(value).toString(format);
}

}  // namespace

// Adds to target without emptying it, so the result equals source only if target was empty, as it
// is in the new objects of CreateState and CreateCopy.
void CopyIntStringList(const TIntStringList& source, TIntStringList& target)
{
    for (int i = 0; i < source.Count(); ++i)
        target.AddInteger(source.GetString(i), source.GetInteger(i));
}

// ---- TConditionList ----

void TConditionList::SetQuery(TDataQuery* query)
{
    TFilterObject::SetQuery(query);
    // Nested lists pass the pointer on in turn, so no node at any depth keeps the previous query.
    for (auto& item : Items)
        item->SetQuery(query);
}

bool TConditionList::IsAccepted(const TDataRecord& row, const TDataQuery& query) const
{
    // Children get the query of the call, not their own Query. Both algorithms below stop at the
    // first item that settles the result.
    const auto accepts = [&](const auto& item) { return item->IsAccepted(row, query); };
    switch (Logic) {
    case lgAnd:
        return std::all_of(Items.begin(), Items.end(), accepts);
    case lgOr:
        return std::any_of(Items.begin(), Items.end(), accepts);
    default:
        return false;
    }
}

QString TConditionList::GetDescription() const
{
    if (Items.empty())
        return TranslateText(QStringLiteral("Not used"));
    QString joint;
    if (Logic == lgAnd)
        joint = QLatin1Char(' ') + TranslateText(QStringLiteral("and")) + QLatin1Char(' ');
    else if (Logic == lgOr)
        joint = QLatin1Char(' ') + TranslateText(QStringLiteral("or")) + QLatin1Char(' ');
    QStringList parts;
    for (const auto& item : Items) {
        // Only a list inside a list gets parentheses, which keeps mixed logic readable: A and (B
        // or C). The outermost list has none.
        const bool nested = dynamic_cast<const TConditionList*>(item.get()) != nullptr;
        parts << (nested ? QLatin1Char('(') + item->GetDescription() + QLatin1Char(')') : item->GetDescription());
    }
    return parts.join(joint);
}

// Copies the whole tree into state objects. They hold no Query pointer, so they stay valid after
// the query is gone.
std::unique_ptr<TFilterObjectState> TConditionList::CreateState() const
{
    auto state = std::make_unique<TConditionListState>();
    state->Logic = Logic;
    for (const auto& item : Items)
        state->Items.push_back(item->CreateState());
    return state;
}

void TConditionList::ApplyState(const TFilterObjectState& state)
{
    Clear();
    // A state of another class throws std::bad_cast here.
    const auto& list = dynamic_cast<const TConditionListState&>(state);
    Logic = list.Logic;
    for (const auto& itemState : list.Items) {
        std::unique_ptr<TFilterObject> item;
        // Whatever is not a condition is taken for a list; the cast in that list's own ApplyState
        // then checks the guess. Each item is built with this list's Query, so no later SetQuery
        // is needed.
        if (dynamic_cast<const TConditionState*>(itemState.get()))
            item = std::make_unique<TCondition>(Query);
        else
            item = std::make_unique<TConditionList>(Query);
        item->ApplyState(*itemState);
        Items.push_back(std::move(item));
    }
}

std::unique_ptr<TFilterObject> TConditionList::CreateCopy() const
{
    auto copy = std::make_unique<TConditionList>(Query);
    copy->Logic = Logic;
    for (const auto& item : Items)
        copy->Items.push_back(item->CreateCopy());
    return copy;
}

// Resetting Logic matters as much as dropping the items: an empty "or" list would reject each row,
// whereas after this AcceptsAll is true.
void TConditionList::Clear()
{
    Items.clear();
    Logic = lgAnd;
}

// Goes through the virtual Insert, so the query is bound there and an override of Insert also sees
// added items.
void TConditionList::Add(std::unique_ptr<TFilterObject> item)
{
    Insert(Count(), std::move(item));
}

void TConditionList::Insert(int index, std::unique_ptr<TFilterObject> item)
{
    // The item may have been built for another query; this rebinds it with its whole subtree. It
    // must not be null.
    item->SetQuery(Query);
    // Out-of-range positions are pulled to the nearest end: with 3 items, -1 inserts at 0 and 99
    // at 3.
    Items.insert(Items.begin() + std::clamp(index, 0, Count()), std::move(item));
}

// Compares addresses among the direct children only; an item of a nested list is not found and
// nothing happens. A found item is destroyed, so the caller's pointer is invalid afterwards.
void TConditionList::Remove(const TFilterObject* item)
{
    const auto found = std::find_if(Items.begin(), Items.end(), [item](const auto& i) { return i.get() == item; });
    if (found != Items.end())
        Items.erase(found);
}

// The at() call is there for its check: a bad index, negative ones included, throws
// std::out_of_range before erase could run with an invalid iterator.
void TConditionList::Delete(int index)
{
    (void)Items.at(static_cast<std::size_t>(index));
    Items.erase(Items.begin() + index);
}

// ---- TCondition ----

bool TCondition::InValueList(int value, const QString& text) const
{
    // A null text means compare by number, which the enumeration kinds request with QString().
    // Otherwise the names are compared exactly, including case, and value is ignored.
    for (int i = 0; i < ValueList.Count(); ++i)
        if (text.isNull() ? ValueList.GetInteger(i) == value : ValueList.GetString(i) == text)
            return true;
    return false;
}

bool TCondition::IsAccepted(const TDataRecord& row, const TDataQuery& query) const
{
    // A filter kept across a change of query may name a column the new one lacks. Such a condition
    // accepts, which has no effect in an "and" list but makes an "or" list accept each row.
    if (!query.HasColumn(Column))
        return true;
    const int kind = query.GetColumnFilterKind(Column);
    switch (kind) {
    case fkNumber:
    case fkTemperature: {
        const int power = PrecisionPower(row.GetFieldPrecision(Column));
        double value = row.GetFieldFloat(Column);
        // NaN and infinity cannot be cast to an integer, so they are compared as 0.
        if (!std::isfinite(value))
            value = 0;
        // Both sides are rounded to the field's precision, so numbers that agree at that precision
        // are equal. With a power of 100, 21.499 and 21.5 both become 2150.
        return Compare(Operator, Scaled(value, power), Scaled(FloatValue, power));
    }
    case fkText: {
        const QString text = row.GetFieldText(Column);
        switch (Operator) {
        case opContains:
            // QString::contains finds an empty text in any string, so the empty case is decided
            // separately: "contains" then rejects and "not contains" accepts.
            return !TextValue.isEmpty() && text.contains(TextValue, Qt::CaseSensitive);
        case opNotContains:
            return TextValue.isEmpty() || !text.contains(TextValue, Qt::CaseSensitive);
        // A saved list of names: the row's text is or is not one of them.
        case opOneOf:
            return InValueList(0, text);
        case opNotOneOf:
            return !InValueList(0, text);
        default:
            // The comparison yields a negative, zero or positive number, and setting it against 0
            // carries the operator over: "greater" becomes result > 0. Order and equality thus
            // follow the locale.
            return Compare(Operator, QString::localeAwareCompare(text, TextValue), 0);
        }
    }
    case fkDate:
        // Drops the time of day: 45000.75 counts as 45000. FloatValue is used as it is, so it must
        // be a whole day for "equal" to match.
        return Compare(Operator, std::trunc(row.GetFieldFloat(Column)), FloatValue);
    case fkTime: {
        const double value = row.GetFieldFloat(Column);
        // Keeps only the time of day: 45000.75 gives 0.75, which is 18:00.
        const double time = value - std::trunc(value);
        // Equal within one second; "not equal" is its negation.
        const bool equal = std::fabs(time - FloatValue) <= kOneSecond;
        if (Operator == opEqual)
            return equal;
        if (Operator == opNotEqual)
            return !equal;
        // The ordering operators compare exactly, without the one-second margin.
        return Compare(Operator, time, FloatValue);
    }
    case fkNone:
        return true;
    default: {
        // Plain integers, RPS ids and the enumeration kinds all compare as integers.
        const int value = row.GetFieldInteger(Column);
        if (Operator == opOneOf)
            return InValueList(value, QString());
        if (Operator == opNotOneOf)
            return !InValueList(value, QString());
        return Compare(Operator, value, IntegerValue);
    }
    }
}

QString TCondition::GetColumnCaption() const
{
    return Query ? Query->GetColumnCaption(Column) : QString();
}

int TCondition::GetFilterKind() const
{
    return Query ? Query->GetColumnFilterKind(Column) : fkNone;
}

// A null result means the value has no text, and GetDescription then returns nothing. A kind that
// does have a text must therefore not return a null string.
QString TCondition::ValueText(int kind) const
{
    const TFormatSettings& settings = GetFormatSettings();
    switch (kind) {
    case fkInteger:
        return QString::number(IntegerValue);
    case fkNumber:
        return FloatToStrGeneral(FloatValue);
    case fkTemperature:
        // FloatValue stays in the scale of the row data, which IsAccepted compares directly; only
        // the shown number is converted.
        return FloatToStrGeneral(TemperatureToDisplay(FloatValue));
    case fkText:
        return QLatin1Char('\'') + TextValue + QLatin1Char('\'');
    case fkDate:
        return FormattedDateTime(FloatValue, settings.ShortDateFormat);
    case fkTime:
        return FormattedDateTime(FloatValue, settings.LongTimeFormat);
    case fkRps: {
        const TRps* rps = GetRpsList().FindRps(IntegerValue);
        if (!rps)
            return TranslateText(QStringLiteral("Unknown Rps"));
        return QLatin1Char('\'') + TranslateText(rps->Name) + QLatin1Char('\'');
    }
    default: {
        TLookupTable table;
        if (!LookupOfKind(kind, Query && Query->IsMorraDataQuery(), table))
            return {};
        return QLatin1Char('\'') + LookupName(table, IntegerValue) + QLatin1Char('\'');
    }
    }
}

QString TCondition::GetDescription() const
{
    const int kind = GetFilterKind();
    const QString value = ValueText(kind);
    if (value.isNull())
        return {};
    return TranslateText(GetColumnCaption()) + QLatin1Char(' ') + LookupName(TLookupTable::FilterOperators, Operator)
           + QLatin1Char(' ') + value;
}

// Saves each value field whatever the column's kind, because the kind is known only through a
// query. A new field has to be added here and in ApplyState, CreateCopy, SaveToWriter and
// CreateFromReader.
std::unique_ptr<TFilterObjectState> TCondition::CreateState() const
{
    auto state = std::make_unique<TConditionState>();
    state->Column = Column;
    state->Operator = Operator;
    state->IntegerValue = IntegerValue;
    state->FloatValue = FloatValue;
    state->TextValue = TextValue;
    CopyIntStringList(ValueList, state->ValueList);
    return state;
}

void TCondition::ApplyState(const TFilterObjectState& state)
{
    // Throws std::bad_cast for a list state, before any field changes.
    const auto& condition = dynamic_cast<const TConditionState&>(state);
    Column = condition.Column;
    Operator = condition.Operator;
    IntegerValue = condition.IntegerValue;
    FloatValue = condition.FloatValue;
    TextValue = condition.TextValue;
    CopyIntStringList(condition.ValueList, ValueList);
}

// The base class forbids copy construction, so the fields are copied one by one.
std::unique_ptr<TFilterObject> TCondition::CreateCopy() const
{
    auto copy = std::make_unique<TCondition>(Query);
    copy->Column = Column;
    copy->Operator = Operator;
    copy->IntegerValue = IntegerValue;
    copy->FloatValue = FloatValue;
    copy->TextValue = TextValue;
    CopyIntStringList(ValueList, copy->ValueList);
    return copy;
}

// Offers fewer operators than IsAccepted handles: "one of" and "not one of" are never listed, nor
// are the ordering operators for text. The default branch serves RPS and the enumerations.
TValueEntries TCondition::FillOperatorList() const
{
    std::vector<int> operators;
    switch (GetFilterKind()) {
    case fkInteger:
    case fkNumber:
    case fkTemperature:
    case fkDate:
    case fkTime:
        operators = {opEqual, opNotEqual, opGreater, opLess, opGreaterOrEqual, opLessOrEqual};
        break;
    case fkText:
        operators = {opEqual, opNotEqual, opContains, opNotContains};
        break;
    case fkNone:
        break;
    default:
        operators = {opEqual, opNotEqual};
        break;
    }
    TValueEntries strings;
    for (int op : operators)
        strings.append({LookupName(TLookupTable::FilterOperators, op), op});
    return strings;
}

void TCondition::FillValueList(TValueEntries& strings) const
{
    const int kind = GetFilterKind();
    // RPS names come from the RPS list rather than a lookup table, so LookupOfKind would report
    // false for this kind.
    if (kind == fkRps) {
        strings.clear();
        strings.append({QLatin1Char('<') + TranslateText(QStringLiteral("empty")) + QLatin1Char('>'), 0});
        const TRpsList& list = GetRpsList();
        for (int i = 0; i < list.GetCount(); ++i)
            strings.append({TranslateText(list.GetRps(i)->Name), list.GetRps(i)->RpsId});
        return;
    }
    TLookupTable table;
    if (!LookupOfKind(kind, Query && Query->IsMorraDataQuery(), table))
        return;
    // Emptied only once a table is found, so that other kinds leave the caller's entries alone.
    strings.clear();
    // "Unknown" is no priority to filter by.
    const int first = kind == fkPriority ? 1 : 0;
    for (int value = first; value < LookupCount(table); ++value)
        strings.append({LookupName(table, value), value});
}

// ---- states ----

std::unique_ptr<TConditionListState> TConditionListState::CreateFromReader(TReader& reader)
{
    // The caller has already consumed this object's identifier. Each child's identifier is read in
    // the loop, where it selects the reader to call, and nested lists recurse.
    auto state = std::make_unique<TConditionListState>();
    state->Logic = reader.ReadInteger();
    const int count = reader.ReadInteger();
    for (int i = 0; i < count; ++i) {
        const QString ident = reader.ReadIdent();
        if (ident == TConditionState::kClassName)
            state->Items.push_back(TConditionState::CreateFromReader(reader));
        else if (ident == kClassName)
            state->Items.push_back(CreateFromReader(reader));
        else
            // Its values cannot be skipped: their number is unknown.
            throw EReadError(TranslateFormat(QStringLiteral("Class %s not found"), {ident}));
    }
    return state;
}

// The order is the one CreateFromReader expects. An "and" list with one condition gives its
// identifier, 0, 1 and then the condition's own identifier and values.
void TConditionListState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kClassName);
    writer.WriteInteger(Logic);
    writer.WriteInteger(static_cast<int>(Items.size()));
    for (const auto& item : Items)
        item->SaveToWriter(writer);
}

// The items are held by unique_ptr and cannot be copied as a vector, so each clones itself.
std::unique_ptr<TFilterObjectState> TConditionListState::Clone() const
{
    auto copy = std::make_unique<TConditionListState>();
    copy->Logic = Logic;
    for (const auto& item : Items)
        copy->Items.push_back(item->Clone());
    return copy;
}

std::unique_ptr<TConditionState> TConditionState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TConditionState>();
    state->Column = reader.ReadInteger();
    state->Operator = reader.ReadInteger();
    state->IntegerValue = reader.ReadInteger();
    state->FloatValue = reader.ReadFloat();
    state->TextValue = reader.ReadString();
    const int count = reader.ReadInteger();
    for (int i = 0; i < count; ++i) {
        // Read into a variable first because C++ does not fix the order in which arguments are
        // evaluated; two reads inside one call could swap name and number.
        const QString name = reader.ReadString();
        state->ValueList.AddInteger(name, reader.ReadInteger());
    }
    return state;
}

// The values are told apart by position alone, so a change of order or type here needs the same
// change in CreateFromReader.
void TConditionState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kClassName);
    writer.WriteInteger(Column);
    writer.WriteInteger(Operator);
    writer.WriteInteger(IntegerValue);
    writer.WriteFloat(FloatValue);
    writer.WriteString(TextValue);
    writer.WriteInteger(ValueList.Count());
    for (int i = 0; i < ValueList.Count(); ++i) {
        writer.WriteString(ValueList.GetString(i));
        writer.WriteInteger(ValueList.GetInteger(i));
    }
}

std::unique_ptr<TFilterObjectState> TConditionState::Clone() const
{
    // The copy constructor takes over all fields, so a new one needs no extra line here.
    auto copy = std::make_unique<TConditionState>(*this);
    return copy;
}

}  // namespace ovd
