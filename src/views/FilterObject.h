#pragma once
// The filter of a list: a tree of conditions on the row's columns, combined by "and" or "or".
// Every query owns one condition list and asks it for each row.

#include <QString>
#include <memory>
#include <vector>

namespace ovd {

class TDataQuery;
class TDataRecord;

class TFilterObject {
public:
    explicit TFilterObject(TDataQuery* query) : Query(query) {}
    virtual ~TFilterObject() = default;
    TFilterObject(const TFilterObject&) = delete;
    TFilterObject& operator=(const TFilterObject&) = delete;

    virtual void SetQuery(TDataQuery* query) { Query = query; }
    virtual bool IsAccepted(const TDataRecord& row, const TDataQuery& query) const = 0;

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

    virtual void Clear();
    virtual void Add(std::unique_ptr<TFilterObject> item);
    int Count() const { return static_cast<int>(Items.size()); }
    TFilterObject& GetItem(int index) const { return *Items.at(static_cast<std::size_t>(index)); }

    std::vector<std::unique_ptr<TFilterObject>> Items;
    int Logic = lgAnd;
};

}  // namespace ovd
