#pragma once
// What the modem device needs of an RPS's modem script, and what the script calls back. The script
// itself belongs to the comms settings.

#include <QString>

namespace ovd {

class IModemScriptSink {
public:
    virtual void ScriptComplete() = 0;
    virtual void ScriptFailed(int code, const QString& text) = 0;
    virtual void SendText(const QString& text) = 0;

protected:
    ~IModemScriptSink() = default;
};

class IModemScript {
public:
    virtual ~IModemScript() = default;
    virtual void Start(IModemScriptSink* sink) = 0;
    virtual void DataReceived(const QString& text) = 0;
    virtual void Stop() = 0;
    virtual void ReleaseSink() = 0;
};

}  // namespace ovd
