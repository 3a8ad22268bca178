// Feeds arbitrary text from the far end to a running modem script, in pieces cut where the input's
// first byte says. Checked: the script sends its replies in its own order and never beyond its
// steps, completes at most once and only after its last step, and stops once complete.

#include "FuzzSupport.h"
#include "comms/ManualTimers.h"

#include "core/Codepage.h"
#include "devices/framework/ModemScript.h"

#include <cstddef>
#include <cstdint>

using namespace ovd;

namespace {

class TSink : public IModemScriptSink {
public:
    void ScriptComplete() override { ++Completed; }
    void ScriptFailed(int, const QString&) override { ++Failed; }
    void SendText(const QString& text) override { Sent << text; }
    QStringList Sent;
    int Completed = 0;
    int Failed = 0;
};

const QStringList kExpects{QString(), QStringLiteral("OK"), QStringLiteral("CONNECT"), QStringLiteral("login:"),
                           QStringLiteral("Password:")};
const QStringList kReplies{QStringLiteral("ATZ"), QStringLiteral("ATDT123"), QString(), QStringLiteral("operator"),
                           QStringLiteral("secret")};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool configured = [] {
        fuzz::UseScratchConfig();
        fuzz::WriteSeed(QStringLiteral("whole-dialogue"), "OK\r\nCONNECT 9600\r\nlogin: Password:");
        return true;
    }();
    (void)configured;
    const QString text = AnsiToString(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    test::TManualTimers timers;
    TModemScript script(timers.Factory());
    script.Expects = kExpects;
    script.Replies = kReplies;
    TSink sink;
    script.Start(&sink);
    const qsizetype cut = text.isEmpty() ? 0 : text[0].unicode() % (text.size() + 1);
    script.DataReceived(text.left(cut));
    script.DataReceived(text.mid(cut));

    QStringList expected;
    for (int i = 0; i < script.Step(); ++i)
        if (!kReplies[i].isEmpty())
            expected << kReplies[i];
    fuzz::Check(script.Step() <= kExpects.size(), "the script went beyond its steps");
    fuzz::Check(sink.Sent == expected, "the replies are not the steps' own, in order", sink.Sent.join(QLatin1Char('|')));
    fuzz::Check(sink.Completed == (script.Step() == kExpects.size() ? 1 : 0), "completed other than once at its end");
    fuzz::Check(sink.Completed == 0 || !script.Running(), "still running once complete");
    fuzz::Check(sink.Failed == 0, "failed without its time-out");
    script.Stop();
    return 0;
}
