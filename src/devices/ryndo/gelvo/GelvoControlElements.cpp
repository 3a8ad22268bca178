/*
 * Tells the common control process classes which MIB items a Gelvo has for each process, and works
 * out the time texts of those that run for a period. GetItems returns item names, some chosen by
 * two questions to the TGelvo: whether it reports elapsed process times and whether it has the
 * extended control settings. The objects for those names then reach GelvoElapsedText and
 * GelvoNextStartText through UpdateTexts. Both helpers ask the same elapsed-times question as
 * GetItems, so names and calculation must change together. The seconds-on count and the run-up
 * time come from the system element, which may be null.
 */
#include "devices/ryndo/gelvo/GelvoControlElements.h"

#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/ryndo/common/RyndoControlStates.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// A double on purpose: dividing a whole number of seconds by an integer would drop the part of the
// day.
constexpr double kSecondsPerDay = 86400;
// Also stands in for an enable item that has no value yet, so an unread process counts as
// disabled.
constexpr int kDisabled = 21;

// What the process's own (a) and older (b) items are called: the one the version has, else none.
QString Newer(const TGelvo& gelvo, const char* name)
{
    // Newer and Older test the same condition in opposite ways, so for a given device just one of
    // each pair of start and elapsed items gets a name.
    return gelvo.ReportsElapsedProcessTimes() ? QString::fromLatin1(name) : QString();
}

QString Older(const TGelvo& gelvo, const char* name)
{
    return gelvo.ReportsElapsedProcessTimes() ? QString() : QString::fromLatin1(name);
}

QString Extended(const TGelvo& gelvo, const char* name)
{
    // Independent of the elapsed-times question: a device is asked separately whether it has these
    // settings.
    return gelvo.HasExtendedControlSettings() ? QString::fromLatin1(name) : QString();
}

}  // namespace

TRyndoTimeText GelvoElapsedText(const TGelvo& gelvo, const TMibObject* startTime, const TMibObject* elapsedTime)
{
    // With the device's own count, neither the start time nor the system element is needed.
    if (gelvo.ReportsElapsedProcessTimes())
        return HasReading(elapsedTime) ? TRyndoTimeText::Duration(elapsedTime->GetCardinalValue())
                                       : TRyndoTimeText::NotAvailable();
    const TMibObject* secondsOn = gelvo.System ? gelvo.System->SecondsOn : nullptr;
    // A start time of 0 means there is no start to count from. The test also has to stop a null
    // secondsOn, left so when there is no system element, before it is read below.
    if (!HasReading(startTime) || startTime->GetCardinalValue() == 0 || !HasReading(secondsOn))
        return TRyndoTimeText::NotAvailable();
    const std::uint32_t start = startTime->GetCardinalValue();
    const std::uint32_t on = secondsOn->GetCardinalValue();
    // The counts are unsigned, so a start later than the seconds-on count would wrap to a huge
    // duration. Start 1000 and on 4600 give 3600 seconds; start 1000 and on 990 give 0 rather than
    // 4294967286.
    return TRyndoTimeText::Duration(on > start ? on - start : 0);
}

TRyndoTimeText GelvoNextStartText(const TGelvo& gelvo, const TMibObject* enable, const TMibObject* interval,
                                  const TMibObject* nextStart, const TMibObject* countDown)
{
    const TGelvoSystem* system = gelvo.System;
    if (!system)
        return TRyndoTimeText::NotAvailable();
    // Older interfaces give the next start as a seconds-on count, which has to be turned into a
    // date here.
    if (!gelvo.ReportsElapsedProcessTimes()) {
        // The cast gives null for a null or non-editable object, which then counts as disabled.
        // The polled value is used, so the text follows what was read from the device.
        const auto* polled = dynamic_cast<const TEditableMibObject*>(enable);
        const int enableValue = polled && polled->GetValueIsSet() ? polled->GetPolledIntegerValue() : kDisabled;
        // A missing interval counts as 0, and so gives no next start.
        if (enableValue == kDisabled || IntegerValueOr(interval, 0) == 0 || !HasReading(nextStart))
            return TRyndoTimeText::NotAvailable();
        // RunUpTime is in days, so the seconds are divided first: a next start of 129600 adds 1.5
        // days to the power-on time.
        return TRyndoTimeText::LocalDateTime(system->RunUpTime + nextStart->GetCardinalValue() / kSecondsPerDay);
    }
    // Enable and interval are not looked at on this path; the result rests on the count-down and
    // the system's two times.
    return CountDownText(system->RunUpTime, system->SecondsOn, countDown);
}

TGelvoBatteryTest::TGelvoBatteryTest(TGelvo& rps)
    : TRyndoBatteryTest(rps, TRyndoModel::Gelvo, RyndoStates::kBatteryTest), Gelvo(rps)
{
}

