#pragma once
// A device-database transaction over the fake layers, with its outcome events in the same log
// ("Begun", "Ended", "Error 126: text"), the poll timers in the test's hand and a configured poll
// delay of 1234 ms.

#include "comms/FakeAppLayer.h"
#include "comms/ManualTimers.h"
#include "comms/base/Transaction.h"
#include "core/TempConfigDir.h"
#include "mib/MibSpecCatalogue.h"

#include <memory>

namespace ovd::test {

class TransactionFixture : public TempConfigDir {
protected:
    static constexpr int kPollDelayMs = 1234;

    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("[Comms]\nFyrna Database State Poll Delay(msec)=1234\n");
    }

    // Makes the transaction, wires its events into the log and starts the log afresh.
    template <class T>
    T& Make()
    {
        std::unique_ptr<T> transaction;
        if constexpr (std::is_constructible_v<T, TProtocol&, TConnection&, TMibSpecCatalogue&, TCommTimerFactory>)
            transaction = std::make_unique<T>(App, Link, Catalogue, Timers.Factory());
        else if constexpr (std::is_constructible_v<T, TProtocol&, TConnection&, TMibSpecCatalogue&>)
            transaction = std::make_unique<T>(App, Link, Catalogue);
        else
            transaction = std::make_unique<T>(App, Link);
        transaction->OnBegun = [this] { Log << QStringLiteral("Begun"); };
        transaction->OnEnded = [this] { Log << QStringLiteral("Ended"); };
        transaction->OnError = [this](int code, const QString& text) {
            Log << QStringLiteral("Error %1: %2").arg(code).arg(text);
        };
        T& result = *transaction;
        Tx = std::move(transaction);
        Log.clear();
        return result;
    }

    // The log since the last call.
    QStringList Take() { return std::exchange(Log, {}); }

    // The poll timer that runs now; fails the test when none does.
    TManualTimer& PollTimer()
    {
        TManualTimer* timer = Timers.LastActive();
        if (!timer)
            throw std::runtime_error("no poll timer runs");
        return *timer;
    }

    QStringList Log;
    TFakeConnection Link{Log};
    TFakeAppLayer App{Link, Log};
    TMibSpecCatalogue Catalogue{QStringLiteral("/nonexistent/")};
    TManualTimers Timers;
    std::unique_ptr<TTransaction> Tx;
};

}  // namespace ovd::test
