/*
 * Reads a Pontal's channel rows and keeps them in step with the columns of its value table. Adding
 * or removing a channel takes two statements, one for the row in PontalChannels and one ALTER
 * TABLE for the column; the updates touch rows only. The DoQuery methods work on the statement
 * they are given, which lets TSyncChannels run a reader and then several removals on a single one.
 * The two readers hold their rows in memory, so their results outlast the cursor.
 */
#include "db/PontalChannelQI.h"

#include "db/IBSQL.h"
#include "db/PontalData.h"

#include <algorithm>

namespace ovd {

// A binary search that relies on the sort at the end of DoQuery and on the same case-sensitive
// comparison. The pointer is into FRecords and is valid until the next DoQuery.
const TPontalChannelCompleteRecord* TPontalChannelCompleteReadQI::FindRecord(const QString& fieldName) const
{
    const auto found = std::lower_bound(
        FRecords.begin(), FRecords.end(), fieldName,
        [](const TPontalChannelCompleteRecord& record, const QString& name) { return record.ChannelFieldName < name; });
    // lower_bound gives the first name not less than the one sought, so a hit must still be
    // compared. With A1 and A3 stored, a search for A2 lands on A3 and must return null.
    return found != FRecords.end() && found->ChannelFieldName == fieldName ? &*found : nullptr;
}

void TPontalChannelCompleteReadQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("SELECT ChannelFieldName, PontalId, RpsId, ChannelNumber, ChannelTypeId, ChannelGroupId, "
                              "AlphaLabel, Units, ThePrecision, ChannelStatusID FROM PontalChannels WHERE PontalId = "
                              ":PontalId"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("PontalId")).SetAsInteger(PontalId);
    sql.ExecQuery();
    // A repeated run replaces the earlier rows instead of adding to them.
    FRecords.clear();
    for (; !sql.Eof(); sql.Next()) {
        // Fields are read by position, so the numbers below follow the order of the SELECT list.
        TPontalChannelCompleteRecord record;
        // Trimmed because FindRecord compares whole names, and padding from the database would
        // make them differ.
        record.ChannelFieldName = sql.Fields(0).AsString().trimmed();
        record.PontalID = sql.Fields(1).AsInteger();
        record.RpsID = sql.Fields(2).AsInteger();
        record.ChannelNumber = sql.Fields(3).AsInteger();
        record.ChannelTypeID = static_cast<std::uint8_t>(sql.Fields(4).AsInteger());
        record.ChannelGroupID = sql.Fields(5).AsInteger();
        record.AlphaLabel = sql.Fields(6).AsString().trimmed();
        record.Units = sql.Fields(7).AsString().trimmed();
        record.Precision = sql.Fields(8).IsNull() ? 0 : sql.Fields(8).AsInteger();
        record.ChannelStatusID = static_cast<std::uint8_t>(sql.Fields(9).AsInteger());
        FRecords.push_back(std::move(record));
    }
    sql.Close();
    // Sorted here with QString's own order, the one FindRecord searches by, rather than by an
    // ORDER BY whose collation could differ.
    std::stable_sort(FRecords.begin(), FRecords.end(), [](const auto& a, const auto& b) {
        return a.ChannelFieldName < b.ChannelFieldName;
    });
}

// The table and column names are identifiers and have to be part of the text, while the DELETE can
// bind the name as a value. The row is matched by field name alone, without PontalId, so the code
// relies on a field name standing for one channel across all Pontals.
void TPontalRemoveChannelQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("ALTER TABLE %1 DROP %2").arg(GetPontalTableName(PontalId), FieldName));
    sql.ExecQuery();
    sql.SetSQL(QStringLiteral("DELETE FROM PontalChannels WHERE ChannelFieldName = :ChannelFieldName"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("ChannelFieldName")).SetAsString(FieldName);
    sql.ExecQuery();
    sql.Close();
}

// Moves the record out, so a second call with the same index returns null, as does an index out of
// range. GetCount doesn't change.
std::unique_ptr<TPontalChannelConfigRecord> TPontalChannelConfigReaderQI::TakeRecord(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return std::move(FRecords[static_cast<std::size_t>(index)]);
}

// Both numbers are written into the text, so it can be run without preparing or binding
// parameters.
QString TPontalChannelConfigReaderQI::GetSql() const
{
    return QStringLiteral("SELECT ChannelFieldName, ChannelTypeID, AlphaLabel, Units, ThePrecision FROM PontalChannels "
                          "WHERE PontalID = %1 and CHANNELGROUPID = %2")
        .arg(PontalId)
        .arg(GroupNumber);
}

void TPontalChannelConfigReaderQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(GetSql());
    sql.ExecQuery();
    FRecords.clear();
    // Cancelled is looked at before each row; the rows read up to then stay in FRecords.
    for (; !sql.Eof() && !Cancelled; sql.Next()) {
        auto record = std::make_unique<TPontalChannelConfigRecord>();
        record->ChannelFieldName = sql.Fields(0).AsString().trimmed();
        record->ChannelTypeID = static_cast<std::uint8_t>(sql.Fields(1).AsInteger());
        record->AlphaLabel = sql.Fields(2).AsString().trimmed();
        record->Units = sql.Fields(3).AsString().trimmed();
        record->Precision = sql.Fields(4).IsNull() ? 0 : sql.Fields(4).AsInteger();
        FRecords.push_back(std::move(record));
    }
    sql.Close();
}

