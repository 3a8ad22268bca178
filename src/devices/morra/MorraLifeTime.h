#pragma once
// The Morra's lifetime history: when a string reports a new measurement time, that string's
// capacities and state of health, its blocs' and the battery's are read from the unit and stored.
// The measurement times last stored live in the database, so a restart records nothing twice.

#include "db/MorraLifeTimeQI.h"
#include "devices/framework/PollingComms.h"
#include "devices/morra/MorraElement.h"
#include "mib/MibObjectList.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

class TMorraLifeTimeStringElement;

// Reads its values from the unit in one command and stores them.
class TMorraLifeTimeElement : public TMorraElement {
public:
    using TMorraElement::TMorraElement;
    ~TMorraLifeTimeElement() override;

    void PollingDisabled() override { Reading = false; }
    void DestroyMibObjects() override;

    virtual void StoreValues() = 0;
    virtual bool IsInstalled() const = 0;
    // Queued unless not installed, a read is under way or the database is not ready.
    virtual void UploadValues();
    // No read was started, or the last one ended (a read the engine dropped never says so).
    bool IsIdle() const { return !Reading && Handle == 0; }
    // The read list goes when idle; called outside any read's completion.
    void ReleaseIdleValues();

    TCommandHandle Handle = 0;
    bool Reading = false;
    TMibObject* EstimatedCapacity = nullptr;
    TMibObject* PreciseCapacity = nullptr;
    TMibObject* StateOfHealth = nullptr;
    // What the read under way asks for: made for a read (a device holds a dozen of these elements,
    // which read only when a measurement time moves) and let go once it ended
    // (ReleaseIdleValues); a read the engine drops unanswered may still refer to it.
    std::unique_ptr<TMibObjectList> Values;

protected:
    // A read ended, stored or not; still inside its completion.
    virtual void ReadOver() {}
    // None goes into a poll list.
    TMibObject* MakeValue(const QString& name, const QList<int>& indexes = {});
    int IntegerOf(const TMibObject* obj) const;
    // The objects the element made and reads (null before the interface is loaded).
    virtual std::vector<TMibObject**> ValueFields() { return {&EstimatedCapacity, &PreciseCapacity, &StateOfHealth}; }

private:
    void ReadEnded(bool succeeded);

    TLifeToken FLife;
};

class TMorraLifeTimeBatteryElement : public TMorraLifeTimeElement {
public:
    using TMorraLifeTimeElement::TMorraLifeTimeElement;
    ~TMorraLifeTimeBatteryElement() override { TMorraLifeTimeElement::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void StoreValues() override;
    bool IsInstalled() const override { return true; }
};

// A unit has up to a hundred blocs whose values are read only when a measurement time moves: a
// string makes its blocs' readers for a read and lets them go, with their objects, once every one
// of them is over (ReleaseIdleBlocs), so that an idle device holds none of them.
class TMorraLifeTimeBlocElement : public TMorraLifeTimeElement {
public:
    TMorraLifeTimeBlocElement(TMorraParts& morra, int string, int bloc, TMorraLifeTimeStringElement& owner)
        : TMorraLifeTimeElement(morra), String(string), Bloc(bloc), Owner(owner)
    {
    }
    ~TMorraLifeTimeBlocElement() override { TMorraLifeTimeElement::DestroyMibObjects(); }
    void StoreValues() override;
    bool IsInstalled() const override { return BlocInstalled(Bloc); }
    // Its objects made first.
    void UploadValues() override;

    const int String;
    const int Bloc;
    TMorraLifeTimeStringElement& Owner;

protected:
    void ReadOver() override;
};

class TMorraLifeTimeStringElement : public TMorraLifeTimeElement {
public:
    // String is 1-based.
    TMorraLifeTimeStringElement(TMorraParts& morra, int string);
    ~TMorraLifeTimeStringElement() override;
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void StoreValues() override;
    bool IsInstalled() const override { return StringInstalled(String); }
    // Then each installed bloc's, its 25 blocs' readers made first.
    void UploadValues() override;
    // The blocs' readers go once none is reading; called outside any read's completion.
    void ReleaseIdleBlocs();
    // A bloc's read ended: once the last is over its readers go, right after the completion rather
    // than at the next data poll, which moving measurement times would find them held at again.
    void BlocReadOver();
    // The string's values with the unit's measurement times, converted by the clock.
    TMorraLifeTimeValues MeasuredValues(int estimated, int precise, int stateOfHealth) const;

protected:
    std::vector<TMibObject**> ValueFields() override
    {
        return {&EstimatedCapacity, &PreciseCapacity, &StateOfHealth, &StateOfHealthTime, &EstimatedCapacityTime,
                &PreciseCapacityTime};
    }

public:

    const int String;
    TMibObject* StateOfHealthTime = nullptr;
    TMibObject* EstimatedCapacityTime = nullptr;
    TMibObject* PreciseCapacityTime = nullptr;
    std::vector<std::unique_ptr<TMorraLifeTimeBlocElement>> Blocs;
    // Called once the string's row was queued on the writer.
    std::function<void()> OnStored;

private:
    bool FDestroying = false;
    bool FReleaseQueued = false;
    TLifeToken FBlocsLife;
};

class TMorraLifeTimeLogsContainer;

// Watches one string's measurement times and calls the container back when one moved.
class TMorraLifeTimeStringTimeStampManager : public TMorraElement {
public:
    TMorraLifeTimeStringTimeStampManager(TMorraParts& morra, int string, TMorraLifeTimeLogsContainer& callback)
        : TMorraElement(morra), String(string), Callback(callback)
    {
    }
    ~TMorraLifeTimeStringTimeStampManager() override { TMorraLifeTimeStringTimeStampManager::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Available() override { FollowInstalled(); }
    void Config2Changed() override { FollowInstalled(); }
    void RealTime2Available() override { CheckTimes(); }
    void RealTime2Changed() override { CheckTimes(); }
    // Read again at the next comparison.
    void LogDatabaseChanged() override { StampsLoaded = false; }
    // The string's values read for the new marks were queued: the marks follow them.
    void ValuesStored();

    const int String;
    TMibObject* StateOfHealthTime = nullptr;
    TMibObject* EstimatedCapacityTime = nullptr;
    TMibObject* PreciseCapacityTime = nullptr;
    // Stored, and those polled that the read under way is for.
    TMorraLifeTimeStamps Stamps;
    TMorraLifeTimeStamps Pending;
    // The stamps were read from a ready database; until then none is compared.
    bool StampsLoaded = false;
    bool Registered = false;
    TMorraLifeTimeLogsContainer& Callback;

private:
    void LoadStamps();
    void FollowInstalled();
    void CheckTimes();
};

class TMorraLifeTimeLogsContainer : public TMorraElement {
public:
    explicit TMorraLifeTimeLogsContainer(TMorraParts& morra);
    ~TMorraLifeTimeLogsContainer() override;

    void MibSpecAvailable() override;
    void Config2Available() override;
    void Config2Changed() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;
    void LogDatabaseChanged() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    // A manager saw a new measurement on string (1-based).
    void StringTimesChanged(int string);
    bool StringReading(int string) const;

    std::array<std::unique_ptr<TMorraLifeTimeStringTimeStampManager>, kMorraMaxStrings> Managers;
    std::array<std::unique_ptr<TMorraLifeTimeStringElement>, kMorraMaxStrings> Strings;
    std::unique_ptr<TMorraLifeTimeBatteryElement> Battery;

private:
    void ForManagers(void (TMorraLifeTimeStringTimeStampManager::*event)());

    bool FDestroying = false;
};

}  // namespace ovd
