/*
 * Chooses between the application's polling settings and a device's own, stores the device's own
 * in a stream, and converts them to and from page text. The getters consult UseDefaults on every
 * call, so a changed application setting takes effect without touching the device. Intervals are
 * held in seconds, while data interval text is in minutes with optional seconds.
 */
#include "devices/framework/RpsPollingRates.h"

#include "core/AppConfig.h"
#include "core/Format.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/ValidationError.h"

namespace ovd {
namespace {

constexpr int kSecondsPerMinute = 60;
// The data interval is entered in minutes: at most one week of them.
constexpr int kMaxDataMinutes = kMaxPollIntervalSeconds / kSecondsPerMinute;

}  // namespace

int TRpsPollingRates::GetAlarmPollInterval() const
{
    return FProperties.UseDefaults ? GetAppConfig().GetAlarmPollInterval() : FProperties.AlarmInterval;
}

bool TRpsPollingRates::GetDataPollingEnabled() const
{
    return FProperties.UseDefaults ? GetAppConfig().GetRegularDataPolling() : FProperties.DataPollingEnabled;
}

int TRpsPollingRates::GetDataPollInterval() const
{
    // The switch is itself resolved through UseDefaults, so turning polling off in the application
    // also gives 0 here.
    if (!GetDataPollingEnabled())
        return 0;
    return FProperties.UseDefaults ? GetAppConfig().GetPollInterval() : FProperties.DataInterval;
}

bool TRpsPollingRates::ValidateProperties(const TRpsPollingRatesProperties& props)
{
    // Both intervals are checked even when UseDefaults or disabled data polling leaves them
    // unused.
    const auto inRange = [](int seconds) { return seconds >= 1 && seconds <= kMaxPollIntervalSeconds; };
    return inRange(props.AlarmInterval) && inRange(props.DataInterval);
}

void TRpsPollingRates::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("RpsPollingRates"));
    writer.WriteBoolean(FProperties.UseDefaults);
    writer.WriteBoolean(FProperties.DataPollingEnabled);
    writer.WriteInteger(FProperties.DataInterval);
    writer.WriteInteger(FProperties.AlarmInterval);
}

void TRpsPollingRates::ReadFromStream(TReader& reader)
{
    reader.ReadIdent();
    // Fields are read in the order WriteToStream writes them, into a local, so a read that throws
    // leaves the current properties unchanged.
    TRpsPollingRatesProperties props;
    props.UseDefaults = reader.ReadBoolean();
    props.DataPollingEnabled = reader.ReadBoolean();
    props.DataInterval = reader.ReadInteger();
    props.AlarmInterval = reader.ReadInteger();
    FProperties = props;
}

QString TRpsPollingRates::DataIntervalToString(int seconds)
{
    if (seconds % kSecondsPerMinute == 0)
        return Format(QStringLiteral("%d"), {seconds / kSecondsPerMinute});
    // The seconds are padded to two digits: 605 becomes "10:05", while 600 took the branch above
    // and became "10".
    return Format(QStringLiteral("%d:%.2d"), {seconds / kSecondsPerMinute, seconds % kSecondsPerMinute});
}

int TRpsPollingRates::StringToDataInterval(const QString& text)
{
    // Both parts of a lone colon are empty and would count as 0, so it is caught first to report a
    // format error instead.
    if (text.trimmed() == QLatin1String(":"))
        throw EConvertValidationError(
            TranslateText(QStringLiteral("The data poll interval is not in a valid mins:secs format.")));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return StrToIntInRange(text, TranslateText(QStringLiteral("data poll interval")), 1, kMaxDataMinutes)
               * kSecondsPerMinute;
    const QString minutesText = text.left(colon);
    const QString secondsText = text.mid(colon + 1);
    // An empty part counts as 0: ":30" gives 30 seconds and "5:" gives 300.
    const int minutes = minutesText.isEmpty() ? 0
        : StrToIntInRange(minutesText, TranslateText(QStringLiteral("minutes in the data poll interval")), 0,
                          kMaxDataMinutes);
    const int seconds = secondsText.isEmpty() ? 0
        : StrToIntInRange(secondsText, TranslateText(QStringLiteral("seconds in the data poll interval")), 0,
                          kSecondsPerMinute);
    if (minutes == 0 && seconds == 0)
        throw EConvertValidationError(
            TranslateText(QStringLiteral("The data poll interval cannot be 0 minutes and 0 seconds.")));
    // The minutes may reach 10080, exactly one week, so any seconds on top would pass the limit.
    if (minutes == kMaxDataMinutes && seconds > 0)
        throw EConvertValidationError(
            TranslateFormat(QStringLiteral("The data poll interval cannot greater than %d."), {kMaxDataMinutes}));
    return minutes * kSecondsPerMinute + seconds;
}

int TRpsPollingRates::StringToAlarmInterval(const QString& text)
{
    return StrToIntInRange(text, TranslateText(QStringLiteral("alarm poll interval")), 1, kMaxPollIntervalSeconds);
}

}  // namespace ovd
