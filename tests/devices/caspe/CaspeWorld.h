#pragma once
// A Caspe of the program's own class over the project's Caspe interface file (installed in the
// test's data directory), enabled as the device reports it; its control-function events are
// recorded.

#include "devices/mini/MiniModelWorld.h"

#include "devices/caspe/CaspeRps.h"

namespace ovd::test {

class TTestCaspe : public TTestMiniModel<TCaspe> {
public:
    explicit TTestCaspe(const TPollingServices& services) : TTestMiniModel(services, 9, TMonitorType::Caspe) {}
};

class CaspeWorld : public MiniModelWorld<TTestCaspe> {
protected:
    CaspeWorld() : MiniModelWorld(false) {}

    void SetUp() override
    {
        MiniModelWorld::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Caspe-MIB-6.bin"});
    }

    // A new Caspe, enabled at interface version 6.
    TTestCaspe& Make() { return MakeModel(QStringLiteral("CS-0007"), 6, false); }
};

}  // namespace ovd::test
