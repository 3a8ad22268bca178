#pragma once
// A release-3 Fyrna polled against the device simulator, whose event and data logs hold numbered
// records, with the real facade over an upgraded copy of the installed database: what the log
// uploaders read from the controller and what they store.

#include "db/facade/EventLogFixture.h"
#include "devices/fyrna/FyrnaWorld.h"

#include "alarms/AlarmList.h"
#include "devices/fyrna/FyrnaLogElements.h"
#include "devices/fyrna/FyrnaLogUploader.h"

#include <optional>
#include <set>

namespace ovd::test {

// Rows whose device cleared its log keep this in place of their number.
inline constexpr int kClearedNumber = -3;

inline QList<int> Range(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers << n;
    return numbers;
}

// Collects the log page's messages and the manual progress they announce.
class TLogPageObserver : public IRpsObserver {
public:
    TLogPageObserver(TFyrna& rps, TFyrnaLogElement& element) : FElement(element) { rps.AddObserver(this); }
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_FYRNA_LOG_UPLOAD_STATE_CHANGED)
            ++StateChanges;
        if (message.Msg == WM_FYRNA_LOG_UPLOAD_KIND)
            Kinds.insert(static_cast<int>(message.LParam_));
        MaxProgress = std::max(MaxProgress, FElement.GetManualProgress());
        if (OnMessage)
            OnMessage(message);
    }
    int StateChanges = 0;
    std::set<int> Kinds;
    int MaxProgress = 0;
    std::function<void(TMessage&)> OnMessage;

private:
    TFyrnaLogElement& FElement;
};

class FyrnaLogUploadersEndToEnd : public FyrnaWorldOn<EventLogTest> {
protected:
    void SetUp() override
    {
        FyrnaWorldOn::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
        CreateDevice(150, 39);
    }
    void TearDown() override
    {
        GetDBQueuer().Enabled = true;
        if (Observer)
            Listed(Id).RemoveObserver(Observer.get());
        FyrnaWorldOn::TearDown();
        FreeGlobalAlarmList();
    }

