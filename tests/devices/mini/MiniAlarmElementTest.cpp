// The Mini alarm element: after each alarm-state poll, whether the session goes on into a full
// data poll, and the communications-lost alarm it owns.

#include "devices/mini/MiniWorld.h"

#include "devices/mini/MiniAlarmElement.h"
#include "devices/mini/MiniDataAgeElement.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The alarm questions are answered from plain flags, so a step sets them directly while the
// decision itself stays the inherited one.
class TAlarmElement : public TMiniAlarmElement {
public:
    using TMiniAlarmElement::TMiniAlarmElement;
    bool HasMonitorAlarms() override { return Monitor; }
    bool HasSystemAlarms() override { return System; }
    bool Monitor = false;
    bool System = false;
};

class MiniAlarmElement : public MiniWorld {
protected:
    void SetUp() override
    {
        MiniWorld::SetUp();
        Enable(QStringLiteral("1234"));
        // Built from *Rps, so it comes after the base set-up and goes first in TearDown.
        Element = std::make_unique<TAlarmElement>(*Rps);
    }
    void TearDown() override
    {
        Element.reset();
        MiniWorld::TearDown();
    }

    std::unique_ptr<TAlarmElement> Element;
};

// One step: the device's state, then an event; what followed it.
struct TStep {
    const char* Event;  // "state", "configuration" (its groups read), "disabled", "destroy"
    int Crc = 0x10;
    bool Monitor = false;
    bool System = false;
    const char* Expected = "";  // "token 1", "force 1", "stamp" or "" for a state
};

struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
};

TEST_F(MiniAlarmElement, DecidesAfterEachAlarmStateWhetherTheSessionPollsData)
{
    // With alarms, an element's first alarm state gives "token 1", a later one "force 1". An alarm
    // state alone doesn't adopt a changed CRC: after 0x10 twice, 0x20 forces a poll each time
    // until the configuration step takes it over, and then 0x20 just stamps.
    const std::vector<TCase> cases = {
        {"first without alarms", {{.Event = "state", .Expected = "stamp"}}},
        {"first with device alarms", {{.Event = "state", .Monitor = true, .Expected = "token 1"}}},
        {"first with system alarms", {{.Event = "state", .System = true, .Expected = "token 1"}}},
        {"later, unchanged CRC",
         {{.Event = "state", .Expected = "stamp"}, {.Event = "state", .Expected = "stamp"}}},
        {"later with alarms",
         {{.Event = "state", .Expected = "stamp"}, {.Event = "state", .System = true, .Expected = "force 1"}}},
        {"changed CRC polls until the configuration is read",
         {{.Event = "state", .Expected = "stamp"},
          {.Event = "state", .Expected = "stamp"},
          {.Event = "state", .Crc = 0x20, .Expected = "force 1"},
          {.Event = "state", .Crc = 0x20, .Expected = "force 1"},
          {.Event = "configuration", .Crc = 0x20},
          {.Event = "state", .Crc = 0x20, .Expected = "stamp"}}},
        // The CRC remembered before stays: the change made while disabled still polls.
        {"first again after disabling",
         {{.Event = "state", .Expected = "stamp"},
          {.Event = "state", .Expected = "stamp"},
          {.Event = "disabled"},
          {.Event = "state", .Crc = 0x20, .Monitor = true, .Expected = "token 1"},
          {.Event = "state", .Crc = 0x20, .Expected = "force 1"}}},
        {"CRC remembered anew after the objects went",
         {{.Event = "state", .Expected = "stamp"},
          {.Event = "state", .Expected = "stamp"},
          {.Event = "destroy"},
          {.Event = "state", .Crc = 0x30, .Expected = "stamp"},
          {.Event = "state", .Crc = 0x31, .Expected = "force 1"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new element per case starts at its first alarm state again, so cases don't depend on
        // their order.
        Element = std::make_unique<TAlarmElement>(*Rps);
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            const TStep& step = c.Steps[i];
            SCOPED_TRACE(i);
            // The CRC object and the data age are reached through the shared Rps and outlive the
            // element, so each step sets them afresh.
            Rps->Manager().ConfigCrcObject->SetIntegerValue(step.Crc);
            Element->Monitor = step.Monitor;
            Element->System = step.System;
            Commands.clear();
            // Zero marks the time as unset; a non-zero value after the event shows that the event
            // stamped it.
            Rps->DataAgeElement->DataAge->AlarmTime = 0;
            const QString event = QString::fromLatin1(step.Event);
            // Any other text, "state" included, is taken as an alarm state.
            if (event == "configuration")
                Element->ConfigCrcReset();
            else if (event == "disabled")
                Element->PollingDisabled();
            else if (event == "destroy")
                Element->DestroyMibObjects();
            else
                Element->AlarmStateAvailable();
            const bool stamped = Rps->DataAgeElement->DataAge->AlarmTime != 0;
            const QString expected = QString::fromLatin1(step.Expected);
            // Checked both ways: a step that expects a command, or nothing, must leave the time at
            // zero.
            EXPECT_EQ(stamped, expected == "stamp");
            // The whole list is compared, so "force 1" demands exactly one command and a stamp
            // demands none.
            EXPECT_EQ(Commands, expected.isEmpty() || expected == "stamp" ? QStringList{} : QStringList{expected});
        }
    }
}

// The alarm's lists are checked end to end (the alarms suite); here only that the element's
// forwarding reaches an alarm of this device.
TEST_F(MiniAlarmElement, ForwardsFailedAndRestoredSessionsToTheCommsLostAlarm)
{
    TFakeAlarms alarms;
    // The number of failures follows the configured threshold; with 3, CommsFailed is called three
    // times.
    for (int i = 0; i < GetAppConfig().GetCommsLostAlarmThreshold(); ++i)
        Element->CommsFailed(QStringLiteral("line dropped"));
    ASSERT_FALSE(alarms.Log.isEmpty());
    EXPECT_EQ(alarms.Log.first(), "create 0");
    // Addresses are compared because the alarm must refer to this very device object.
    EXPECT_EQ(&Element->CommsLostAlarm->Rps, Rps.get());
    Element->CommsRestored();
    // Restoring sets the count back to zero, so the next loss is counted from the start.
    EXPECT_EQ(Element->CommsLostAlarm->FailureCount, 0);
}

}  // namespace
}  // namespace ovd::test
