#pragma once
// The expect/send script a modem runs once it has connected. Step i waits for Expects[i] (nothing
// to wait for when empty) and then sends Replies[i] (nothing when empty); the whole script must
// finish within one time-out.

#include "comms/base/CommTimer.h"
#include "comms/devices/ModemScriptSink.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace ovd {

class TReader;
class TWriter;

// The most text kept while waiting for an expected text; older text is dropped first.
constexpr int kModemScriptReceiveLimit = 4096;

class TModemScript : public IModemScript {
public:
    explicit TModemScript(TCommTimerFactory timers = CreateQtCommTimer);
    ~TModemScript() override;
    TModemScript(const TModemScript&) = delete;
    TModemScript& operator=(const TModemScript&) = delete;

    // After the ident "TModemScript", which the reader consumes here.
    static std::shared_ptr<TModemScript> CreateFromStream(TReader& reader,
                                                          TCommTimerFactory timers = CreateQtCommTimer);
    void WriteToStream(TWriter& writer) const;

    void Start(IModemScriptSink* sink) override;
    void DataReceived(const QString& text) override;
    void Stop() override;
    void ReleaseSink() override { FSink = nullptr; }

    bool Running() const { return FRunning; }
    int Step() const { return FStep; }

    // Filled by the script editor; both lists have one entry per step.
    QStringList Expects;
    QStringList Replies;

private:
    // The current step's expected text is in the buffer: consume it and move on.
    bool MatchStep();
    void SendUntilExpect();
    void TimerFired();
    void Finish();
    int StepCount() const { return static_cast<int>(std::min(Expects.size(), Replies.size())); }

    IModemScriptSink* FSink = nullptr;
    QString FReceiveBuffer;
    bool FRunning = false;
    int FStep = 0;
    std::unique_ptr<ICommTimer> FTimer;
};

}  // namespace ovd
