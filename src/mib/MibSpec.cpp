/*
 * Holds the contents of one interface file in name-sorted vectors and hands out MIB objects built
 * from them. The Add methods for types, components and columns take ownership and return a plain
 * pointer, which stays valid because the vectors move only the smart pointers. Lookups by name are
 * binary searches over that order, so a stored item's name may change only through RenameItem.
 * Once the entries are in, ComputeItemLayouts gives grouped items their places and
 * ShareInstanceKeys prepares the instance names. The Create methods look the name up first, so an
 * unknown name throws before an object is made.
 */
#include "mib/MibSpec.h"

#include "core/Format.h"
#include "mib/MibTableType.h"

#include <algorithm>
#include <map>

namespace ovd {

namespace {

// Inserting and searching must share this one ordering, or the binary search would miss entries.
// "ABC" and "abc" count as the same name.
bool NameLess(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

const QString& NameOf(const TMibType& type) { return type.Name; }
const QString& NameOf(const TMibComponentSpec& component) { return component.ComponentName; }

// Inserts behind the entries of an equal name, so that lookups find the first one added.
template <class Ptr>
void InsertSorted(std::vector<Ptr>& list, Ptr entry)
{
    const QString& name = NameOf(*entry);
    auto at = std::upper_bound(list.begin(), list.end(), name,
                               [](const QString& n, const Ptr& e) { return NameLess(n, NameOf(*e)); });
    list.insert(at, std::move(entry));
}

// Gives null for an empty list or an unknown name. lower_bound stops at the first name not less
// than the one sought, which may be another name, hence the equality test: seeking "b" in "a", "c"
// stops at "c" and gives null.
template <class Ptr>
auto FindSorted(const std::vector<Ptr>& list, const QString& name) -> decltype(list.front().get())
{
    auto at = std::lower_bound(list.begin(), list.end(), name,
                               [](const Ptr& e, const QString& n) { return NameLess(NameOf(*e), n); });
    if (at == list.end() || NameOf(**at).compare(name, Qt::CaseInsensitive) != 0)
        return nullptr;
    return at->get();
}

// An item without a type counts as size 0, which the layout pass treats as a single bit.
int MaxSizeOf(const TMibObjectSpec* item)
{
    return item->MibType ? item->MibType->MaxSize : 0;
}

}  // namespace

void TMibComponentReleaser::operator()(TMibComponentSpec* component) const
{
    // Items are reference counted and may have other holders, so they must not be deleted
    // outright; the run-time cast tells them from branches.
    if (auto* item = dynamic_cast<TMibObjectSpec*>(component))
        item->Release();
    else
        delete component;
}

TIMibSpec::TIMibSpec() = default;

// Rules first, types last: items and columns point at their types.
TIMibSpec::~TIMibSpec()
{
    FRuleSpecs.clear();
    FConfigurationComponents.clear();
    FColumns.clear();
    FComponents.clear();
    FTypes.clear();
}

TMibType* TIMibSpec::AddType(std::unique_ptr<TMibType> type)
{
    TMibType* raw = type.get();
    InsertSorted(FTypes, std::move(type));
    return raw;
}

TMibComponentSpec* TIMibSpec::AddComponent(TMibComponentRef component)
{
    TMibComponentSpec* raw = component.get();
    InsertSorted(FComponents, std::move(component));
    return raw;
}

TMibComponentSpec* TIMibSpec::AddComponent(std::unique_ptr<TMibBranchSpec> branch)
{
    return AddComponent(TMibComponentRef(branch.release()));
}

TMibTableColumnSpec* TIMibSpec::AddColumn(TMibSpecRef<TMibTableColumnSpec> column)
{
    TMibTableColumnSpec* raw = column.get();
    InsertSorted(FColumns, std::move(column));
    return raw;
}

void TIMibSpec::AddConfigurationComponent(TMibComponentSpec* component)
{
    FConfigurationComponents.push_back(component);
}

void TIMibSpec::RenameItem(TMibObjectSpec& item, const QString& name)
{
    auto rename = [&](auto& list) {
        // Searches by address, since names can repeat within a list.
        const auto at = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == &item; });
        if (at == list.end())
            return false;
        // The reference is moved out first, as the erase would otherwise release the item. The
        // name changes while the entry is out of the list, so the list never holds a name out of
        // order.
        auto entry = std::move(*at);
        list.erase(at);
        entry->ComponentName = name;
        InsertSorted(list, std::move(entry));
        return true;
    };
    if (!rename(FComponents) && !rename(FColumns))
        throw EMibSpecError(Format("The interface %s has no item \"%s\"", {FileName, item.ComponentName}));
}

