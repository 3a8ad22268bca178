// TRps: binding a device's objects, and giving up a device whose binding keeps failing.

#include "devices/framework/Rps.h"

#include "core/AppConfig.h"
#include "core/FaultReporter.h"
#include "core/FileSave.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"

#include <QFile>
#include <algorithm>

namespace ovd {
namespace {

// Failed attempts, in a row, before the device gives up its comms.
constexpr int kBindingAttempts = 2;
// Marks the record while an attempt runs.
const QByteArray kRunning = QByteArrayLiteral(" binding");

// Holds the failed attempts while there are any, and marks the attempt that runs: a program that
// hangs binding the device leaves the mark for its restart to find.
QString BindingFileName(int rpsId)
{
    return QStringLiteral("%1Binding%2.txt").arg(GetAppConfig().GetRpsDataDirectory()).arg(rpsId);
}

struct TBindingRecord {
    int Failed = 0;
    // An attempt began and never returned.
    bool Interrupted = false;
};

TBindingRecord ReadBindingRecord(int rpsId)
{
    QFile file(BindingFileName(rpsId));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll().trimmed();
    const bool interrupted = text.endsWith(kRunning.trimmed());
    bool ok = false;
    const int failed = text.left(text.size() - (interrupted ? kRunning.size() : 0)).trimmed().toInt(&ok);
    return {ok ? std::max(failed, 0) : 0, interrupted};
}

void WriteBindingRecord(int rpsId, int failed, bool running)
{
    if (failed == 0 && !running) {
        QFile::remove(BindingFileName(rpsId));
        return;
    }
    try {
        SaveFile(BindingFileName(rpsId), QByteArray::number(failed) + (running ? kRunning : QByteArray()));
    } catch (const Exception&) {
        // The binding itself does not depend on the record; only a hang would go unnoticed.
        ReportCurrentException();
    }
}

}  // namespace

void TRps::BindMibObjects(const std::function<void()>& bind)
{
    const TBindingRecord record = ReadBindingRecord(RpsId);
    // A binding that never returned hung the program (the Guardian restarted it): trying again
    // would hang it again.
    if (record.Interrupted || record.Failed >= kBindingAttempts) {
        BindingGivenUp = true;
        throw EDontLikeThoseMibObjects(TranslateText(
            record.Interrupted ? QStringLiteral("The RPS's objects could not be bound: the program stopped while binding them.")
                               : QStringLiteral("The RPS's objects could not be bound: binding them failed twice in a row.")));
    }
    WriteBindingRecord(RpsId, record.Failed, true);
    try {
        bind();
    } catch (const std::exception& e) {
        ReportCurrentException();
        WriteBindingRecord(RpsId, record.Failed + 1, false);
        BindingGivenUp = record.Failed + 1 >= kBindingAttempts;
        throw EDontLikeThoseMibObjects(
            TranslateFormat(QStringLiteral("The RPS's objects could not be bound: %s"), {ExceptionText(e)}));
    }
    WriteBindingRecord(RpsId, 0, false);
    // The lists stay as bound until the next binding: what they kept for growth is waste.
    MibObjects.Squeeze();
    Elements.squeeze();
    if (PollingManager)
        PollingManager->SqueezeLists();
}

void TRps::GiveUpComms()
{
    BindingGivenUp = false;
    WriteBindingRecord(RpsId, 0, false);
    const QString reason = TranslateText(
        QStringLiteral("Communications disabled: the RPS's objects could not be bound."));
    GetDeviceEventLog().LogCommsDisabledFor(RpsId, reason);
    // Shown from now on, in place of the user's disabling, until the comms are enabled again.
    FDisabledReason = reason;
    DisableComms();
    SetDisabledStatus();
    if (FOwnerList && !IsMapLayoutEditMode())
        FOwnerList->SaveSoon();
}

}  // namespace ovd