// StartTime and NextStartTime are named on older interfaces, ElapsedTime and CountDown on newer
// ones. The fail reset is an "ra-" item, unlike the other toggles, which are "rbt-" items.
TRyndoBatteryTestItems TGelvoBatteryTest::GetItems() const
{
    return {.Enable = QStringLiteral("cbt-Battery-Test"),
            .Duration = QStringLiteral("cbt-Duration"),
            .TerminationVoltage = QStringLiteral("cbt-Termination-Voltage"),
            .Interval = QStringLiteral("cbt-Interval"),
            .State = QStringLiteral("rbt-Battery-Test-State"),
            .StartAllowed = QStringLiteral("rbt-Start-Allowed"),
            .LockoutRemaining = QStringLiteral("rbt-Lockout-Remaining"),
            .OffsetVoltage = QStringLiteral("rbt-Offset-Voltage"),
            .NextStartTime = Older(Gelvo, "rbt-Next-Start-Time"),
            .StartTime = Older(Gelvo, "rbt-Start-Time"),
            .ElapsedTime = Newer(Gelvo, "rbt-Elapsed-Time"),
            .CountDown = Newer(Gelvo, "rbt-Count-Down"),
            .StartToggle = QStringLiteral("rbt-Start"),
            .StopToggle = QStringLiteral("rbt-Stop"),
            .ResetFailToggle = QStringLiteral("ra-Reset-Battery-Test-Fail")};
}

// Both the older and the newer objects are passed on; the helpers pick the set this version fills.
void TGelvoBatteryTest::UpdateTexts()
{
    ElapsedText = GelvoElapsedText(Gelvo, StartTime, ElapsedTime);
    NextStartText = GelvoNextStartText(Gelvo, EnableObject, Interval, NextStartTime, CountDown);
}

TGelvoFastCharge::TGelvoFastCharge(TGelvo& rps)
    : TRyndoFastCharge(rps, TRyndoModel::Gelvo, RyndoStates::kGelvoFastCharge), Gelvo(rps)
{
}

// Names a stop toggle but no start toggle, interval or next-start item, which is why UpdateTexts
// sets an elapsed text alone.
TRyndoFastChargeItems TGelvoFastCharge::GetItems() const
{
    return {.Enable = QStringLiteral("cfc-Fast-Charge"),
            .Voltage = QStringLiteral("cfc-Voltage"),
            .MaxDuration = QStringLiteral("cfc-Max-Duration"),
            .AhThreshold = QStringLiteral("cfc-Amp-Hr-Threshold"),
            .VoltsThreshold = QStringLiteral("cfc-Volts-Threshold"),
            .RechargePercentage = QStringLiteral("cfc-Recharge-Percentage"),
            .State = QStringLiteral("rfc-Fast-Charge-State"),
            .OffsetVoltage = QStringLiteral("rfc-Offset-Voltage"),
            .AhDischarged = QStringLiteral("rfc-AH-Discharged"),
            .StartTime = Older(Gelvo, "rfc-Start-Time"),
            .ElapsedTime = Newer(Gelvo, "rfc-Elapsed-Time"),
            .StopToggle = QStringLiteral("rfc-Stop")};
}

void TGelvoFastCharge::UpdateTexts()
{
    ElapsedText = GelvoElapsedText(Gelvo, StartTime, ElapsedTime);
}

TGelvoEqualise::TGelvoEqualise(TGelvo& rps)
    : TRyndoEqualise(rps, TRyndoModel::Gelvo, RyndoStates::kGelvoEqualise), Gelvo(rps)
{
}

// ExternalInput depends on the extended settings and the four time items on the elapsed-times
// question, so a device may have either without the other.
TRyndoEqualiseItems TGelvoEqualise::GetItems() const
{
    return {.Enable = QStringLiteral("ce-Equalise"),
            .Voltage = QStringLiteral("ce-Voltage"),
            .Duration = QStringLiteral("ce-Duration"),
            .Interval = QStringLiteral("ce-Interval"),
            .ExternalInput = Extended(Gelvo, "ce-External-Input"),
            .State = QStringLiteral("req-Equalise-State"),
            .StartAllowed = QStringLiteral("req-Start-Allowed"),
            .OffsetVoltage = QStringLiteral("req-Offset-Voltage"),
            .NextStartTime = Older(Gelvo, "req-Next-Start-Time"),
            .StartTime = Older(Gelvo, "req-Start-Time"),
            .ElapsedTime = Newer(Gelvo, "req-Elapsed-Time"),
            .CountDown = Newer(Gelvo, "req-Count-Down"),
            .StartToggle = QStringLiteral("req-Start"),
            .StopToggle = QStringLiteral("req-Stop")};
}