    void Hold(bool dataLog, int earliest, int latest, qint64 shiftSeconds = 0)
    {
        HoldLogRecords(*Device, dataLog, earliest, latest, shiftSeconds);
    }
    // A registered device with both uploaders idle; its log element. A device that does not
    // register has no uploaders: the case ends there, with the device's trail.
    TFyrnaLogElement& Register(bool dataLog)
    {
        Id = AddFyrna().RpsId;
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Fyrna')").arg(Id)});
        if (!Connect(Listed(Id)))
            throw Exception(QStringLiteral("The simulator cannot listen"));
        Listed(Id).EnableComms();
        if (!WaitForIdle(Id, [](TFyrna& rps) { return rps.Registered; }))
            throw Exception(QStringLiteral("Not registered: ") + QString::fromStdString(Trail(Id)));
        WaitForWriter();
        TFyrnaLogElement& element = Element(dataLog);
        Observer = std::make_unique<TLogPageObserver>(Listed(Id), element);
        return element;
    }
    TFyrnaLogElement& Element(bool dataLog) const
    {
        TFyrna& rps = Listed(Id);
        return dataLog ? static_cast<TFyrnaLogElement&>(*rps.DataLog) : *rps.EventLog;
    }
    static QString Table(bool dataLog) { return dataLog ? QStringLiteral("DataLog") : QStringLiteral("EventLog"); }
    // Rows stored before the upload, as another run of the program left them.
    void Store(bool dataLog, const QList<int>& numbers, std::optional<int> latest)
    {
        QStringList statements;
        for (int n : numbers)
            statements << (dataLog ? QStringLiteral("INSERT INTO DataLog (RpsID, theTimeStamp, DataSourceID, RecordNumber) "
                                                    "VALUES (%1, CURRENT_TIMESTAMP, 2, %2)")
                                   : QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, RecordNumber) "
                                                    "VALUES (%1, CURRENT_TIMESTAMP, 20, %2)"))
                                  .arg(Id)
                                  .arg(n);
        statements << QStringLiteral("UPDATE Rps SET %1 = %2 WHERE RpsID = %3")
                          .arg(dataLog ? QStringLiteral("LatestDatalogNumber") : QStringLiteral("LatestEventlogNumber"))
                          .arg(latest ? QString::number(*latest) : QStringLiteral("NULL"))
                          .arg(Id);
        RunStatements(FPath, statements);
        // Written behind the program's back: its uploaders read the number again.
        Element(dataLog).AutomaticUploader->ForgetStoredNumber();
    }
    // The record numbers of the device's uploaded rows (and of rows whose numbers were cleared).
    QList<int> Numbers(bool dataLog) const
    {
        QList<int> numbers;
        for (const QString& row : Rows(QStringLiteral("SELECT RecordNumber FROM %1 WHERE RpsID = %2 AND (RecordNumber > 0 OR "
                                                      "RecordNumber = %3) ORDER BY RecordNumber")
                                           .arg(Table(dataLog))
                                           .arg(Id)
                                           .arg(kClearedNumber)))
            numbers << row.toInt();
        return numbers;
    }
    int StoredLatest(bool dataLog) const
    {
        return dataLog ? GetDBQueuer().GetLatestDataLogNumber(Id) : GetDBQueuer().GetLatestEventLogNumber(Id);
    }
    // A real-time poll, then until both uploaders rest and the writer has stored everything; each
    // turn waits a few seconds at most.
    // That many data polls in a row, each settled; false at the first that does not settle.
    bool SettlePolls(bool dataLog, int polls)
    {
        for (int poll = 0; poll < polls; ++poll) {
            if (!Settle(dataLog))
                return false;
        }
        return true;
    }
    bool Settle(bool dataLog, int turns = 20)
    {
        auto resting = [&] {
            const TFyrnaLogElement& element = Element(dataLog);
            return !element.AutomaticUploader->IsBusy() && !element.IsManualBusy()
                && GetDBThreadedAccess().IsDrained();
        };
        const qsizetype sessions = Device->Log.count(QStringLiteral("Close"));
        Listed(Id).PollDataNow();
        for (int turn = 0; turn < turns; ++turn) {
            if (WaitForIdle(Id, [&](TFyrna&) { return Device->Log.count(QStringLiteral("Close")) > sessions && resting(); }))
                break;
        }
        WaitForWriter();
        return resting() && WaitForIdle(Id, [](TFyrna&) { return true; });
    }
    // Records per upload command, in order: each command reads its records and then the oldest
    // number; the reads of the oldest number alone come between them.
    QList<int> UploadCommands(bool dataLog) const
    {
        const QString record = QStringLiteral("Read %1").arg(dataLog ? kDatalogId : kEventLogId);
        QList<int> commands;
        int run = 0;
        for (const QString& line : Device->Log) {
            if (line == record) {
                ++run;
            } else if (run > 0 && line.startsWith(QStringLiteral("Read "))) {
                commands << run;
                run = 0;
            }
        }
        if (run > 0)
            commands << run;
        return commands;
    }
    // Sessions that ended between the first and the last record read.
    int SessionsEndedWhileUploading(bool dataLog) const
    {
        const QString record = QStringLiteral("Read %1").arg(dataLog ? kDatalogId : kEventLogId);
        const qsizetype first = Device->Log.indexOf(record);
        const qsizetype last = Device->Log.lastIndexOf(record);
        if (first < 0)
            return 0;
        return static_cast<int>(Device->Log.mid(first, last - first).count(QStringLiteral("Disconnect")));
    }

    // The case's RPS goes from the list, as an operator deletes it, before the next is made.
    void DeleteListed()
    {
        Listed(Id).RemoveObserver(Observer.get());
        Observer.reset();
        Listed(Id).DisableComms();
        GetRpsList().DeleteRps(Id);
    }

    int Id = 0;
    std::unique_ptr<TLogPageObserver> Observer;
};

}  // namespace ovd::test
