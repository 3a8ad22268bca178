#pragma once
// The node tree over a fresh installation (no RPS list, no layout) with the facade registered for
// the Rps table, on an upgraded copy of the installed database.

#include "db/facade/RpsTableFixture.h"

#include "app/model/NodeTreeFixture.h"
#include "app/eventlog/FacadeRpsTableUpdates.h"

namespace ovd::test {

class NodeTreeRpsTableTest : public RpsTableTest {
protected:
    void SetUp() override
    {
        RpsTableTest::SetUp();
        FPrevious = SetRpsTableUpdates(&FacadeRpsTableUpdates());
        ResetNodeClassTable();
        RegisterTestDeviceNodes();
        GetGroupNameList().Clear();
        QDir().mkpath(GetAppConfig().GetMapPath());
        ResetRpsList();
    }
    void TearDown() override
    {
        ReleaseNodeList();
        ResetNodeClassTable();
        UnregisterTestNodeClasses();
        SetRpsTableUpdates(FPrevious);
        RpsTableTest::TearDown();
    }

private:
    IRpsTableUpdates* FPrevious = nullptr;
};

}  // namespace ovd::test
