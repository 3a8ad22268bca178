#pragma once
// The data-log and Morra log tests over the query tests' database: beside the two Abrin devices
// (which log an aux temperature), a Fyrna (201), a model without the aux temperature (202) and a
// Morra of two strings of twelve blocs (203), each with its Rps row. Data-log rows are written
// through the facade's writers, Morra rows by SQL.

#include "QueryTestBase.h"
#include "core/TemperatureScale.h"
#include "devices/morra/MorraBattery.h"
#include "devices/morra/MorraPageNode.h"
#include "devices/framework/TestNodes.h"

#include <limits>

namespace ovd::test {

class TNoAuxTemperatureRps : public TTestRps {
public:
    bool GetDataLogKindFlag() const override { return false; }
};

class TTestMorraBattery : public TTestRps, public IMorraBattery {
public:
    int GetStringCount() const override { return Strings; }
    int GetBlocsPerString() const override { return Blocs; }
    int Strings = 2;
    int Blocs = 12;
};

// A Morra page: the battery (string 0), a string, or a bloc of a string.
class TTestMorraPage : public TTestNode, public IMorraPageNode {
public:
    TTestMorraPage(const QString& caption, int stringNumber, int blocNumber)
        : TTestNode(caption), StringNumber(stringNumber), BlocNumber(blocNumber)
    {
    }
    int GetStringNumber() const override { return StringNumber; }
    int GetBlocNumber() const override { return BlocNumber; }
    int StringNumber;
    int BlocNumber;
};

constexpr int kFyrnaId = 201;
constexpr int kNoAuxId = 202;
constexpr int kMorraId = 203;

class DataLogTestBase : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        BuildLookupOrders();
        RegisterRpsClass(TMonitorType::Lisko, [] { return std::make_unique<TNoAuxTemperatureRps>(); });
        RegisterRpsClass(TMonitorType::Morra, [] { return std::make_unique<TTestMorraBattery>(); });
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (201, 'fyrna')"),
                               QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (202, 'no-aux')"),
                               QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (203, 'morra')")});
        const std::pair<int, TMonitorType> devices[] = {
            {kFyrnaId, TMonitorType::Fyrna}, {kNoAuxId, TMonitorType::Lisko}, {kMorraId, TMonitorType::Morra}};
        for (const auto& [id, model] : devices) {
            GetRpsList().AddRps(TRps::CreateNew(id, CreateRpsIdentity(model)));
            GetRpsList().FindRps(id)->Name = QString::fromLatin1(id == kFyrnaId ? "fyrna" : id == kNoAuxId ? "no-aux" : "morra");
        }
        GetRpsList().FindRps(105)->Name = QStringLiteral("one-o-five");
        GetRpsList().FindRps(106)->Name = QStringLiteral("one-o-six");
        GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
    }
    void TearDown() override
    {
        GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
        EventLogTest::TearDown();
    }

    // A data-log row: AC, bus, load, battery current, battery temperature, capacity, Ah, aux.
    static void AddLocal(int rpsId, const TDataLogValues& values, double daysAgo = 0.01)
    {
        GetDBQueuer().AddLocalDataLogRecord(rpsId, values, NowDateTime() - daysAgo);
    }
    static void AddRemote(int rpsId, const TDataLogValues& values, int recordNumber, double daysAgo = 0.02)
    {
        GetDBQueuer().AddRemoteDataLogRecord(rpsId, values, false, recordNumber, NowDateTime() - daysAgo);
    }
    // A string analogue row of the Morra: blocs are the first bloc voltages in millivolts ("NULL"
    // for none), the rest NULL.
    void AddAnalogue(int dataId, int stringNumber, int logType, int ampHours, const QStringList& blocs,
                     const QString& average = QStringLiteral("NULL"), const QString& discharge = QStringLiteral("NULL"))
    {
        QString columns;
        QString values;
        for (int i = 0; i < blocs.size(); ++i) {
            columns += QStringLiteral(", BLOCV%1").arg(i + 1);
            values += QStringLiteral(", ") + blocs[i];
        }
        RunStatements(FPath, {QStringLiteral("INSERT INTO MorraAnalogValues (DATAID, RPSID, LOGTYPEID, THETIMESTAMP, "
                                              "RECORDNUMBER, STRINGNUMBER, THECURRENT, STRINGTEMP, AmpHrsD, AMBIENTTEMP, "
                                              "AverageBlocVoltage, DischargeNumber%1) VALUES (%2, 203, %3, "
                                              "CURRENT_TIMESTAMP - 0.01, 7, %4, -12.4, 20.0, %5, 21.5, %6, %7%8)")
                                   .arg(columns)
                                   .arg(dataId)
                                   .arg(logType)
                                   .arg(stringNumber)
                                   .arg(ampHours)
                                   .arg(average, discharge, values)});
    }
    void AddLifeTime(int dataId, int stringNumber, const QString& blocNumber, int estimated, int precise, int health)
    {
        RunStatements(FPath, {QStringLiteral("INSERT INTO MorraLifeTimeValues (DataID, RPSID, theTimeStamp, StringNumber, "
                                              "BlocNumber, EstimatedCapacity, EstCapTimeStamp, PreciseCapacity, "
                                              "PrecCapTimeStamp, SOH, SOHTimeStamp) VALUES (%1, 203, "
                                              "CURRENT_TIMESTAMP - 0.01, %2, %3, %4, CURRENT_TIMESTAMP, %5, "
                                              "CURRENT_TIMESTAMP, %6, CURRENT_TIMESTAMP)")
                                   .arg(dataId)
                                   .arg(stringNumber)
                                   .arg(blocNumber)
                                   .arg(estimated)
                                   .arg(precise)
                                   .arg(health)});
    }

    // Reads the query whole, without a date window.
    void Read(TDataQuery& query)
    {
        query.Restriction->Kind = 0;
        query.Refresh();
        ASSERT_TRUE(WaitFor([&] { return query.PendingCount == 0; }));
        QCoreApplication::sendPostedEvents();
    }
    // The column ids shown, in order.
    static QList<int> Columns(const TDataQuery& query)
    {
        QList<int> ids;
        for (const auto& [caption, id] : query.FillFieldList())
            ids << id;
        return ids;
    }

    TFormWindow Form;
};

}  // namespace ovd::test
