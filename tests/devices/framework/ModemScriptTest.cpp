#include "core/TempConfigDir.h"

#include "comms/ManualTimers.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/ModemScript.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

// Records what the script asks of the modem.
class TRecordingSink : public IModemScriptSink {
public:
    void ScriptComplete() override { Events.append(QStringLiteral("complete")); }
    void ScriptFailed(int code, const QString& text) override
    {
        Events.append(QStringLiteral("failed %1 %2").arg(code).arg(text));
    }
    void SendText(const QString& text) override { Events.append(QStringLiteral("send ") + text); }

    QStringList Events;
};

class ModemScriptTest : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("[Comms]\nModem Script Timeout(msec)=7000\n");
        Script = std::make_unique<TModemScript>(Timers.Factory());
        // Dial, then log on when asked.
        Script->Expects = {QString(), QStringLiteral("OK"), QStringLiteral("Password:")};
        Script->Replies = {QStringLiteral("ATZ"), QString(), QStringLiteral("secret")};
    }

    test::TManualTimers Timers;
    std::unique_ptr<TModemScript> Script;
    TRecordingSink Sink;
};

TEST_F(ModemScriptTest, RunsItsStepsInOrder)
{
    Script->Start(&Sink);
    EXPECT_EQ(Sink.Events, QStringList{"send ATZ"});
    EXPECT_EQ(Timers.At(0).LastInterval, 7000);
    Script->DataReceived(QStringLiteral("ATZ\r\nO"));
    Script->DataReceived(QStringLiteral("K\r\nlogin Pass"));
    EXPECT_EQ(Script->Step(), 2);
    Script->DataReceived(QStringLiteral("word: "));
    EXPECT_EQ(Sink.Events, (QStringList{"send ATZ", "send secret", "complete"}));
    EXPECT_FALSE(Script->Running());
    EXPECT_FALSE(Timers.At(0).IsActive());
}

TEST_F(ModemScriptTest, WholeScriptRunsInsideOneTimeout)
{
    Script->Start(&Sink);
    Script->DataReceived(QStringLiteral("OK"));
    // A matched step does not restart the timer.
    EXPECT_EQ(Timers.At(0).Starts, 1);
    Timers.At(0).Fire();
    EXPECT_EQ(Sink.Events.last(), "failed 109 Modem Script Failed");
    EXPECT_FALSE(Script->Running());
    Script->DataReceived(QStringLiteral("Password:"));
    EXPECT_EQ(Sink.Events.size(), 2);
}

TEST_F(ModemScriptTest, IgnoresTextWhenNotRunning)
{
    Script->DataReceived(QStringLiteral("OK Password:"));
    EXPECT_TRUE(Sink.Events.isEmpty());
    Script->Expects = {QStringLiteral("OK")};
    Script->Replies = {QStringLiteral("GO")};
    Script->Start(&Sink);
    Script->DataReceived(QStringLiteral("OK"));
    // Device data after the last step must not be read as a step.
    Script->DataReceived(QStringLiteral("OK OK"));
    EXPECT_EQ(Sink.Events, (QStringList{"send GO", "complete"}));
    Script->Stop();
    Timers.At(0).Fire();
    EXPECT_EQ(Sink.Events.size(), 2);
}

TEST_F(ModemScriptTest, LongNoiseDoesNotHideTheExpectedText)
{
    Script->Start(&Sink);
    for (int i = 0; i < 100; ++i)
        Script->DataReceived(QString(1000, QLatin1Char('x')));
    Script->DataReceived(QStringLiteral("O"));
    Script->DataReceived(QStringLiteral("K"));
    EXPECT_EQ(Script->Step(), 2);
}

TEST_F(ModemScriptTest, CanRunAgainAfterItEnded)
{
    Script->Start(&Sink);
    Timers.At(0).Fire();
    Sink.Events.clear();
    Script->Start(&Sink);
    Script->DataReceived(QStringLiteral("OK Password:"));
    EXPECT_EQ(Sink.Events, (QStringList{"send ATZ", "send secret", "complete"}));
}

TEST_F(ModemScriptTest, StoredEnciphered)
{
    QByteArray data;
    {
        TWriter w(data);
        Script->WriteToStream(w);
    }
    EXPECT_FALSE(data.contains("Password"));
    EXPECT_FALSE(data.contains("secret"));
    TReader reader(data);
    const auto back = TModemScript::CreateFromStream(reader, Timers.Factory());
    EXPECT_EQ(back->Expects, Script->Expects);
    EXPECT_EQ(back->Replies, Script->Replies);
}

}  // namespace
}  // namespace ovd
