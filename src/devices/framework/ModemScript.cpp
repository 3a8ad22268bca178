#include "devices/framework/ModemScript.h"

#include "comms/base/CommException.h"
#include "core/AppConfig.h"
#include "core/BlowfishECB.h"
#include "core/Codepage.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"

#include <algorithm>

namespace ovd {
namespace {

constexpr int kModemScriptFailed = 109;

// The built-in key and initial block of script files. Scripts written under other values do not
// read back, so these must never change once scripts have been saved.
const QByteArray kModemScriptKey = QByteArrayLiteral("\x4f\x76\x64\x53\x63\x72\x21\x7e");
const QByteArray kModemScriptIV = QByteArrayLiteral("\x93\x1c\x5a\xe7\x08\x6b\xd2\x3f");

TBlowfishECB& ScriptCypher()
{
    static TBlowfishECB cypher;
    static const bool keyed = [] {
        cypher.SetKey(kModemScriptKey);
        cypher.SetIV(kModemScriptIV);
        cypher.SetRandomPadding(true);
        return true;
    }();
    (void)keyed;
    return cypher;
}

void WriteEnciphered(TWriter& writer, const QString& text)
{
    // The cipher bytes are stored as a text of 8-bit characters, by the stream's rule for texts.
    writer.WriteString(AnsiToString(ScriptCypher().Encrypt(StringToAnsi(text) + '\0')));
}

QString ReadEnciphered(TReader& reader)
{
    // Every text written holds at least one whole block; anything else is a damaged file, not a
    // text to cut short.
    const QByteArray cipher = reader.ReadStr8();
    if (cipher.isEmpty() || cipher.size() % 8 != 0)
        throw EReadError(QStringLiteral("Invalid property value"));
    const QByteArray plain = ScriptCypher().Decrypt(cipher);
    return AnsiToString(plain.left(plain.indexOf('\0')));
}

}  // namespace

TModemScript::TModemScript(TCommTimerFactory timers) : FTimer(timers())
{
    FTimer->OnTimer = [this] { TimerFired(); };
}

TModemScript::~TModemScript() = default;

std::shared_ptr<TModemScript> TModemScript::CreateFromStream(TReader& reader, TCommTimerFactory timers)
{
    reader.ReadIdent();
    auto script = std::make_shared<TModemScript>(std::move(timers));
    const int count = reader.ReadInteger();
    for (int i = 0; i < count; ++i) {
        script->Expects.append(ReadEnciphered(reader));
        script->Replies.append(ReadEnciphered(reader));
    }
    return script;
}

void TModemScript::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TModemScript"));
    const int count = StepCount();
    writer.WriteInteger(count);
    for (int i = 0; i < count; ++i) {
        WriteEnciphered(writer, Expects.at(i));
        WriteEnciphered(writer, Replies.at(i));
    }
}

void TModemScript::Start(IModemScriptSink* sink)
{
    FSink = sink;
    FStep = 0;
    FReceiveBuffer.clear();
    FRunning = true;
    FTimer->Start(GetAppConfig().GetModemScriptTimeout());
    SendUntilExpect();
}

void TModemScript::Stop()
{
    FTimer->Stop();
    FRunning = false;
}

void TModemScript::DataReceived(const QString& text)
{
    // Text after the last step, or after a stop, belongs to the device protocol, not the script.
    if (!FRunning || FStep >= StepCount())
        return;
    FReceiveBuffer += text;
    if (FReceiveBuffer.size() > kModemScriptReceiveLimit)
        FReceiveBuffer.remove(0, FReceiveBuffer.size() - kModemScriptReceiveLimit);
    // One piece of text may answer several steps at once.
    while (FRunning && FStep < StepCount() && MatchStep()) {
    }
}

bool TModemScript::MatchStep()
{
    const QString& expect = Expects.at(FStep);
    const qsizetype at = expect.isEmpty() ? -1 : FReceiveBuffer.indexOf(expect);
    if (at < 0)
        return false;
    FReceiveBuffer.remove(0, at + expect.size());
    const QString reply = Replies.at(FStep);
    ++FStep;
    if (!reply.isEmpty() && FSink)
        FSink->SendText(reply);
    SendUntilExpect();
    return true;
}

void TModemScript::SendUntilExpect()
{
    while (FRunning && FStep < StepCount() && Expects.at(FStep).isEmpty()) {
        const QString reply = Replies.at(FStep);
        ++FStep;
        if (FSink)
            FSink->SendText(reply);
    }
    if (FRunning && FStep >= StepCount())
        Finish();
}

void TModemScript::Finish()
{
    Stop();
    if (FSink)
        FSink->ScriptComplete();
}

void TModemScript::TimerFired()
{
    FTimer->Stop();
    if (!FRunning)
        return;
    FRunning = false;
    QString text;
    ECommCodedException::GetErrorText(kModemScriptFailed, QStringLiteral("Unknown Error"), text);
    if (FSink)
        FSink->ScriptFailed(kModemScriptFailed, text);
}

}  // namespace ovd
