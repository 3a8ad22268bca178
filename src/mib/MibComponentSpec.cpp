#include "mib/MibComponentSpec.h"

#include "core/Translations.h"
#include "mib/DisplayName.h"
#include "mib/MibObjectSpec.h"

#include "core/Exception.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

namespace ovd {

namespace {

// The shared names of one component's cells stay bounded: a table of a few thousand cells shares
// all of them, a log numbered by record shares its first ones only.
constexpr std::size_t kMaxSharedCellNames = 4096;

// Cells are made on several threads (polls, uploads, pages); names are made rarely, after which a
// lookup is short.
std::mutex& CellNamesLock()
{
    static std::mutex lock;
    return lock;
}

// The shared keys by number, for objects that name theirs by number: blocks of numbers that are
// never moved or freed, so that a reader needs no lock; a number goes back to a free list when its
// key goes. The blocks' table is zeroed at load, so that no code makes or frees it.
constexpr int kKeyBlockBits = 10;
constexpr std::uint32_t kKeyBlockSize = 1u << kKeyBlockBits;
using TKeyBlock = std::atomic<const TMibInstanceKey*>;
constinit std::atomic<TKeyBlock*> gKeyBlocks[std::size_t{1} << (TMibInstanceKey::kNumberBits - kKeyBlockBits)]{};

struct TKeyNumberPool {
    std::mutex Lock;
    // Number 0 is none.
    std::uint32_t Next = 1;
    std::vector<std::uint32_t> Free;
};

TKeyNumberPool& KeyNumberPool()
{
    // Never freed: keys of specifications that outlive the statics still give their numbers back.
    static auto* pool = new TKeyNumberPool;
    return *pool;
}

TKeyBlock& KeyEntry(std::uint32_t number)
{
    return gKeyBlocks[number >> kKeyBlockBits].load(std::memory_order_acquire)[number & (kKeyBlockSize - 1)];
}

}  // namespace

TMibInstanceKey::~TMibInstanceKey()
{
    if (!Number)
        return;
    TKeyNumberPool& pool = KeyNumberPool();
    const std::lock_guard hold(pool.Lock);
    KeyEntry(Number).store(nullptr, std::memory_order_relaxed);
    pool.Free.push_back(Number);
}

void TMibInstanceKey::Share()
{
    if (Number)
        return;
    TKeyNumberPool& pool = KeyNumberPool();
    const std::lock_guard hold(pool.Lock);
    std::uint32_t number = 0;
    if (!pool.Free.empty()) {
        number = pool.Free.back();
        pool.Free.pop_back();
    } else {
        if (pool.Next >> kNumberBits)
            throw Exception(QStringLiteral("More interface items than MIB objects can name"));
        number = pool.Next++;
    }
    std::atomic<TKeyBlock*>& block = gKeyBlocks[number >> kKeyBlockBits];
    if (!block.load(std::memory_order_relaxed))
        block.store(new TKeyBlock[kKeyBlockSize](), std::memory_order_release);
    KeyEntry(number).store(this, std::memory_order_release);
    Number = number;
}

const TMibInstanceKey* TMibInstanceKey::OfNumber(std::uint32_t number)
{
    return number ? KeyEntry(number).load(std::memory_order_acquire) : nullptr;
}

struct TMibComponentSpec::TCellNames {
    // The declared rows' names, by row from 1: a block, not a node and a key list a cell.
    std::unique_ptr<TMibInstanceKey[]> Rows;
    std::size_t RowCount = 0;
    // The declared row's name of a one-index cell; null for other cells.
    const TMibInstanceKey* Row(const QList<int>& indices) const
    {
        if (indices.size() != 1 || indices.front() < 1 || static_cast<std::size_t>(indices.front()) > RowCount)
            return nullptr;
        return &Rows[static_cast<std::size_t>(indices.front()) - 1];
    }
    // The others: a map, whose names keep their addresses while others are added.
    std::map<QList<int>, TMibInstanceKey> Names;
};

TMibComponentSpec::TMibComponentSpec(QString name, QString objectId)
    : ComponentName(std::move(name)), ObjectId(std::move(objectId))
{
}

TMibComponentSpec::~TMibComponentSpec() = default;

void TMibComponentSpec::SetCaption(const QString& s)
{
    Caption = s;
    HasCaption = true;
}

QString TMibComponentSpec::GetDisplayName() const
{
    return TranslateText(HasCaption ? Caption : MakeDisplayName(ComponentName, true));
}

const TMibInstanceKey& TMibComponentSpec::ScalarInstanceKey() const
{
    std::call_once(FScalarInstanceKeyMade, [this] {
        FScalarInstanceKey.Name = ObjectId + QStringLiteral(".0");
        FScalarInstanceKey.Spec = dynamic_cast<TMibObjectSpec*>(const_cast<TMibComponentSpec*>(this));
        FScalarInstanceKey.Share();
    });
    return FScalarInstanceKey;
}

// Sized once: appending to the shared item id would leave every cell's name with room to grow.
QString TMibComponentSpec::CellInstanceName(const QList<int>& indices) const
{
    if (indices.isEmpty())
        return ObjectId;
    QVarLengthArray<QString, 4> parts;
    qsizetype length = ObjectId.size();
    for (int index : indices) {
        parts.append(QString::number(index));
        length += 1 + parts.back().size();
    }
    QString name;
    name.reserve(length);
    name += ObjectId;
    for (const QString& part : parts) {
        name += QLatin1Char('.');
        name += part;
    }
    return name;
}

const QString* TMibComponentSpec::SharedCellInstanceName(const QList<int>& indices) const
{
    const TMibInstanceKey* key = SharedCellInstanceKey(indices);
    return key ? &key->Name : nullptr;
}

const TMibInstanceKey* TMibComponentSpec::SharedCellInstanceKey(const QList<int>& indices) const
{
    const std::lock_guard<std::mutex> hold(CellNamesLock());
    if (!FCellNames)
        FCellNames = std::make_unique<TCellNames>();
    if (const TMibInstanceKey* row = FCellNames->Row(indices))
        return row;
    std::map<QList<int>, TMibInstanceKey>& names = FCellNames->Names;
    if (const auto found = names.find(indices); found != names.end())
        return &found->second;
    if (FCellNames->RowCount + names.size() >= kMaxSharedCellNames)
        return nullptr;
    TMibObjectSpec* spec = dynamic_cast<TMibObjectSpec*>(const_cast<TMibComponentSpec*>(this));
    TMibInstanceKey& key = names.try_emplace(indices, CellInstanceName(indices), spec, true, false).first->second;
    key.Share();
    return &key;
}

const TMibInstanceKey* TMibComponentSpec::DeclaredRowInstanceKey(const QList<int>& indices) const
{
    const std::lock_guard<std::mutex> hold(CellNamesLock());
    return FCellNames ? FCellNames->Row(indices) : nullptr;
}

std::size_t TMibComponentSpec::SharedCellNameCount() const
{
    const std::lock_guard<std::mutex> hold(CellNamesLock());
    return FCellNames ? FCellNames->Names.size() : 0;
}

void TMibComponentSpec::ShareRowCellNames(int rows) const
{
    const std::lock_guard<std::mutex> hold(CellNamesLock());
    if (!FCellNames)
        FCellNames = std::make_unique<TCellNames>();
    TCellNames& cells = *FCellNames;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(rows, 0)), kMaxSharedCellNames);
    // Made once, before any cell takes a name: a name already in the map keeps its key.
    if (cells.RowCount || !cells.Names.empty() || !count)
        return;
    cells.Rows = std::make_unique<TMibInstanceKey[]>(count);
    TMibObjectSpec* spec = dynamic_cast<TMibObjectSpec*>(const_cast<TMibComponentSpec*>(this));
    for (std::size_t row = 0; row < count; ++row) {
        TMibInstanceKey& key = cells.Rows[row];
        key.Name = CellInstanceName({static_cast<int>(row) + 1});
        key.Spec = spec;
        key.Cell = true;
        key.Share();
    }
    cells.RowCount = count;
}

}  // namespace ovd
