/*
 * Supplies the Kemba's names and lookups to the shared log classes, which do the uploading. The
 * event log gives its index objects and turns an entry's type and index or info into an alarm
 * state or an output channel, by asking the device's current elements. The data log lists the
 * table columns to read, and RecordValues then picks its extra value by position, so the two have
 * to change together.
 */
#include "devices/ryndo/kemba/KembaChannels.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

namespace ovd {

namespace {
const QString kKembaAhDischargedColumn = QStringLiteral("rDataLogEntry-Data-Log-Ah-Discharged");
}

TKembaEventlog::TKembaEventlog(TKemba& rps)
    : TRyndoTypedEventlog(rps, QStringLiteral("TKembaEventlog"), sfUpload), Kemba(rps)
{
}

TRyndoLogUpload::TIndexNames TKembaEventlog::IndexNames() const
{
    return {QStringLiteral("rLogIndices-Event-Log-Earliest-Index"), QStringLiteral("rLogIndices-Event-Log-Latest-Index"),
            {}};
}

// A log can exist before the alarm element does, since reading the list file creates logs and
// Initialise makes the element later; the answer is then null.
TRyndoAlarmState* TKembaEventlog::FindAlarmState(int type, int index) const
{
    return Kemba.AlarmElement ? Kemba.AlarmElement->FindStateForEvent(type, index) : nullptr;
}

IChannel* TKembaEventlog::FindOutputChannel(int type, std::uint32_t info) const
{
    // A dynamic_cast of a null pointer gives null, so a missing collection and one of another type
    // both end in nullptr.
    const auto* channels = dynamic_cast<const TKembaChannelCollection*>(Kemba.Channels);
    return channels ? channels->FindOutputChannel(type, static_cast<int>(info)) : nullptr;
}

TKembaDatalog::TKembaDatalog(TKemba& rps) : TRyndoDatalog(rps, QStringLiteral("TKembaDatalog"), sfLocalThenUpload) {}

TRyndoLogUpload::TIndexNames TKembaDatalog::IndexNames() const
{
    return {QStringLiteral("rLogIndices-Data-Log-Earliest-Index"), QStringLiteral("rLogIndices-Data-Log-Latest-Index"),
            {}};
}

QStringList TKembaDatalog::Columns() const
{
    QStringList columns{QStringLiteral("rDataLogEntry-Data-Log-Time"),
                        QStringLiteral("rDataLogEntry-Data-Log-AC-Voltage"),
                        QStringLiteral("rDataLogEntry-Data-Log-Bus-Voltage"),
                        QStringLiteral("rDataLogEntry-Data-Log-Load-Current"),
                        QStringLiteral("rDataLogEntry-Data-Log-Rectifier-Current"),
                        QStringLiteral("rDataLogEntry-Data-Log-Battery-Current"),
                        QStringLiteral("rDataLogEntry-Data-Log-Battery-Temperature")};
    // Goes last, so the seven columns before it keep positions 0 to 6 whether or not the interface
    // has this one.
    if (Rps.MibSpec && Rps.MibSpec->TableColumnExists(kKembaAhDischargedColumn))
        columns << kKembaAhDischargedColumn;
    return columns;
}

TDataLogValues TKembaDatalog::RecordValues(const TRyndoLogEntry& entry) const
{
    TDataLogValues values = RemoteDataLogValues(entry);
    // Position 7 is the optional column that Columns() appends, with the time at 0. Without that
    // cell the value is left as RemoteDataLogValues set it.
    if (const TMibObject* ah = entry.Cell(7))
        values[kAhDischargedValue] = ah->GetRealValue();
    return values;
}

// Unlike Columns(), this list has no time and no rectifier current, so positions in the two lists
// do not correspond.
QStringList TKembaDatalog::LocalValueNames() const
{
    return {QStringLiteral("rSystemAnalogs-AC-Voltage"),
            QStringLiteral("rSystemAnalogs-Bus-Voltage"),
            QStringLiteral("rSystemAnalogs-Load-Current"),
            QStringLiteral("rSystemAnalogs-Battery-Current"),
            QStringLiteral("rSystemAnalogs-Battery-Temperature"),
            {},
            EitherName(QStringLiteral("rDynamics-Ampere-Hours-Discharged"),
                       QStringLiteral("rControlProcesses-Fast-Charge-Ah-Discharged")),
            {}};
}

}  // namespace ovd
