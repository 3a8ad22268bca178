#pragma once
// The Morra's lifetime history: rows of estimated capacity, precise capacity and state of health for
// the battery, a string or a bloc, and per string the measurement times last stored, so that a
// measurement is recorded once however often the program restarts.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"

namespace ovd {

// The three values of one measurement with the unit's times of them.
struct TMorraLifeTimeValues {
    int EstimatedCapacity = 0;
    int PreciseCapacity = 0;
    int SOH = 0;
    TDateTime EstCapTimeStamp = 0;
    TDateTime PrecCapTimeStamp = 0;
    TDateTime SOHTimeStamp = 0;
};

// A string's latest stored measurement times, as the unit gives them; -1 for none.
struct TMorraLifeTimeStamps {
    int EstimatedCap = -1;
    int PreciseCap = -1;
    int SOH = -1;

    bool operator==(const TMorraLifeTimeStamps&) const = default;
};

// Stored with string number 0.
class TMorraBatterylifeTimeQI : public TDBQIWriter {
public:
    TMorraBatterylifeTimeQI(int rpsId, int estimatedCapacity, int preciseCapacity, int soh, TDateTime timeStamp)
        : RpsId(rpsId),
          EstimatedCapacity(estimatedCapacity),
          PreciseCapacity(preciseCapacity),
          SOH(soh),
          TimeStamp(timeStamp)
    {
    }

    const int RpsId;
    const int EstimatedCapacity;
    const int PreciseCapacity;
    const int SOH;
    const TDateTime TimeStamp;

protected:
    void DoQuery(TIBSQL& sql) override;
};

class TMorraStringlifeTimeQI : public TDBQIWriter {
public:
    TMorraStringlifeTimeQI(int rpsId, int stringNumber, TDateTime timeStamp, const TMorraLifeTimeValues& values)
        : RpsId(rpsId), StringNumber(stringNumber), TimeStamp(timeStamp), Values(values)
    {
    }

    const int RpsId;
    const int StringNumber;
    const TDateTime TimeStamp;
    const TMorraLifeTimeValues Values;

protected:
    void DoQuery(TIBSQL& sql) override;
    void BindValues(TIBSQL& sql) const;
};

class TMorraBLoclifeTimeQI : public TMorraStringlifeTimeQI {
public:
    TMorraBLoclifeTimeQI(int rpsId, int stringNumber, TDateTime timeStamp, int blocNumber,
                         const TMorraLifeTimeValues& values)
        : TMorraStringlifeTimeQI(rpsId, stringNumber, timeStamp, values), BlocNumber(blocNumber)
    {
    }

    const int BlocNumber;

protected:
    void DoQuery(TIBSQL& sql) override;
};

class TMorraLifeTimeStampsWriter : public TDBQIWriter {
public:
    TMorraLifeTimeStampsWriter(int rpsId, int stringNumber, const TMorraLifeTimeStamps& stamps)
        : RpsId(rpsId), StringNumber(stringNumber), Stamps(stamps)
    {
    }

    const int RpsId;
    const int StringNumber;
    const TMorraLifeTimeStamps Stamps;

protected:
    void DoQuery(TIBSQL& sql) override;
};

class TMorraLifeTimeStampsReader : public TDBQIReader {
public:
    TMorraLifeTimeStampsReader(int rpsId, int stringNumber) : RpsId(rpsId), StringNumber(stringNumber) {}

    const int RpsId;
    const int StringNumber;
    // -1 each when the string has no row; a NULL reads as -1.
    TMorraLifeTimeStamps Stamps;

protected:
    void DoQuery(TIBSQL& sql) override;
};

}  // namespace ovd
