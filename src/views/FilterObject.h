#pragma once
// The filter of a list: a tree of conditions on the row's columns, combined by "and" or "or".
// Every query owns one condition list and asks it for each row; the filter editor builds the
// conditions; the views keep a copy across query changes and save it as a state object that
// streams itself.

#include "core/IntList.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace ovd {

class TDataQuery;
class TDataRecord;
class TFilterObjectState;
class TReader;
class TWriter;

// (translated name, value) entries of the editor's drop-down lists.
using TValueEntries = QList<std::pair<QString, int>>;

class TFilterObject {
public:
    explicit TFilterObject(TDataQuery* query) : Query(query) {}
    virtual ~TFilterObject() = default;
    TFilterObject(const TFilterObject&) = delete;
    TFilterObject& operator=(const TFilterObject&) = delete;

    virtual void SetQuery(TDataQuery* query) { Query = query; }
    virtual bool IsAccepted(const TDataRecord& row, const TDataQuery& query) const = 0;
    virtual QString GetDescription() const = 0;
    virtual std::unique_ptr<TFilterObjectState> CreateState() const = 0;
    virtual void ApplyState(const TFilterObjectState& state) = 0;
    // A copy of the same class bound to the same query.
    virtual std::unique_ptr<TFilterObject> CreateCopy() const = 0;

    TDataQuery* Query;
};

class TConditionList : public TFilterObject {
public:
    enum TLogic : int { lgAnd = 0, lgOr = 1 };

    using TFilterObject::TFilterObject;

    void SetQuery(TDataQuery* query) override;
    // "and": every item accepts (an empty list accepts); "or": one item does (an empty list
    // rejects); any other Logic rejects.
    bool IsAccepted(const TDataRecord& row, const TDataQuery& query) const override;
    // Every row, whatever it holds: no conditions joined by and.
    bool AcceptsAll() const { return Logic == lgAnd && Items.empty(); }
    // "Not used" without items; nested lists in parentheses.
    QString GetDescription() const override;
    std::unique_ptr<TFilterObjectState> CreateState() const override;
    void ApplyState(const TFilterObjectState& state) override;
    std::unique_ptr<TFilterObject> CreateCopy() const override;

    virtual void Clear();
    virtual void Add(std::unique_ptr<TFilterObject> item);
    virtual void Insert(int index, std::unique_ptr<TFilterObject> item);
    virtual void Remove(const TFilterObject* item);
    virtual void Delete(int index);
    int Count() const { return static_cast<int>(Items.size()); }
    TFilterObject& GetItem(int index) const { return *Items.at(static_cast<std::size_t>(index)); }

    std::vector<std::unique_ptr<TFilterObject>> Items;
    int Logic = lgAnd;
};

class TCondition : public TFilterObject {
public:
    enum TOperator : int {
        opEqual = 0,
        opNotEqual = 1,
        opGreater = 2,
        opLess = 3,
        opGreaterOrEqual = 4,
        opLessOrEqual = 5,
        opOneOf = 6,
        opNotOneOf = 7,
        opContains = 8,
        opNotContains = 9,
    };

    using TFilterObject::TFilterObject;

    bool IsAccepted(const TDataRecord& row, const TDataQuery& query) const override;
    // Caption, operator and value; empty for a kind without a name table.
    QString GetDescription() const override;
    std::unique_ptr<TFilterObjectState> CreateState() const override;
    void ApplyState(const TFilterObjectState& state) override;
    std::unique_ptr<TFilterObject> CreateCopy() const override;

    // Untranslated; empty without a query.
    QString GetColumnCaption() const;
    // -1 without a query or for a column outside the catalogue.
    int GetFilterKind() const;
    void SetFloatValue(double value) { FloatValue = value; }
    // The operators offered for the column's kind.
    TValueEntries FillOperatorList() const;
    // The values of an enumeration column; other kinds leave the list as it was.
    void FillValueList(TValueEntries& strings) const;

    int Column = 0;
    int Operator = opEqual;
    int IntegerValue = 0;
    double FloatValue = 0;
    QString TextValue;
    TIntStringList ValueList;

private:
    QString ValueText(int kind) const;
    bool InValueList(int value, const QString& text) const;
};

// Saved forms of the filter objects.
class TFilterObjectState {
public:
    virtual ~TFilterObjectState() = default;
    // The class name as an identifier, then the values.
    virtual void SaveToWriter(TWriter& writer) const = 0;
    virtual std::unique_ptr<TFilterObjectState> Clone() const = 0;
};

class TConditionListState : public TFilterObjectState {
public:
    static inline const QString kClassName = QStringLiteral("TConditionListState");
    // The values after the identifier; a child of an unknown class raises EReadError.
    static std::unique_ptr<TConditionListState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const override;
    std::unique_ptr<TFilterObjectState> Clone() const override;

    int Logic = 0;
    std::vector<std::unique_ptr<TFilterObjectState>> Items;
};

class TConditionState : public TFilterObjectState {
public:
    static inline const QString kClassName = QStringLiteral("TConditionState");
    static std::unique_ptr<TConditionState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const override;
    std::unique_ptr<TFilterObjectState> Clone() const override;

    int Column = 0;
    int Operator = 0;
    int IntegerValue = 0;
    double FloatValue = 0;
    QString TextValue;
    TIntStringList ValueList;
};

void CopyIntStringList(const TIntStringList& source, TIntStringList& target);

}  // namespace ovd
