#include "db/facade/DataReaderQI.h"

#include "db/IBDatabase.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace ovd {

namespace {

void Run(TIBSQL& sql, const QString& text)
{
    sql.SetSQL(text);
    sql.Prepare();
    sql.ExecQuery();
}

// The device filter each attachment holds as its last committed read left it. A view over a
// network's ten thousand devices asks for new rows at every event stored: writing its filter anew
// each time cost more than the read.
class TCommittedFilters {
public:
    bool Holds(std::uint64_t attachment, const std::vector<int>& ids)
    {
        std::lock_guard guard(FLock);
        const auto found = std::find_if(FHeld.begin(), FHeld.end(), [&](const auto& held) { return held.first == attachment; });
        return found != FHeld.end() && found->second == ids;
    }
    void Remember(std::uint64_t attachment, std::vector<int> ids)
    {
        std::lock_guard guard(FLock);
        // The reader threads' attachments; one that was dropped is never asked for again.
        std::erase_if(FHeld, [&](const auto& held) { return held.first == attachment; });
        if (FHeld.size() >= kAttachments)
            FHeld.erase(FHeld.begin());
        FHeld.emplace_back(attachment, std::move(ids));
    }

private:
    static constexpr std::size_t kAttachments = 4;
    std::mutex FLock;
    std::vector<std::pair<std::uint64_t, std::vector<int>>> FHeld;
};

TCommittedFilters& CommittedFilters()
{
    static TCommittedFilters filters;
    return filters;
}

}  // namespace

TDataReaderQI::TDataReaderQI(int kind, HWND window, const TIntList& rpsIds, const TStringBlocFilter* stringBlocFilter,
                             const TDateRestriction& restriction)
    : Kind(kind), Window(window), FRestriction(restriction)
{
    FRpsIds.Assign(rpsIds);
    if (stringBlocFilter)
        FStringBlocFilter = *stringBlocFilter;
}

void TDataReaderQI::SetTransactionParams(TIBTransaction& transaction)
{
    // The filter tables are written before the read.
    transaction.Params = {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version")};
}

void TDataReaderQI::DoQuery(TIBSQL& sql)
{
    // A read rolled back leaves the attachment's filter as the last committed one left it.
    FFilterWrittenOn = 0;
    FFilter = TRpsFilterTableWriterQI::DistinctIds(FRpsIds);
    const std::uint64_t attachment = sql.Database ? sql.Database->AttachmentSerial() : 0;
    if (attachment == 0 || !CommittedFilters().Holds(attachment, FFilter)) {
        TRpsFilterTableWriterQI(FRpsIds).DoQuery(sql);
        FFilterWrittenOn = attachment;
    }
    if (FStringBlocFilter)
        TMorraBlocStringFilterListWriterQI(*FStringBlocFilter).DoQuery(sql);
    if (!Cancelled && Hooks.OnBeforeQuery)
        Hooks.OnBeforeQuery(*this, sql);
    sql.SetSQL(SqlText);
    sql.Prepare();
    TDateTime greaterThan = 0;
    TDateTime lessThan = 0;
    FRestriction.GetDateRange(QDateTimeToDateTime(QDateTime::currentDateTime()), greaterThan, lessThan);
    sql.ParamByName(QStringLiteral("gt")).SetAsDateTime(greaterThan);
    sql.ParamByName(QStringLiteral("lt")).SetAsDateTime(lessThan);
    if (!Cancelled && Hooks.OnPrepared)
        Hooks.OnPrepared(*this, sql);
    sql.ExecQuery();
    if (!Cancelled && Hooks.OnRows)
        Hooks.OnRows(*this, sql);
    if (!Cancelled)
        PostMessage(Window, WM_DATA_READ, Handle, Kind);
}

void TDataReaderQI::Committed()
{
    if (FFilterWrittenOn != 0)
        CommittedFilters().Remember(FFilterWrittenOn, std::move(FFilter));
}

std::vector<int> TRpsFilterTableWriterQI::DistinctIds(const TIntList& rpsIds)
{
    std::vector<int> ids;
    ids.reserve(std::size_t(rpsIds.Count()));
    for (int i = 0; i < rpsIds.Count(); ++i)
        ids.push_back(rpsIds.GetItem(i));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void TRpsFilterTableWriterQI::DoQuery(TIBSQL& sql)
{
    Run(sql, QStringLiteral("DELETE FROM RpsFilterList"));
    sql.Close();
    // One statement prepared once for every id: a text per id cost a prepare each, seconds for a
    // network's ten thousand devices.
    sql.SetSQL(QStringLiteral("INSERT INTO RpsFilterList (RpsID) VALUES (:RpsID)"));
    sql.Prepare();
    for (const int id : FRpsIds) {
        sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(id);
        sql.ExecQuery();
    }
    sql.Close();
}

void TMorraBlocStringFilterListWriterQI::DoQuery(TIBSQL& sql)
{
    Run(sql, QStringLiteral("DELETE FROM MorraStringFilterList"));
    Run(sql, QStringLiteral("DELETE FROM MorraBlocFilterList"));
    for (int number : FFilter.SelectedStrings())
        Run(sql, QStringLiteral("INSERT INTO MorraStringFilterList (StringNumber) VALUES (%1)").arg(number));
    for (int number : FFilter.SelectedBlocs())
        Run(sql, QStringLiteral("INSERT INTO MorraBlocFilterList (BlocNumber) VALUES (%1)").arg(number));
    sql.Close();
}

}  // namespace ovd
