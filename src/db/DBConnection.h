#pragma once
// The open database of one executor: its name from the configuration, the program's own user and
// password, and the dialect check. Open never raises for database errors: the outcome is Connected
// and ErrorText.

#include <QString>
#include <QStringList>
#include <memory>

namespace ovd {

class TIBDatabase;

class TDBConnection {
public:
    // Opens at once.
    TDBConnection();
    ~TDBConnection();

    void Open();
    void Close();
    void Reconnect();

    bool Connected() const { return FConnected; }
    // Null while closed.
    TIBDatabase* Database() const { return FDatabase.get(); }
    // Why the last Open failed; empty after one that succeeded.
    const QString& ErrorText() const { return FErrorText; }

    // [DataLog] "DataLog Server" + ":" + the data-log file, or the file alone without a server.
    static QString DatabaseName();
    // The attachment's parameters: the program's own user and password.
    static QStringList Params();

private:
    bool FConnected = false;
    std::unique_ptr<TIBDatabase> FDatabase;
    QString FErrorText;
};

}  // namespace ovd
