// The statistics read through the facade on the reader thread, checked against isql-fb; the channel
// group name and the removal of members' channels from a Pontal.

#include "PurgeFixture.h"

namespace ovd::test {
namespace {

using TStatsOperation = int (TDBQueuer::*)(TDBQIErrorEvent, TDBQIDataEvent);

struct TStatsCase {
    const char* Name;
    TStatsOperation Operation;
};

const std::vector<TStatsCase> kStatistics{
    {"events", &TDBQueuer::CountEventLog},
    {"earliest event", &TDBQueuer::GetEarliestEventLog},
    {"data-log entries", &TDBQueuer::CountAllDataLogs},
    {"earliest data-log entry", &TDBQueuer::GetEarliestDataLog},
    {"full discharge logs", &TDBQueuer::CountFullDischargeLogs},
    {"full discharge entries", &TDBQueuer::CountFullDischargeLogEntries},
    {"oldest full discharge log", &TDBQueuer::GetOldestFullDischargeLog},
    {"partial discharge logs", &TDBQueuer::CountPartialDischargeLogs},
    {"partial discharge entries", &TDBQueuer::CountPartialDischargeLogEntries},
    {"oldest partial discharge log", &TDBQueuer::GetOldestPartialDischargeLog},
};

// How isql-fb prints a time stamp.
QString IsqlStamp(TDateTime value)
{
    return DateTimeToQDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('0');
}

class DataLogStatsTest : public PurgeTest {
protected:
    // Each figure as the reader delivered it: a count, or an earliest entry as isql-fb prints it
    // ("0" for none).
    QStringList ReadAll()
    {
        QStringList figures;
        for (const TStatsCase& c : kStatistics) {
            bool done = false;
            QString figure;
            const int handle = (GetDBQueuer().*c.Operation)(
                [&](TDBQIReader&, const QString& error) {
                    figure = QStringLiteral("error: ") + error;
                    done = true;
                },
                [&](TDBQIReader& item, TIBSQL&) {
                    const auto& stats = static_cast<const TDBQIStatsReader&>(item);
                    const bool earliest = QByteArray(c.Name).contains("earliest") || QByteArray(c.Name).contains("oldest");
                    figure = !earliest ? QString::number(stats.Count)
                                       : (stats.Earliest == 0 ? QStringLiteral("0") : IsqlStamp(stats.Earliest));
                    done = true;
                });
            EXPECT_GT(handle, 0) << c.Name;
            EXPECT_TRUE(WaitFor([&] { return done; })) << c.Name;
            figures << figure;
        }
        return figures;
    }
};

TEST_F(DataLogStatsTest, AnEmptyDatabaseCountsNothingAndHasNoEarliestEntries)
{
    EXPECT_EQ(ReadAll(), QStringList(int(kStatistics.size()), QStringLiteral("0")));
}

TEST_F(DataLogStatsTest, TheFiguresMatchIsqlAndOnlyLogsPurgedByAgeGiveTheEarliestDataLogEntry)
{
    TDBQueuer& queuer = GetDBQueuer();
    queuer.LogRealTimeClockSet(105, -1, kNow - 3);
    queuer.LogRealTimeClockSet(106, -1, kNow - 1);
    WaitForWriter();
    // An empty data-log table and a Pontal whose oldest row is from last week.
    InsertPontalRow(kNow - 7);
    InsertPontalRow(kNow);
    EXPECT_EQ(ReadAll().mid(2, 2), (QStringList{"2", IsqlStamp(kNow - 7)}));

    // Morra yearly rows from last month and lifetime rows from last year; its weekly and discharge
    // logs are older still, but are not purged by age.
    Exec({QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (108, 'other morra')")});
    InsertDataLog(105, kNow - 2);
    InsertAnalog(107, 2, 1, 0, kNow - 30);
    InsertLifetime(107, kNow - 365);
    InsertAnalog(107, 1, 1, 0, kNow - 800);
    // Discharge 7 of two strings and of another device's string: three logs, with discharge 3 four.
    for (const auto& [rpsId, string] : std::vector<std::pair<int, int>>{{107, 1}, {107, 2}, {108, 1}}) {
        InsertAnalog(rpsId, 3, string, 7, kNow - 1000);
        InsertAnalog(rpsId, 3, string, 7, kNow - 999);
    }
    // The lowest-numbered discharge gives the oldest log.
    InsertAnalog(107, 3, 1, 3, kNow - 1);
    InsertAnalog(107, 4, 1, 2, kNow - 5);
    InsertAnalog(107, 4, 1, 2, kNow - 4);
    InsertAnalog(107, 5, 1, 3, kNow - 900);

    const QStringList figures = ReadAll();
    EXPECT_EQ(figures, (QStringList{"2", IsqlStamp(kNow - 3), "16", IsqlStamp(kNow - 365), "4", "7",
                                    IsqlStamp(kNow - 1), "2", "3", IsqlStamp(kNow - 5)}));

    // isql-fb over the same file, the program's connections closed.
    FreeDBQueuer();
    FreeDBExecutors();
    const QStringList isql = Isql(QStringLiteral(
        "SELECT count(*) FROM EventLog;\n"
        "SELECT min(theTimeStamp) FROM EventLog;\n"
        "SELECT (SELECT count(*) FROM DataLog) + (SELECT count(*) FROM Pontal120) + "
        "(SELECT count(*) FROM MorraAnalogValues) + (SELECT count(*) FROM MorraLifeTimeValues) FROM RDB$DATABASE;\n"
        "SELECT min(theTimeStamp) FROM MorraLifeTimeValues;\n"
        "SELECT count(*) FROM (SELECT DISTINCT RpsID, DischargeNumber, StringNumber FROM MorraAnalogValues "
        "WHERE LogTypeID = 3);\n"
        "SELECT count(*) FROM MorraAnalogValues WHERE LogTypeID = 3;\n"
        "SELECT count(*) FROM (SELECT DISTINCT RpsID, DischargeNumber, StringNumber FROM MorraAnalogValues "
        "WHERE LogTypeID IN (4, 5));\n"
        "SELECT count(*) FROM MorraAnalogValues WHERE LogTypeID IN (4, 5);\n"));
    EXPECT_EQ(isql, (QStringList{figures[0], figures[1], figures[2], figures[3], figures[4], figures[5], figures[7],
                                 figures[8]}));
}

TEST_F(PurgeTest, AGroupNameIsWrittenAndTheChannelsOfMembersThatLeftAreRemovedInOneTransaction)
{
    TDBQueuer& queuer = GetDBQueuer();
    queuer.SetPontalGroupName(3, QStringLiteral("Rectifiers"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Description FROM ChannelGroups WHERE ChannelGroupID = 3")),
              QStringList{"Rectifiers"});

    const QString columns = QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                           "'PONTAL120' ORDER BY RDB$FIELD_POSITION");
    const QString channels = QStringLiteral("SELECT ChannelFieldName FROM PontalChannels ORDER BY 1");
    // A member that logs nothing here: nothing goes.
    EXPECT_GT(queuer.SyncPontalChannels(120, {QStringLiteral("999")}), 0);
    WaitForWriter();
    EXPECT_EQ(Rows(channels), (QStringList{"R105CT1CN3", "R105CT4CN1", "R106CT1CN2"}));

    EXPECT_GT(queuer.SyncPontalChannels(120, {QStringLiteral("999"), QStringLiteral("105")}), 0);
    WaitForWriter();
    EXPECT_EQ(Rows(channels), QStringList{"R106CT1CN2"});
    EXPECT_EQ(Rows(columns), (QStringList{"EVENTID", "THETIMESTAMP", "R106CT1CN2"}));

    // A channel row without its column fails the item after 106's column was dropped: nothing is removed.
    Exec({Channel(QStringLiteral("R107CT1CN1"), 107, 1, 1)});
    EXPECT_GT(queuer.SyncPontalChannels(120, {QStringLiteral("106"), QStringLiteral("107")}), 0);
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 1);
    EXPECT_EQ(Rows(channels), (QStringList{"R106CT1CN2", "R107CT1CN1"}));
    EXPECT_EQ(Rows(columns), (QStringList{"EVENTID", "THETIMESTAMP", "R106CT1CN2"}));
}

}  // namespace
}  // namespace ovd::test
