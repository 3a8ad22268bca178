/*
 * Ties the shared event and data log code to a Hesta. Both logs ask the device whether its
 * interface has logs and name the items that hold their earliest and latest index. The event log
 * turns event types into alarm states and output channels by asking the alarm element and the
 * channel collection. The data log lists its columns, converts uploaded records and names the live
 * values for local logging.
 */
#include "devices/ryndo/hesta/HestaChannels.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "mib/MibObject.h"

namespace ovd {

THestaEventlog::THestaEventlog(THesta& rps)
    : TRyndoTypedEventlog(rps, QStringLiteral("THestaEventlog"), sfUpload), Hesta(rps)
{
}

bool THestaEventlog::LogSupported() const
{
    return Hesta.SupportsLogs();
}

TRyndoLogUpload::TIndexNames THestaEventlog::IndexNames() const
{
    // The third name stays empty: only the earliest and latest index are named, here and in the
    // data log.
    return {QStringLiteral("rLogIndices-Event-Log-Earliest-Index"), QStringLiteral("rLogIndices-Event-Log-Latest-Index"),
            {}};
}

TRyndoAlarmState* THestaEventlog::FindAlarmState(int type, int index) const
{
    // A log read from the list file can exist before Initialise has made the alarm element, and
    // ForgetElements clears the pointer again, so null is a normal case.
    return Hesta.AlarmElement ? Hesta.AlarmElement->FindStateForEvent(type, index) : nullptr;
}

IChannel* THestaEventlog::FindOutputChannel(int type, std::uint32_t info) const
{
    // The cast yields null both for a missing collection and for one of another class, and either
    // way no channel is found.
    const auto* channels = dynamic_cast<const THestaChannelCollection*>(Hesta.Channels);
    return channels ? channels->FindOutputChannel(type, static_cast<int>(info)) : nullptr;
}

THestaDatalog::THestaDatalog(THesta& rps)
    : TRyndoDatalog(rps, QStringLiteral("THestaDatalog"), sfLocalThenUpload), Hesta(rps)
{
}

bool THestaDatalog::LogSupported() const
{
    return Hesta.SupportsLogs();
}

TRyndoLogUpload::TIndexNames THestaDatalog::IndexNames() const
{
    return {QStringLiteral("rLogIndices-Data-Log-Earliest-Index"), QStringLiteral("rLogIndices-Data-Log-Latest-Index"),
            {}};
}

QStringList THestaDatalog::Columns() const
{
    // The order is a contract with RecordValues, which addresses cells by position: the auxiliary
    // temperature is the eighth column and so cell 7. Inserting a column before it means changing
    // that index.
    return {QStringLiteral("rDataLogEntry-Data-Log-Time"),
            QStringLiteral("rDataLogEntry-Data-Log-AC-Voltage"),
            QStringLiteral("rDataLogEntry-Data-Log-Bus-Voltage"),
            QStringLiteral("rDataLogEntry-Data-Log-Load-Current"),
            QStringLiteral("rDataLogEntry-Data-Log-Rectifier-Current"),
            QStringLiteral("rDataLogEntry-Data-Log-Battery-Current"),
            QStringLiteral("rDataLogEntry-Data-Log-Battery-Temperature"),
            QStringLiteral("rDataLogEntry-Data-Log-Auxiliary-Temperature")};
}

TDataLogValues THestaDatalog::RecordValues(const TRyndoLogEntry& entry) const
{
    // The shared conversion comes first, and the auxiliary temperature is then set on its result.
    TDataLogValues values = RemoteDataLogValues(entry);
    values[kAuxTemperatureValue] = entry.Cell(7)->GetRealValue();
    return values;
}

QStringList THestaDatalog::LocalValueNames() const
{
    // These positions differ from those in Columns: there is no rectifier current, the sixth place
    // is left empty and the seventh holds the discharged ampere-hours. The empty entry must stay,
    // or the later names would move up a place. The ampere-hours have two possible names, the same
    // pair that THestaBatteries passes to its base.
    return {QStringLiteral("rDynamics-AC-Voltage"),
            QStringLiteral("rDynamics-Bus-Voltage"),
            QStringLiteral("rDynamics-Load-Current"),
            QStringLiteral("rDynamics-Battery-Current"),
            QStringLiteral("rDynamics-Battery-Temperature"),
            {},
            EitherName(QStringLiteral("rDynamics-Ampere-Hours-Discharged"),
                       QStringLiteral("rDynamics-Fast-Charge-Ah-Discharged")),
            QStringLiteral("rDynamics-Auxiliary-Temperature")};
}

}  // namespace ovd