// Record.ChannelFieldName serves twice, as a bound value in the row and as the bare column name in
// the ALTER TABLE, so it must be a valid identifier as well.
void TPontalAddChannelQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO PontalChannels (ChannelFieldName, PontalID, RpsID, ChannelNumber, ChannelTypeID, "
                              "ChannelGroupID, AlphaLabel, Units, ThePrecision, ChannelStatusID) VALUES (:ChannelFieldName, "
                              ":PontalID, :RpsID, :ChannelNumber, :ChannelTypeID, :ChannelGroupID, :AlphaLabel, :Units, "
                              ":Precision, :ChannelStatusID)"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("ChannelFieldName")).SetAsString(Record.ChannelFieldName);
    sql.ParamByName(QStringLiteral("PontalID")).SetAsInteger(Record.PontalID);
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(Record.RpsID);
    sql.ParamByName(QStringLiteral("ChannelNumber")).SetAsInteger(Record.ChannelNumber);
    sql.ParamByName(QStringLiteral("ChannelTypeID")).SetAsInteger(Record.ChannelTypeID);
    sql.ParamByName(QStringLiteral("ChannelGroupID")).SetAsInteger(Record.ChannelGroupID);
    sql.ParamByName(QStringLiteral("AlphaLabel")).SetAsString(Record.AlphaLabel);
    sql.ParamByName(QStringLiteral("Units")).SetAsString(Record.Units);
    sql.ParamByName(QStringLiteral("Precision")).SetAsInteger(Record.Precision);
    sql.ParamByName(QStringLiteral("ChannelStatusID")).SetAsInteger(Record.ChannelStatusID);
    sql.ExecQuery();
    sql.Close();
    // The type fixes how the column stores its values: channel type 8 gives FLOAT, type 4 gives
    // INTEGER. ReadPontalBatches later takes the kind from the column itself and not from the
    // channel type.
    sql.SetSQL(QStringLiteral("ALTER TABLE ") + GetPontalTableName(Record.PontalID) + QStringLiteral(" ADD ")
               + Record.ChannelFieldName
               + (ChannelTypeStoresFloat(Record.ChannelTypeID) ? QStringLiteral(" FLOAT") : QStringLiteral(" INTEGER")));
    sql.ExecQuery();
    sql.Close();
}

// The channel type is not among the updated columns, since the value column was created to suit
// it. A field name without a row changes nothing.
void TPontalUpdateChannelQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("UPDATE PontalChannels SET ChannelGroupID = :ChannelGroupID, AlphaLabel = :AlphaLabel, Units = "
                              ":Units, ThePrecision = :Precision, ChannelStatusID = :ChannelStatusID WHERE ChannelFieldName = "
                              ":ChannelFieldName"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("ChannelGroupID")).SetAsInteger(Record.ChannelGroupID);
    sql.ParamByName(QStringLiteral("AlphaLabel")).SetAsString(Record.AlphaLabel);
    sql.ParamByName(QStringLiteral("Units")).SetAsString(Record.Units);
    sql.ParamByName(QStringLiteral("Precision")).SetAsInteger(Record.Precision);
    sql.ParamByName(QStringLiteral("ChannelStatusID")).SetAsInteger(Record.ChannelStatusID);
    sql.ParamByName(QStringLiteral("ChannelFieldName")).SetAsString(Record.ChannelFieldName);
    sql.ExecQuery();
    sql.Close();
}

// Writes the status alone, so a change of status can't overwrite a label, unit or precision edited
// meanwhile.
void TPontalUpdateChannelStatusQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("UPDATE PontalChannels SET ChannelStatusID = :ChannelStatusID WHERE ChannelFieldName = "
                              ":ChannelFieldName"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("ChannelStatusID")).SetAsInteger(Record.ChannelStatusID);
    sql.ParamByName(QStringLiteral("ChannelFieldName")).SetAsString(Record.ChannelFieldName);
    sql.ExecQuery();
    sql.Close();
}

// Group names are rows of ChannelGroups, found by the group's id alone; the Pontal's channels
// refer to them by ChannelGroupID and need no change.
void TPontalGroupNameWriterQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("UPDATE ChannelGroups SET Description = :aGroupName WHERE ChannelGroupId = :aGroupId"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("aGroupName")).SetAsString(GroupName);
    sql.ParamByName(QStringLiteral("aGroupId")).SetAsInteger(GroupId);
    sql.ExecQuery();
    sql.Close();
}

void TSyncChannels::DoQuery(TIBSQL& sql)
{
    // The list is read to its end before the first removal, because the removals set new texts on
    // the same statement and would end a cursor still being stepped through.
    TPontalChannelCompleteReadQI channels(PontalId);
    channels.DoQuery(sql);
    for (int i = 0; i < channels.GetCount(); ++i) {
        const TPontalChannelCompleteRecord& channel = channels.GetRecord(i);
        // The ids are compared as text, so an entry must be written as QString::number does: 12
        // matches "12" but not "012". An empty list removes nothing.
        if (RpsIds.contains(QString::number(channel.RpsID)))
            TPontalRemoveChannelQI(PontalId, channel.ChannelFieldName).DoQuery(sql);
    }
}

}  // namespace ovd
