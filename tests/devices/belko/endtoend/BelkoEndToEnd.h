#pragma once
// Belkos of the program's own class in an RPS list, polled end to end against the device
// simulator.

#include "devices/mini/MiniModelEndToEnd.h"

#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoRps.h"
#include "simulator/BelkoDevice.h"

namespace ovd::test {

class BelkoEndToEnd : public MiniModelEndToEnd<TBelko>, public testing::WithParamInterface<int> {
protected:
    BelkoEndToEnd() : MiniModelEndToEnd(BuiltFixturesPath("interfaces/"), false) {}

    void SetUp() override
    {
        MiniModelEndToEnd::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Belko-MIB-4.bin", "Belko-MIB-6.bin"});
        RegisterBelkoModel();
    }

    // The simulated Belko of that interface version, and a listed device polling it.
    TBelko& AddBelko(int version) { return AddModel(TMonitorType::Belko, version, FillBelkoDevice, "Belko"); }
    int CellId(const char* column) const { return Spec->GetColumnSpec(QString::fromLatin1(column)).DataId; }
};

}  // namespace ovd::test
