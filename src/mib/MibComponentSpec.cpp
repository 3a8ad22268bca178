#include "mib/MibComponentSpec.h"

#include "core/Translations.h"
#include "mib/DisplayName.h"
#include "mib/MibObjectSpec.h"

#include <QVarLengthArray>

#include <map>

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

}  // namespace

struct TMibComponentSpec::TCellNames {
    // A map: its names keep their addresses while others are added.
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
    std::map<QList<int>, TMibInstanceKey>& names = FCellNames->Names;
    if (const auto found = names.find(indices); found != names.end())
        return &found->second;
    if (names.size() >= kMaxSharedCellNames)
        return nullptr;
    TMibObjectSpec* spec = dynamic_cast<TMibObjectSpec*>(const_cast<TMibComponentSpec*>(this));
    return &names.emplace(indices, TMibInstanceKey{CellInstanceName(indices), spec}).first->second;
}

}  // namespace ovd
