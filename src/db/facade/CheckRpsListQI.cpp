#include "db/facade/CheckRpsListQI.h"

#include "core/Translations.h"
#include "db/IBSQL.h"
#include "db/RpsColumnQI.h"
#include "db/RpsTableQI.h"
#include "devices/framework/RpsList.h"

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

// The devices' rows that are not Pontals', without the row of the application's own events.
std::set<int> DatabaseRpsIds(TIBSQL& sql)
{
    std::set<int> ids = ReadIds(sql, QStringLiteral("SELECT RpsId FROM Rps"));
    ids.erase(-1);
    for (int pontal : PontalIds(sql))
        ids.erase(pontal);
    return ids;
}

void ReadNote(TIBSQL& sql, TRps& rps)
{
    sql.SetSQL(QStringLiteral("SELECT Note FROM RPS WHERE RPSID = ") + QString::number(rps.RpsId));
    sql.ExecQuery();
    if (!sql.Eof() && !sql.Fields(0).IsNull())
        rps.SetNote(sql.Fields(0).AsString());
    sql.Close();
}

void WriteNameAndLocation(TIBSQL& sql, const TRps& rps)
{
    TRpsNameWriterQI(rps.RpsId, rps.Name).DoQuery(sql);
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
    for (int i = 0; i < list.GetCount(); ++i)
        devices.push_back(list.GetRps(i));

    if (MayDelete) {
        // An empty list deletes every row; otherwise only those whose device is gone or changed kind.
        for (int id : DatabaseRpsIds(sql)) {
            const TRps* rps = list.FindRps(id);
            if (!rps || IsPontal(rps))
                TDeleteRpsQI(id).DoQuery(sql);
        }
        for (int id : PontalIds(sql)) {
            if (!IsPontal(list.FindRps(id)))
                TPontalDeleteQI(id).DoQuery(sql);
        }
    }
    if (devices.empty())
        return;

    // A device is added only when no row holds its id: after the deletions that is every missing
    // device; when deleting was refused, a device whose row is of the other kind keeps it.
    std::set<int> rpsIds = DatabaseRpsIds(sql);
    std::set<int> pontalIds = PontalIds(sql);
    auto hasRow = [&](int id) { return rpsIds.count(id) > 0 || pontalIds.count(id) > 0; };
    for (TRps* rps : devices) {
        if (IsPontal(rps) || hasRow(rps->RpsId))
            continue;
        if (IsOfType(rps, TMonitorType::Morra))
            TAddMorraQI(rps->RpsId, rps->Name, rps->Location).DoQuery(sql);
        else
            TAddRpsQI(rps->RpsId, rps->Name, rps->Location).DoQuery(sql);
    }
    for (TRps* rps : devices) {
        if (IsPontal(rps) && !hasRow(rps->RpsId))
            TPontalAddQI(rps->RpsId, rps->Name, rps->Location).DoQuery(sql);
    }
    for (TRps* rps : devices) {
        if (!IsPontal(rps))
            WriteNameAndLocation(sql, *rps);
    }
    for (TRps* rps : devices)
        ReadNote(sql, *rps);
    for (TRps* rps : devices) {
        if (IsPontal(rps))
            WriteNameAndLocation(sql, *rps);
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
