#pragma once
// For the tests of editable objects: small interface files with rules, polled values delivered as
// polling delivers them, and a device standing in for the RPS.

#include "core/ByteString.h"
#include "mib/EditableMibObject.h"
#include "mib/MibSpec.h"
#include "mib/PendingChangeOwners.h"
#include "mib/readers/XmlMibSpecReader.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <memory>

namespace ovd::test {

inline std::unique_ptr<TMibSpec> LoadInterfaceFixture(const char* fileName)
{
    auto spec = std::make_unique<TMibSpec>();
    TXmlMibSpecReader::Read(*spec, FixturesPath("interfaces/") + QString::fromLatin1(fileName));
    return spec;
}

// Hesta: an enable rule and an all-zero rule over Float-Voltage and UI-Access-PIN.
inline std::unique_ptr<TMibSpec> LoadHestaSpec()
{
    return LoadInterfaceFixture("Hesta-MIB-21-test.xml");
}

// Kemba: an enable rule (LVD-Voltage, LVD-Enable), an all-zero rule (LVD-Voltage, Alarm-Delay) and
// the comparisons Float-Voltage < Boost-Voltage and Float-Voltage < Site-Address, over
// configuration items of 2 decimals; and the three-row table Shunt.
inline std::unique_ptr<TMibSpec> LoadKembaSpec()
{
    return LoadInterfaceFixture("Kemba-MIB-21-test.xml");
}

// The wire form of an integer item's value, read in as a poll reply would be.
inline void Poll(TMibObject& object, std::int32_t value)
{
    TByteString bytes;
    bytes.SetIntegerValue(value, object.GetSpec()->MibType->MaxSize);
    object.ReadFromByteString(bytes);
}

// The RPS's part for an editable object: its list, repaints and the sending flag.
class TTestOwner : public IEditableObjectOwner {
public:
    explicit TTestOwner(TRpsPendingChangeList* list = nullptr) : FList(list) {}
    TRpsPendingChangeList* GetPendingChangeList() override { return FList; }
    void NotifyValuesChanged() override { ++Repaints; }
    bool IsSendingPendingChanges() const override { return Sending; }

    int Repaints = 0;
    bool Sending = false;

private:
    TRpsPendingChangeList* FList;
};

}  // namespace ovd::test
