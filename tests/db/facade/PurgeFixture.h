#pragma once
// The purge and statistics tests: the upgraded database of the event-log tests with a Morra (107)
// in the RPS list and a Pontal (120) whose value table logs three channels of the devices 105 and
// 106, rows written at chosen times, and items run on the synchronous executor with their errors.

#include "EventLogFixture.h"
#include "db/DataLogStatsQI.h"
#include "db/PontalChannelQI.h"
#include "db/PurgeQI.h"

namespace ovd::test {

// 2026-01-10 12:00, the clock of the items run here.
constexpr TDateTime kNow = 46032.5;
constexpr TDateTime kSecond = 1.0 / 86400;

inline QString Literal(TDateTime value)
{
    return QLatin1Char('\'') + DateTimeToQDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
           + QLatin1Char('\'');
}

inline TPurgeAge AgeAt(TDateTime now, int days, int hours)
{
    TPurgeAge age;
    age.DaysOld = days;
    age.HoursOld = hours;
    age.Clock = [now] { return now; };
    return age;
}

class PurgeTest : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        Exec({QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (107, 'morra')"),
              QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (120, 'pontal')"),
              QStringLiteral("INSERT INTO Pontals (PontalID, ValueTableName) VALUES (120, 'Pontal120')"),
              QStringLiteral("CREATE TABLE Pontal120 (EventID INTEGER NOT NULL, theTIMESTAMP TIMESTAMP NOT NULL, "
                             "R105CT1CN3 FLOAT, R105CT4CN1 INTEGER, R106CT1CN2 FLOAT)"),
              QStringLiteral("CREATE TRIGGER Pontal120_BeforeInsert FOR Pontal120 BEFORE INSERT AS BEGIN "
                             "NEW.EventID = GEN_ID(gPontalEventID, 1); END"),
              Channel(QStringLiteral("R105CT1CN3"), 105, 1, 3),
              Channel(QStringLiteral("R105CT4CN1"), 105, 4, 1),
              Channel(QStringLiteral("R106CT1CN2"), 106, 1, 2)});
        GetRpsList().AddRps(TRps::CreateNew(107, CreateRpsIdentity(TMonitorType::Morra)));
    }

    static QString Channel(const QString& field, int rpsId, int type, int number)
    {
        return QStringLiteral("INSERT INTO PontalChannels (ChannelFieldName, PontalID, RpsID, ChannelNumber, "
                              "ChannelTypeID, ChannelGroupID, AlphaLabel, Units, ThePrecision, ChannelStatusID) "
                              "VALUES ('%1', 120, %2, %3, %4, 1, 'label', 'V', 1, 0)")
            .arg(field)
            .arg(rpsId)
            .arg(number)
            .arg(type);
    }

    // Statements sent as they stand (procedure blocks keep their variables), committed together.
    void Exec(const QStringList& statements) const
    {
        TTestSession session(FPath);
        session.Sql.ParamCheck = false;
        session.Transaction.StartTransaction();
        for (const QString& statement : statements) {
            session.Sql.SetSQL(statement);
            session.Sql.ExecQuery();
            session.Sql.Close();
        }
        session.Transaction.Commit();
    }

    int Count(const QString& select) const
    {
        const QStringList rows = Rows(select);
        return rows.isEmpty() ? -1 : rows.first().toInt();
    }

    void InsertDataLog(int rpsId, TDateTime at) const
    {
        Exec({QStringLiteral("INSERT INTO DataLog (RpsID, theTimeStamp, DataSourceID) VALUES (%1, %2, 1)")
                  .arg(rpsId)
                  .arg(Literal(at))});
    }

    void InsertPontalRow(TDateTime at) const
    {
        Exec({QStringLiteral("INSERT INTO Pontal120 (theTimeStamp, R105CT1CN3, R105CT4CN1, R106CT1CN2) "
                             "VALUES (%1, 1.5, 2, 3.5)")
                  .arg(Literal(at))});
    }

    // A Morra analogue row; discharge 0 is written as NULL.
    void InsertAnalog(int rpsId, int logType, int string, int discharge, TDateTime at) const
    {
        Exec({QStringLiteral("INSERT INTO MorraAnalogValues (RpsID, LogTypeID, theTimeStamp, StringNumber, "
                             "DischargeNumber) VALUES (%1, %2, %3, %4, %5)")
                  .arg(rpsId)
                  .arg(logType)
                  .arg(Literal(at))
                  .arg(string)
                  .arg(discharge ? QString::number(discharge) : QStringLiteral("NULL"))});
    }

    void InsertLifetime(int rpsId, TDateTime at) const
    {
        Exec({QStringLiteral("INSERT INTO MorraLifeTimeValues (RpsID, theTimeStamp, StringNumber) VALUES (%1, %2, 0)")
                  .arg(rpsId)
                  .arg(Literal(at))});
    }

    // Runs the item on the synchronous executor and gives its error text, empty when it succeeded.
    static QString Run(std::unique_ptr<TDBQueueItem> item)
    {
        QString error;
        TDBQueueItem* raw = item.get();
        raw->OnError = [&error, raw] { error = raw->ErrorMessage; };
        GetDBAccess().AddItem(std::move(item));
        return error;
    }
};

}  // namespace ovd::test