void TIMibSpec::AddRuleSpec(std::unique_ptr<TRuleSpec> spec)
{
    FRuleSpecs.push_back(std::move(spec));
}

TMibType* TIMibSpec::FindMibType(const QString& name) const
{
    return FindSorted(FTypes, name);
}

TMibComponentSpec* TIMibSpec::FindMibComponent(const QString& name) const
{
    return FindSorted(FComponents, name);
}

TMibTableColumnSpec* TIMibSpec::FindMibTableColumn(const QString& name) const
{
    return FindSorted(FColumns, name);
}

TMibComponentSpec* TIMibSpec::FindMibComponentByObjectId(const QString& objectId) const
{
    // Compares one by one, since the list is ordered by name and not by object id.
    for (const auto& component : FComponents)
        if (component->ObjectId == objectId)
            return component.get();
    return nullptr;
}

void TIMibSpec::ComputeItemLayouts()
{
    std::vector<TMibObjectSpec*> items;
    for (const auto& component : FComponents)
        if (auto* item = dynamic_cast<TMibObjectSpec*>(component.get()))
            items.push_back(item);
    // Components and columns are laid out apart, so an item and a column never join one group,
    // even with the same data id.
    ComputeItemLayout(items);
    items.clear();
    for (const auto& column : FColumns)
        items.push_back(column.get());
    ComputeItemLayout(items);
}

void TIMibSpec::ShareInstanceKeys() const
{
    // A table of more rows is a log or a record store; a file of more cells than this keeps the
    // rest to be named as devices make them.
    constexpr int kMaxNamedRows = 256;
    constexpr int kMaxNamedCells = 8192;
    for (const auto& component : FComponents)
        if (component->GetComponentKind() == TMibComponentKind::ckScalar)
            component->ScalarInstanceKey();
    int named = 0;
    for (const auto& type : FTypes) {
        const auto* table = dynamic_cast<const TMibTableType*>(type.get());
        // With one index column, a row number alone tells the cells of a column apart.
        if (!table || table->IndexColumnCount != 1 || table->RowCount <= 0 || table->RowCount > kMaxNamedRows)
            continue;
        for (int c = table->IndexColumnCount; c < table->GetColumnCount(); ++c) {
            // Tested before each column, and ends the whole pass rather than just this table. At
            // 256 rows, 32 columns come to exactly 8192 and still fit; a 33rd stops the pass.
            if (named + table->RowCount > kMaxNamedCells)
                return;
            table->GetColumn(c)->ShareRowCellNames(table->RowCount);
            named += table->RowCount;
        }
    }
}

