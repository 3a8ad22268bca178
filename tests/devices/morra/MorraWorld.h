#pragma once
// A Morra of the program's own class over the project's Morra interface file (installed in the
// test's data directory), enabled as the device reports it; its commands are kept by the test and
// its configuration-change events recorded.

#include "devices/mini/MiniModelWorld.h"

#include "devices/morra/MorraRps.h"
#include "devices/morra/MorraStrings.h"

namespace ovd::test {

class TTestMorra : public TTestMiniModel<TMorra> {
public:
    explicit TTestMorra(const TPollingServices& services) : TTestMiniModel(services, 9, TMonitorType::Morra) {}
};

// The configuration changes a device writes, as "<rps> <from> <item> <old>/<new> <record>".
class TConfigChangeRecorder : public TEventRecorder {
public:
    int LogConfigChange(int rpsId, std::uint8_t from, TDateTime time, const QString& item, const QString& oldValue,
                        const QString& newValue, int, TSystemAlarm*, int recordNumber, bool) override
    {
        Events << QStringLiteral("%1 %2 %3 %4/%5 %6").arg(rpsId).arg(from).arg(item, oldValue, newValue).arg(recordNumber);
        Times << time;
        return 1;
    }
};

// Counts the structure messages a device sends.
class TStructureCounter : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override { Count += message.Msg == WM_MORRA_STRUCTURE_CHANGED; }
    int Count = 0;
};

class MorraWorld : public MiniModelWorld<TTestMorra, TConfigChangeRecorder> {
protected:
    void SetUp() override
    {
        MiniModelWorld::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Morra-MIB-5.bin"});
    }

    // A new Morra with the counts of its last RPS list, enabled at interface version 5.
    TTestMorra& Make(int strings = 0, int blocs = 0, bool standalone = false)
    {
        Rps = std::make_unique<TTestMorra>(Services());
        Rps->NumberOfStrings = strings;
        Rps->BlocsPerString = blocs;
        Rps->Standalone = standalone;
        Rps->Initialise();
        Rps->AddObserver(&Structure);
        EnableMini(Rps->Manager(), QStringLiteral("MO-0005"), 5);
        return *Rps;
    }
    // The counts the unit reports at the next configuration read.
    void Report(int strings, int blocs)
    {
        Rps->Strings->NumberOfStringsObject->SetIntegerValue(strings);
        Rps->Strings->BlocsPerStringObject->SetIntegerValue(blocs);
    }
    // A configuration read after registration.
    void ConfigurationPoll()
    {
        TMiniPollingManager& m = Rps->Manager();
        m.AlarmStatePolled();
        m.Config1Polled();
        m.Config2Polled();
        m.RealTime1Polled();
        m.RealTime2Polled();
        m.PollComplete();
    }
    // The device's object of that cell, which some element holds.
    const TMibObject* Cell(const char* name, const QList<int>& indexes)
    {
        TMibObject* obj = Rps->GetTableMibObject(MibObjectClassOf<TMibObject>(), QString::fromLatin1(name), indexes,
                                                 static_cast<int>(indexes.size()));
        const TMibObject* held = obj;
        Rps->ReleaseMibObject(obj);
        return held;
    }
    // The blocs of each string.
    std::vector<int> Layout() const
    {
        std::vector<int> blocs;
        for (const auto& string : Rps->Strings->Strings)
            blocs.push_back(string->GetBlocCount());
        return blocs;
    }

    TStructureCounter Structure;
};

}  // namespace ovd::test
