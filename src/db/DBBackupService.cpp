// The backup through Firebird's services manager. The embedded engine crashes when it is ended
// within about a second of a service run, so a run waits until the service reports it has stopped
// and the engine is kept up a second past the last run (WaitForServicesToSettle).

#include "db/DBUpgrade.h"
#include "db/FbClient.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace ovd {

namespace {

std::mutex serviceLock;
std::chrono::steady_clock::time_point lastServiceEnd{};

constexpr const char* kServiceUser = "KavrinV2";
constexpr const char* kServicePassword = "58203174";

int InfoInteger(const unsigned char* p, int length)
{
    return fb::Util() ? static_cast<int>(isc_portable_integer(p, static_cast<short>(length))) : 0;
}

}  // namespace

void WaitForServicesToSettle()
{
    std::lock_guard guard(serviceLock);
    const auto settled = lastServiceEnd + std::chrono::seconds(1);
    const auto now = std::chrono::steady_clock::now();
    if (lastServiceEnd.time_since_epoch().count() != 0 && now < settled)
        std::this_thread::sleep_for(settled - now);
}

QStringList RunBackupService(const QString& databaseName, const QString& backupFile)
{
    // "host:path" asks that host's services manager; the paths are then the server's own.
    QString service = QStringLiteral("service_mgr");
    QString database = databaseName;
    const int colon = databaseName.indexOf(QLatin1Char(':'));
    if (colon > 1) {
        service = databaseName.left(colon) + QStringLiteral(":service_mgr");
        database = databaseName.mid(colon + 1);
    }
    std::lock_guard guard(serviceLock);
    QStringList lines;
    struct TEnd {
        ~TEnd() { lastServiceEnd = std::chrono::steady_clock::now(); }
    } end;
    fb::Call([&](Firebird::ThrowStatusWrapper* status) {
        Firebird::IUtil* util = fb::Util();
        std::unique_ptr<Firebird::IXpbBuilder, void (*)(Firebird::IXpbBuilder*)> attach(
            util->getXpbBuilder(status, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0),
            [](Firebird::IXpbBuilder* b) { b->dispose(); });
        attach->insertString(status, isc_spb_user_name, kServiceUser);
        attach->insertString(status, isc_spb_password, kServicePassword);
        Firebird::IProvider* provider = fb::Master()->getDispatcher();
        std::unique_ptr<Firebird::IService, fb::Releaser<Firebird::IService>> svc(
            provider->attachServiceManager(status, service.toLocal8Bit().constData(), attach->getBufferLength(status),
                                           attach->getBuffer(status)));
        provider->release();

        std::unique_ptr<Firebird::IXpbBuilder, void (*)(Firebird::IXpbBuilder*)> start(
            util->getXpbBuilder(status, Firebird::IXpbBuilder::SPB_START, nullptr, 0),
            [](Firebird::IXpbBuilder* b) { b->dispose(); });
        start->insertTag(status, isc_action_svc_backup);
        start->insertString(status, isc_spb_dbname, database.toLocal8Bit().constData());
        start->insertString(status, isc_spb_bkp_file, backupFile.toLocal8Bit().constData());
        start->insertTag(status, isc_spb_verbose);
        svc->start(status, start->getBufferLength(status), start->getBuffer(status));

        // The output is taken in blocks, not a line at a time: every query hands over to the service's
        // thread and back, and a verbose backup writes thousands of lines; on a busy machine each
        // hand-over waits its turn for a processor.
        unsigned char buffer[16384];
        const unsigned char outputRequest[] = {isc_info_svc_to_eof};
        QByteArray output;
        for (;;) {
            svc->query(status, 0, nullptr, sizeof(outputRequest), outputRequest, sizeof(buffer), buffer);
            if (buffer[0] != isc_info_svc_to_eof)
                break;
            const int length = std::min(InfoInteger(buffer + 1, 2), static_cast<int>(sizeof(buffer)) - 4);
            output.append(reinterpret_cast<const char*>(buffer + 3), length);
            const unsigned char next = buffer[3 + length];
            if (length == 0 && next != isc_info_truncated && next != isc_info_data_not_ready)
                break;
        }
        for (const QByteArray& line : output.split('\n')) {
            if (!line.isEmpty())
                lines << QString::fromLocal8Bit(line);
        }
        const unsigned char runningRequest[] = {isc_info_svc_running};
        for (int tries = 0; tries < 600; ++tries) {
            svc->query(status, 0, nullptr, sizeof(runningRequest), runningRequest, sizeof(buffer), buffer);
            if (buffer[0] != isc_info_svc_running || InfoInteger(buffer + 1, 4) == 0)
                break;
            QThread::msleep(50);
        }
        svc->detach(status);
        svc.release();
    });
    return lines;
}

}  // namespace ovd
