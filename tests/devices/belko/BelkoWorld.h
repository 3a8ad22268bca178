#pragma once
// A Belko of the program's own class over the project's Belko interface files (built from their
// sources, installed in the test's data directory), enabled as the device reports it; its commands are kept by the test,
// which ends them, and its control-function events are recorded.

#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoRps.h"
#include "devices/mini/MiniModelWorld.h"

namespace ovd::test {

class TTestBelko : public TTestMiniModel<TBelko> {
public:
    explicit TTestBelko(const TPollingServices& services) : TTestMiniModel(services, 7, TMonitorType::Belko) {}
};

class BelkoWorld : public MiniModelWorld<TTestBelko> {
protected:
    void SetUp() override
    {
        MiniModelWorld::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Belko-MIB-4.bin", "Belko-MIB-6.bin"});
    }

    // A new Belko, enabled at that interface version.
    TTestBelko& Make(int version = 6) { return MakeModel(QStringLiteral("BK-0042"), version, true); }
public:
    // Every slave reported present, as the configuration poll that read it: the controllers make
    // their cells.
    void WithSlavesPresent(TBelko& rps)
    {
        for (int slave = 1; slave <= 3; ++slave)
            Object(QStringLiteral("ci-Slave-%1-Present").arg(slave)).SetIntegerValue(20);
        rps.Monitors->Config1Changed();
    }
};

}  // namespace ovd::test
