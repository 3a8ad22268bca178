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

// Attempts that did not complete, in a row, before the device gives up its comms.
constexpr int kBindingAttempts = 2;

// Holds the attempts not completed while there are any: a program that hangs binding the device
// leaves it behind for its restart to find.
QString BindingFileName(int rpsId)
{
    return QStringLiteral("%1Binding%2.txt").arg(GetAppConfig().GetRpsDataDirectory()).arg(rpsId);
}

int FailedBindings(int rpsId)
{
    QFile file(BindingFileName(rpsId));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const int count = file.readAll().trimmed().toInt(&ok);
    return ok ? std::max(count, 0) : 0;
}

void SetFailedBindings(int rpsId, int count)
{
    if (count == 0) {
        QFile::remove(BindingFileName(rpsId));
        return;
    }
    try {
        SaveFile(BindingFileName(rpsId), QByteArray::number(count));
    } catch (const Exception&) {
        // The binding itself does not depend on the record; only a hang would go uncounted.
        ReportCurrentException();
    }
}

}  // namespace

void TRps::BindMibObjects(const std::function<void()>& bind)
{
    const int failed = FailedBindings(RpsId);
    if (failed >= kBindingAttempts) {
        BindingGivenUp = true;
        throw EDontLikeThoseMibObjects(TranslateText(
            QStringLiteral("The RPS's objects could not be bound: the program stopped while binding them.")));
    }
    // Counted before the attempt, so that one that never returns is found at the next start.
    SetFailedBindings(RpsId, failed + 1);
    try {
        bind();
    } catch (const std::exception& e) {
        ReportCurrentException();
        BindingGivenUp = failed + 1 >= kBindingAttempts;
        throw EDontLikeThoseMibObjects(
            TranslateFormat(QStringLiteral("The RPS's objects could not be bound: %s"), {ExceptionText(e)}));
    }
    SetFailedBindings(RpsId, 0);
}

void TRps::GiveUpComms()
{
    BindingGivenUp = false;
    SetFailedBindings(RpsId, 0);
    const QString reason = TranslateText(
        QStringLiteral("Communications disabled: the RPS's objects could not be bound twice in a row."));
    GetDeviceEventLog().LogCommsDisabledFor(RpsId, reason);
    // Shown from now on, in place of the user's disabling, until the comms are enabled again.
    FDisabledReason = reason;
    DisableComms();
    SetDisabledStatus();
    if (FOwnerList && !IsMapLayoutEditMode())
        FOwnerList->SaveSoon();
}

}  // namespace ovd
