/*
 * Drives a modem script by hand: the tests feed it received text in pieces, fire its timer
 * themselves and read from a recording sink what it sent and how it ended. A script is a list of
 * expected texts with a reply for each; a match sends the reply and moves on, and the last match
 * completes the script. One timer covers the whole run. The later tests store a script in a stream
 * and read it back, comparing the bytes as well as the steps.
 */
#include "core/TempConfigDir.h"

#include "comms/ManualTimers.h"
#include "core/Codepage.h"
#include "core/Filer.h"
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

    // Holds every call in order, so a test can compare the whole conversation at once.
    QStringList Events;
};

class ModemScriptTest : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        // Written before the script is made, with a value the first test can recognise in the
        // timer's interval.
        WriteConfig("[Comms]\nModem Script Timeout(msec)=7000\n");
        Script = std::make_unique<TModemScript>(Timers.Factory());
        // Dial, then log on when asked.
        Script->Expects = {QString(), QStringLiteral("OK"), QStringLiteral("Password:")};
        // Paired with Expects by index. The empty first expectation matches at once, so "ATZ" goes
        // out on Start; the empty second reply sends nothing when "OK" arrives.
        Script->Replies = {QStringLiteral("ATZ"), QString(), QStringLiteral("secret")};
    }

    // Declared before the script and so destroyed after it: the script's timer comes from this
    // factory.
    test::TManualTimers Timers;
    std::unique_ptr<TModemScript> Script;
    TRecordingSink Sink;
};

TEST_F(ModemScriptTest, RunsItsStepsInOrder)
{
    Script->Start(&Sink);
    EXPECT_EQ(Sink.Events, QStringList{"send ATZ"});
    EXPECT_EQ(Timers.At(0).LastInterval, 7000);
    // "OK" is split over two calls, so the script has to keep unmatched text from one call to the
    // next.
    Script->DataReceived(QStringLiteral("ATZ\r\nO"));
    Script->DataReceived(QStringLiteral("K\r\nlogin Pass"));
    // Steps count from 0: the empty one and "OK" are done, and "Pass" alone does not match
    // "Password:".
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
    // The text the script was waiting for comes too late: the events stay at "send ATZ" and the
    // failure.
    Script->DataReceived(QStringLiteral("Password:"));
    EXPECT_EQ(Sink.Events.size(), 2);
}

TEST_F(ModemScriptTest, IgnoresTextWhenNotRunning)
{
    // Text that arrives before Start is not kept for later, or it would answer steps that have not
    // begun.
    Script->DataReceived(QStringLiteral("OK Password:"));
    EXPECT_TRUE(Sink.Events.isEmpty());
    Script->Expects = {QStringLiteral("OK")};
    Script->Replies = {QStringLiteral("GO")};
    Script->Start(&Sink);
    Script->DataReceived(QStringLiteral("OK"));
    // Device data after the last step must not be read as a step.
    Script->DataReceived(QStringLiteral("OK OK"));
    EXPECT_EQ(Sink.Events, (QStringList{"send GO", "complete"}));
    // Neither Stop nor a late timer may add an event once the script has completed.
    Script->Stop();
    Timers.At(0).Fire();
    EXPECT_EQ(Sink.Events.size(), 2);
}

TEST_F(ModemScriptTest, LongNoiseDoesNotHideTheExpectedText)
{
    // After 100,000 characters of noise the "O" must still be there when the "K" arrives in its
    // own call.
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
    // Both answers come in one call: what follows the matched "OK" has to be searched for the next
    // step at once.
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
    // The readable texts must not appear in the stored bytes, while reading them back gives the
    // same steps.
    EXPECT_FALSE(data.contains("Password"));
    EXPECT_FALSE(data.contains("secret"));
    TReader reader(data);
    const auto back = TModemScript::CreateFromStream(reader, Timers.Factory());
    EXPECT_EQ(back->Expects, Script->Expects);
    EXPECT_EQ(back->Replies, Script->Replies);
}

TEST_F(ModemScriptTest, CipherTextsAreWrittenByTheStreamsRuleForTexts)
{
    QByteArray data;
    {
        TWriter w(data);
        Script->WriteToStream(w);
    }
    // The cipher of each step, whichever way it was stored.
    TReader reader(data);
    reader.ReadIdent();
    // Stops the test here if the count differs, since the loop below relies on three steps of two
    // texts each.
    ASSERT_EQ(reader.ReadInteger(), 3);
    QList<QByteArray> ciphers;
    for (int i = 0; i < 6; ++i)
        ciphers.append(reader.ReadStr8());

    // Characters beyond 7 bits make a UTF-8 text (tag 20), never an 8-bit one (tag 6).
    QByteArray expected;
    QByteArray older;
    {
        TWriter w(expected);
        TWriter o(older);
        w.WriteIdent(QStringLiteral("TModemScript"));
        o.WriteIdent(QStringLiteral("TModemScript"));
        w.WriteInteger(3);
        o.WriteInteger(3);
        // Builds the expected bytes by hand. Characters below 0x80 are copied; one above it goes
        // through the ANSI code page to UTF-8, takes more than one byte and makes the whole text
        // wide.
        for (const QByteArray& cipher : ciphers) {
            QByteArray text;
            bool wide = false;
            for (char c : cipher) {
                const auto b = static_cast<unsigned char>(c);
                wide = wide || b >= 0x80;
                text += b < 0x80 ? QByteArray(1, c) : QString(AnsiToString(QByteArray(1, c))).toUtf8();
            }
            // One byte of length: a wide text of 12 bytes is written as tag 20, then 12, 0, 0, 0,
            // then the text. The three fixed zeros hold only for texts under 256 bytes.
            const auto n = static_cast<char>(text.size());
            if (wide)
                w.Write(QByteArray(1, char(svUTF8String)) + QByteArray(1, n) + QByteArray(3, '\0') + text);
            else
                w.Write(QByteArray(1, char(svString)) + QByteArray(1, n) + text);
            // The same cipher as a plain 8-bit text, for the second stream that is read back
            // below.
            o.WriteStr8(cipher);
        }
    }
    EXPECT_EQ(data, expected);

    // Scripts stored with 8-bit texts still read.
    TReader oldReader(older);
    const auto back = TModemScript::CreateFromStream(oldReader, Timers.Factory());
    EXPECT_EQ(back->Expects, Script->Expects);
    EXPECT_EQ(back->Replies, Script->Replies);
}

}  // namespace
}  // namespace ovd
