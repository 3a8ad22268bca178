#pragma once
// How often a device's alarm state and data are polled: the application defaults or the device's
// own values, with the conversions of the polling page.

#include <QString>

namespace ovd {

class TReader;
class TWriter;

// One week: the longest poll interval, in seconds.
constexpr int kMaxPollIntervalSeconds = 604800;

struct TRpsPollingRatesProperties {
    bool UseDefaults = true;
    bool DataPollingEnabled = true;
    int DataInterval = 600;
    int AlarmInterval = 60;
};

class TRpsPollingRates {
public:
    // Seconds; with UseDefaults the configured [Polling] values.
    int GetAlarmPollInterval() const;
    bool GetDataPollingEnabled() const;
    // 0 whenever data polling is off.
    int GetDataPollInterval() const;

    const TRpsPollingRatesProperties& GetProperties() const { return FProperties; }
    void SetProperties(const TRpsPollingRatesProperties& props) { FProperties = props; }
    // Both intervals within 1 s .. one week; no message.
    static bool ValidateProperties(const TRpsPollingRatesProperties& props);

    void WriteToStream(TWriter& writer) const;
    void ReadFromStream(TReader& reader);

    // Whole minutes as "m", otherwise "m:ss".
    static QString DataIntervalToString(int seconds);
    static QString AlarmIntervalToString(int seconds) { return QString::number(seconds); }
    // "m" or "m:ss"; raises EValidationError descendants with the page's messages.
    static int StringToDataInterval(const QString& text);
    static int StringToAlarmInterval(const QString& text);

private:
    TRpsPollingRatesProperties FProperties;
};

}  // namespace ovd
