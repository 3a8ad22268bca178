#include "db/facade/CheckRpsListQI.h"

#include "core/Translations.h"
#include "db/IBSQL.h"
#include "db/RpsColumnQI.h"
#include "db/RpsTableQI.h"
#include "devices/framework/RpsList.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ovd {

namespace {

IPontalChannelSync*& ChannelSync()
{
    static IPontalChannelSync* sync = nullptr;
    return sync;
}

bool IsOfType(const TRps* rps, TMonitorType type)
{
    return rps && rps->Identity && rps->Identity->MonitorType == type;
}

bool IsPontal(const TRps* rps)
{
    return IsOfType(rps, TMonitorType::Pontal);
}

std::set<int> ReadIds(TIBSQL& sql, const QString& select)
{
    std::set<int> ids;
    sql.SetSQL(select);
    sql.ExecQuery();
    for (; !sql.Eof(); sql.Next())
        ids.insert(sql.Fields(0).AsInteger());
    sql.Close();
    return ids;
}

std::set<int> PontalIds(TIBSQL& sql)
{
    return ReadIds(sql, QStringLiteral("SELECT PontalId, ValueTableName FROM Pontals"));
}

// A device's row as it stands before the check writes names and locations.
struct TRpsRow {
    int Id = 0;
    // Null columns stay empty optionals, so that they are written as before.
    std::optional<QString> Name;
    std::optional<QString> Location;
    QString Note;
    bool HasNote = false;
};

// In the order of their ids: one block for the thousands of rows of a large plant, not a node each.
using TRpsRows = std::vector<TRpsRow>;

const TRpsRow* FindRow(const TRpsRows& rows, int id)
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), id, [](const TRpsRow& r, int i) { return r.Id < i; });
    return it != rows.end() && it->Id == id ? &*it : nullptr;
}

// The devices' rows that are not Pontals', without the row of the application's own events; in order.
std::vector<int> DeviceIdsOf(const TRpsRows& rows, const std::set<int>& pontalIds)
{
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const TRpsRow& row : rows) {
        if (row.Id != -1 && pontalIds.count(row.Id) == 0)
            ids.push_back(row.Id);
    }
    return ids;
}

// Every row in one query: a statement per device made the start with 10,000 devices take seconds.
TRpsRows ReadRows(TIBSQL& sql)
{
    TRpsRows rows;
    sql.SetSQL(QStringLiteral("SELECT RpsID, Name, Location, Note FROM Rps"));
    sql.ExecQuery();
    for (; !sql.Eof(); sql.Next()) {
        TRpsRow& row = rows.emplace_back();
        row.Id = sql.Fields(0).AsInteger();
        if (!sql.Fields(1).IsNull())
            row.Name = sql.Fields(1).AsString();
        if (!sql.Fields(2).IsNull())
            row.Location = sql.Fields(2).AsString();
        row.HasNote = !sql.Fields(3).IsNull();
        if (row.HasNote)
            row.Note = sql.Fields(3).AsString();
    }
    sql.Close();
    // The id is the table's key: no two rows share one.
    std::sort(rows.begin(), rows.end(), [](const TRpsRow& a, const TRpsRow& b) { return a.Id < b.Id; });
    return rows;
}

void ReadNote(const TRpsRows& rows, TRps& rps)
{
    const TRpsRow* row = FindRow(rows, rps.RpsId);
    if (row && row->HasNote)
        rps.SetNote(row->Note);
}

// Only what differs is written; a row the query did not see is written as before.
void WriteNameAndLocation(TIBSQL& sql, const TRpsRows& rows, const TRps& rps)
{
    const TRpsRow* row = FindRow(rows, rps.RpsId);
    if (!row || row->Name != rps.Name.left(kRpsTextLength))
        TRpsNameWriterQI(rps.RpsId, rps.Name).DoQuery(sql);
    if (!row || row->Location != rps.Location.left(kRpsTextLength))
        TRpsLocationWriterQI(rps.RpsId, rps.Location).DoQuery(sql);
}

}  // namespace

IPontalChannelSync* SetPontalChannelSync(IPontalChannelSync* sync)
{
    return std::exchange(ChannelSync(), sync);
}

void TCheckRpsListQI::DoQuery(TIBSQL& sql)
{
    try {
        Check(sql);
    } catch (const EIBInterBaseError& e) {
        throw EDBQICheckRpsListFailed(
            TranslateFormat(QStringLiteral("Database and OVDII synchronisation failed. %s"), {e.Text()}));
    }
}

void TCheckRpsListQI::Check(TIBSQL& sql)
{
    const TRpsList& list = GetRpsList();
    std::vector<TRps*> devices;
    devices.reserve(static_cast<std::size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i)
        devices.push_back(list.GetRps(i));

    // The rows as read before the deletions, kept while nothing was deleted or added: the usual
    // start then reads the thousands of rows once, not twice.
    std::optional<TRpsRows> unchangedRows;
    if (MayDelete) {
        // An empty list deletes every row; otherwise only those whose device is gone or changed kind.
        TRpsRows rows = ReadRows(sql);
        bool deleted = false;
        for (int id : DeviceIdsOf(rows, PontalIds(sql))) {
            const TRps* rps = list.FindRps(id);
            if (!rps || IsPontal(rps)) {
                TDeleteRpsQI(id).DoQuery(sql);
                deleted = true;
            }
        }
        for (int id : PontalIds(sql)) {
            if (!IsPontal(list.FindRps(id))) {
                TPontalDeleteQI(id).DoQuery(sql);
                deleted = true;
            }
        }
        if (!deleted)
            unchangedRows = std::move(rows);
    }
    if (devices.empty())
        return;

    // A device is added only when no row holds its id: after the deletions that is every missing
    // device; when deleting was refused, a device whose row is of the other kind keeps it.
    std::set<int> pontalIds = PontalIds(sql);
    if (!unchangedRows)
        unchangedRows = ReadRows(sql);
    const std::vector<int> rpsIds = DeviceIdsOf(*unchangedRows, pontalIds);
    auto hasRow = [&](int id) {
        return std::binary_search(rpsIds.begin(), rpsIds.end(), id) || pontalIds.count(id) > 0;
    };
    bool added = false;
    for (TRps* rps : devices) {
        if (IsPontal(rps) || hasRow(rps->RpsId))
            continue;
        if (IsOfType(rps, TMonitorType::Morra))
            TAddMorraQI(rps->RpsId, rps->Name, rps->Location).DoQuery(sql);
        else
            TAddRpsQI(rps->RpsId, rps->Name, rps->Location).DoQuery(sql);
        added = true;
    }
    for (TRps* rps : devices) {
        if (IsPontal(rps) && !hasRow(rps->RpsId)) {
            TPontalAddQI(rps->RpsId, rps->Name, rps->Location).DoQuery(sql);
            added = true;
        }
    }
    const TRpsRows rows = added ? ReadRows(sql) : std::move(*unchangedRows);
    for (TRps* rps : devices) {
        if (!IsPontal(rps))
            WriteNameAndLocation(sql, rows, *rps);
    }
    for (TRps* rps : devices)
        ReadNote(rows, *rps);
    for (TRps* rps : devices) {
        if (IsPontal(rps))
            WriteNameAndLocation(sql, rows, *rps);
    }
    pontalIds = PontalIds(sql);
    if (IPontalChannelSync* sync = ChannelSync()) {
        for (TRps* rps : devices) {
            if (IsPontal(rps) && pontalIds.count(rps->RpsId) > 0)
                sync->SyncPontalChannelsToDatabase(*rps, sql);
        }
    }
}

}  // namespace ovd