void TIMibSpec::ComputeItemLayout(const std::vector<TMibObjectSpec*>& collection)
{
    constexpr int kBitsPerWord = 16;
    constexpr int kBytesPerWord = 2;
    for (size_t i = 0; i < collection.size(); ++i) {
        TMibObjectSpec* first = collection[i];
        // Position 0 starts no group. A GroupCount other than 0 means the item was placed with an
        // earlier group or by an earlier run, so a second run does not lay it out afresh.
        if (first->Position == 0 || first->GroupCount != 0)
            continue;
        // By position; a repeated position keeps the item that came first.
        std::map<int, TMibObjectSpec*> byPosition{{first->Position, first}};
        std::vector<TMibObjectSpec*> members{first};
        for (size_t k = i + 1; k < collection.size(); ++k) {
            TMibObjectSpec* other = collection[k];
            // emplace refuses a position already taken, so such an item adds neither to the
            // group's size nor to its count.
            if (first->SharesDataId(*other) && byPosition.emplace(other->Position, other).second)
                members.push_back(other);
        }
        int size = 0;
        int bits = 0;
        for (const TMibObjectSpec* member : members) {
            if (MaxSizeOf(member) == 0) {
                // Bits are packed in 16-bit words: the 1st, 17th and 33rd bit of a run each add 2
                // bytes, so 10 bits take 2 bytes and 17 take 4. A sized member ends the run, and a
                // bit after it opens a new word.
                if (++bits % kBitsPerWord == 1)
                    size += kBytesPerWord;
            } else {
                size += MaxSizeOf(member);
                bits = 0;
            }
        }
        // The member with the lowest position decides how places are given in the whole group.
        const bool bitGroup = MaxSizeOf(byPosition.begin()->second) == 0;
        int offset = 0;
        for (const auto& [position, member] : byPosition) {
            member->GroupCount = static_cast<int>(members.size());
            member->GroupSize = size;
            if (bitGroup) {
                // Bits count up from the last byte towards the first. For 10 bits the size is 2:
                // position 1 is byte 1 bit 0, position 8 is byte 1 bit 7 and position 9 is byte 0
                // bit 0.
                member->ByteOffset = size - 1 - (position - 1) / 8;
                member->BitIndex = (position - 1) % 8;
            } else {
                // Sized members follow each other by position, whatever their order in the
                // collection: sizes 4, 2 and 1 at positions 1, 2 and 3 get offsets 0, 4 and 6.
                member->ByteOffset = offset;
                offset += MaxSizeOf(member);
            }
        }
    }
}

TMibObjectSpec& TIMibSpec::GetItemSpec(const QString& name) const
{
    // The cast gives null for an unknown name as well as for a branch, so one test covers both.
    auto* item = dynamic_cast<TMibObjectSpec*>(FindMibComponent(name));
    if (!item)
        throw EMibSpecError(Format("The interface %s has no item \"%s\"", {FileName, name}));
    return *item;
}

TMibTableColumnSpec& TIMibSpec::GetColumnSpec(const QString& name) const
{
    TMibTableColumnSpec* column = FindMibTableColumn(name);
    if (!column)
        throw EMibSpecError(Format("The interface %s has no table column \"%s\"", {FileName, name}));
    return *column;
}

std::unique_ptr<TMibObject> TMibSpec::CreateMibObject(const QString& name) const
{
    return CreateMibObjectOfClass(name, MibObjectClassOf<TMibObject>());
}

std::unique_ptr<TMibObject> TMibSpec::CreateMibObjectOfClass(const QString& name, const TMibObjectClass& mibObjectClass) const
{
    return mibObjectClass.Create(GetItemSpec(name));
}

std::unique_ptr<TMibObject> TMibSpec::CreateTableCell(const QString& name, const QList<int>& indices) const
{
    return CreateTableCellOfClass(name, MibObjectClassOf<TMibObject>(), indices);
}

std::unique_ptr<TMibObject> TMibSpec::CreateRecordCell(const QString& name, const QList<int>& indices) const
{
    // Takes no TMibObjectClass: the tag selects the constructor directly, so a record cell is
    // always a plain TMibObject.
    return std::make_unique<TMibObject>(GetColumnSpec(name), indices, TMibObject::TRecordCell{});
}

std::unique_ptr<TMibObject> TMibSpec::CreateTableCellOfClass(const QString& name, const TMibObjectClass& mibObjectClass,
                                                            const QList<int>& indices) const
{
    return mibObjectClass.CreateTableCell(GetColumnSpec(name), indices);
}

}  // namespace ovd
