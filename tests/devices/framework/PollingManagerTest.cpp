#include "TestModels.h"
#include "mib/MibTestItems.h"

#include "mib/MibSpec.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace ovd::test {
namespace {

const QString kOidPrefix = QStringLiteral("1.3.6.1.4.1.32473.2.");

class PollingManagerTest : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        TMibSpecBuilder(FSpec)
            .Type(Primitive(TSysType::stInteger, 4, true, "Int"))
            .Item("c-Alpha", kOidPrefix + "1.1", "Int", 9)
            .Item("c-Beta", kOidPrefix + "1.2", "Int", 10);
        Alpha = FSpec.CreateMibObject("c-Alpha");
        Beta = FSpec.CreateMibObject("c-Beta");
    }

    static std::vector<int> Counts(const TPollingManager& m)
    {
        return {m.AlarmStateList->Count(), m.Config1List->Count(), m.Config2List->Count(),
                m.RealTime1List->Count(), m.RealTime2List->Count(), m.CommsEnableList->Count(),
                m.InterfaceVersionsList->Count(), m.SerialNumberList->Count()};
    }

    TMibSpec FSpec;
    std::unique_ptr<TMibObject> Alpha;
    std::unique_ptr<TMibObject> Beta;
};

TEST_F(PollingManagerTest, PolledObjectsGoToTheListOfTheirKindWithCountedReferences)
{
    TStubPollingManager m;
    m.RegisterPolledObject(0, Alpha.get());
    m.RegisterPolledObject(1, Alpha.get());
    m.RegisterPolledObject(130, Beta.get());  // the top bit is ignored: kind 2
    m.RegisterPolledObject(3, Beta.get());
    m.RegisterPolledObject(4, Alpha.get());
    m.RegisterPolledObject(5, Alpha.get());  // no such kind
    m.RegisterPolledObject(133, Alpha.get());
    EXPECT_EQ(Counts(m), (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(m.Config2List->GetMibObject(0), Beta.get());
    EXPECT_EQ(m.PollList(0x80 | kPollRealTime1), m.RealTime1List.get());
    EXPECT_EQ(m.PollList(5), nullptr);

    m.RegisterPolledObject(2, Beta.get());
    EXPECT_EQ(m.Config2List->GetContainer(0).RefCount, 2);
    m.UnregisterPolledObject(130, Beta.get());
    EXPECT_EQ(m.Config2List->Count(), 1);
    m.UnregisterPolledObject(2, Beta.get());
    EXPECT_EQ(m.Config2List->Count(), 0);
    m.UnregisterPolledObject(5, Alpha.get());
    EXPECT_EQ(Counts(m), (std::vector<int>{1, 1, 0, 1, 1, 0, 0, 0}));

    // Through the device, as elements register.
    std::unique_ptr<TRps> rps = NewRps(100);
    rps->RegisterPolledObject(0x81, Beta.get());
    rps->UnregisterPolledObject(1, Beta.get());
    rps->RegisterPolledObject(kPollRealTime2, Beta.get());
    EXPECT_EQ(rps->PollingManager->Config1List->Count(), 0);
    EXPECT_EQ(rps->PollingManager->RealTime2List->GetMibObject(0), Beta.get());
}

TEST_F(PollingManagerTest, FreeMibObjectsEmptiesThePollListsAndDropsTheFlagObject)
{
    TStubPollingManager m;
    for (const TMibObjectListRef& list : {m.AlarmStateList, m.Config1List, m.Config2List, m.RealTime1List,
                                          m.RealTime2List, m.CommsEnableList, m.InterfaceVersionsList, m.SerialNumberList})
        list->Add(Alpha.get());
    m.SetAlarmReportFlagObject(FSpec.CreateMibObject("c-Beta"));
    m.FreeMibObjects();
    EXPECT_EQ(Counts(m), (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(m.GetAlarmReportFlagObject(), nullptr);
    // The objects are not the lists' to free.
    EXPECT_EQ(Alpha->GetInstanceName(), kOidPrefix + "1.1.0");
}

TEST_F(PollingManagerTest, TheFlagObjectLeavesTheLockOnlyAsACopy)
{
    TStubPollingManager m;
    EXPECT_EQ(m.GetAlarmReportFlagObject(), nullptr);
    auto flag = FSpec.CreateMibObject("c-Beta");
    flag->SetIntegerValue(7);
    TMibObject* held = flag.get();
    m.SetAlarmReportFlagObject(std::move(flag));

    std::unique_ptr<TMibObject> copy = m.GetAlarmReportFlagObject();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), held);
    EXPECT_EQ(copy->GetInstanceName(), kOidPrefix + "1.2.0");
    EXPECT_EQ(copy->GetIntegerValue(), 7);
    copy->SetIntegerValue(8);
    EXPECT_EQ(m.GetAlarmReportFlagObject()->GetIntegerValue(), 7);

    m.SetAlarmReportFlagObject(nullptr);
    EXPECT_EQ(m.GetAlarmReportFlagObject(), nullptr);
}

TEST_F(PollingManagerTest, CallRpsHandlerReportsAndSwallowsExceptions)
{
    std::unique_ptr<TRps> rps = NewRps(100);
    int calls = 0;
    TPollingManager::CallRpsHandler("ConfigChanged", [&](TRps& r) { calls += r.RpsId; }, *rps);
    EXPECT_EQ(calls, 100);
    EXPECT_TRUE(Messages.Entries.empty());

    TPollingManager::CallRpsHandler(
        "ConfigChanged", [](TRps&) { throw EDontLikeThoseMibObjects("No such rectifier"); }, *rps);
    TPollingManager::CallRpsHandler("PollComplete", [](TRps&) { throw std::out_of_range("index 7"); }, *rps);
    ASSERT_EQ(Messages.Entries.size(), 2u);
    EXPECT_FALSE(Messages.Entries[0].Modal);
    EXPECT_EQ(Messages.Entries[0].Text.toStdString(), "Unhandled exception, ConfigChanged, No such rectifier.");
    EXPECT_EQ(Messages.Entries[1].Text.toStdString(), "Unhandled exception, PollComplete, index 7");
    EXPECT_TRUE(FaultText().contains("No such rectifier"));

    // Not an exception class: passes on.
    EXPECT_THROW(TPollingManager::CallRpsHandler("x", [](TRps&) { throw 5; }, *rps), int);
}

}  // namespace
}  // namespace ovd::test
