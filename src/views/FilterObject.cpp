#include "views/FilterObject.h"

#include <algorithm>

namespace ovd {

void TConditionList::SetQuery(TDataQuery* query)
{
    TFilterObject::SetQuery(query);
    for (auto& item : Items)
        item->SetQuery(query);
}

bool TConditionList::IsAccepted(const TDataRecord& row, const TDataQuery& query) const
{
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

void TConditionList::Clear()
{
    Items.clear();
    Logic = lgAnd;
}

void TConditionList::Add(std::unique_ptr<TFilterObject> item)
{
    item->SetQuery(Query);
    Items.push_back(std::move(item));
}

}  // namespace ovd