void TGelvoEqualise::UpdateTexts()
{
    ElapsedText = GelvoElapsedText(Gelvo, StartTime, ElapsedTime);
    NextStartText = GelvoNextStartText(Gelvo, EnableObject, Interval, NextStartTime, CountDown);
}

// Holds what both disconnects share; the number tells them apart, and each derived class names its
// own items.
TGelvoLVD::TGelvoLVD(TGelvo& rps, int number) : TRyndoLvd(rps, TRyndoModel::Gelvo, RyndoStates::kGelvoLvd, number), Gelvo(rps)
{
}

// The number appears twice in most names, in the prefix and at the end, but not in the timer items
// or "rlvd1-Inhibited". The timer items are named only with the extended settings.
TRyndoLvdItems TGelvoLVD1::GetItems() const
{
    return {.Enable = QStringLiteral("clvd1-Low-Volts-Disconnect-1"),
            .DisconnectVoltage = QStringLiteral("clvd1-Disconnect-Voltage-1"),
            .ReconnectVoltage = QStringLiteral("clvd1-Reconnect-Voltage-1"),
            .RecognitionPeriod = QStringLiteral("clvd1-Recognition-Period-1"),
            .TimerEnable = Extended(Gelvo, "clvd1-Timer-Enable"),
            .TimerDelay = Extended(Gelvo, "clvd1-Disconnect-Delay"),
            .State = QStringLiteral("rlvd1-Low-Volts-Disconnect-1-State"),
            .Inhibited = QStringLiteral("rlvd1-Inhibited")};
}

// Has a slave mode with the extended settings where the first disconnect has a timer; the two are
// not copies of each other.
TRyndoLvdItems TGelvoLVD2::GetItems() const
{
    return {.Enable = QStringLiteral("clvd2-Low-Volts-Disconnect-2"),
            .DisconnectVoltage = QStringLiteral("clvd2-Disconnect-Voltage-2"),
            .ReconnectVoltage = QStringLiteral("clvd2-Reconnect-Voltage-2"),
            .RecognitionPeriod = QStringLiteral("clvd2-Recognition-Period-2"),
            .SlaveModeEnable = Extended(Gelvo, "clvd2-Slave-Mode-Enable"),
            .State = QStringLiteral("rlvd2-Low-Volts-Disconnect-2-State"),
            .Inhibited = QStringLiteral("rlvd2-Inhibited")};
}

// Keeps no TGelvo reference, since its item names are the same for every interface version; the
// same holds for the two classes below.
TGelvoTC::TGelvoTC(TGelvo& rps) : TRyndoTC(rps, TRyndoModel::Gelvo, RyndoStates::kGelvoTC) {}

TRyndoTCItems TGelvoTC::GetItems() const
{
    return {.Enable = QStringLiteral("ctc-Temperature-Compensation"),
            .Slope = QStringLiteral("ctc-Slope"),
            .ReferenceTemperature = QStringLiteral("ctc-Reference-Temperature"),
            .State = QStringLiteral("rtc-Temperature-Compensation-State"),
            .OffsetVoltage = QStringLiteral("rtc-Offset-Voltage")};
}

TGelvoBCL::TGelvoBCL(TGelvo& rps) : TRyndoBCL(rps, TRyndoModel::Gelvo, RyndoStates::kBCL) {}

// Engine run has its own enable, limit and state beside the ordinary current limit, but the offset
// voltage is a single item.
TRyndoBCLItems TGelvoBCL::GetItems() const
{
    return {.Enable = QStringLiteral("cbcl-Battery-Current-Limit"),
            .CurrentLimit = QStringLiteral("cbcl-Current-Limit"),
            .EngineRunEnable = QStringLiteral("cbcl-Engine-Run"),
            .EngineRunLimit = QStringLiteral("cbcl-Engine-Run-Limit"),
            .State = QStringLiteral("rbcl-Battery-Current-Limit-State"),
            .EngineRunState = QStringLiteral("rbcl-Engine-Run-State"),
            .OffsetVoltage = QStringLiteral("rbcl-Offset-Voltage")};
}

TGelvoAVC::TGelvoAVC(TGelvo& rps) : TRyndoAVC(rps, TRyndoModel::Gelvo, RyndoStates::kAVC) {}

// Names no setting besides the enable; the other two items are the state and the offset voltage.
TRyndoAVCItems TGelvoAVC::GetItems() const
{
    return {.Enable = QStringLiteral("cavc-Active-Voltage-Control"),
            .State = QStringLiteral("ravc-Active-Voltage-Control-State"),
            .OffsetVoltage = QStringLiteral("ravc-Offset-Voltage")};
}

}  // namespace ovd
