#pragma once
// The channel changes a Pontal hands back to one of its member devices: configuration objects go
// to the device in one pending-change download, output pairs in a real-time download that starts
// only once the first has ended. Each committed change is logged, a channel's group by its name.
// The pending-change elements of the members that a Pontal may hold share it.

#include "devices/framework/PollingComms.h"
#include "mib/MibObjectList.h"
#include "polling/RpsPendingChangeRTCommand.h"

#include <functional>

namespace ovd {

class IPontal;
class TEditableMibObject;
class TEditableRealTimeObject;
class TRps;

class TChannelDownload {
public:
    struct THooks {
        // Group numbers are logged by name only while this holds; null: always.
        std::function<bool()> LogsGroupsByName;
        std::function<QString(int group)> GroupName;
        // After the committed channel objects were logged: the rules and the device's reaction.
        std::function<void()> ChannelCommitted;
        // Every output of the real-time download was set; called before it ends.
        std::function<void()> RealTimeSucceeded;
        // The pages hear of every download that ends.
        bool NotifyWhenDone = false;
    };

    // timers: the device's timer factory when a real-time download starts.
    TChannelDownload(TRps& rps, std::function<TCommTimerFactory()> timers, THooks hooks);

    void AddPair(TEditableRealTimeObject& pair) { Pairs.append(&pair); }
    void RemovePair(TEditableRealTimeObject& pair);
    // Outputs of a known pair go to the real-time download, everything else to the channel one.
    void Write(const TMibObjectList& changes);
    bool IsWriting() const { return ChannelWriting || RealTimeWriting; }
    bool IsWriteStarted() const { return ChannelStarted || RealTimeStarted; }
    // Withdraws what has not started; outputs waiting for a withdrawn channel download go with it.
    void CancelWrite();
    // Withdraws both downloads and forgets them, waiting outputs included.
    void PollingDisabled();
    // Cancels every change the Pontal holds for the device rpsId.
    static void CancelPontalChanges(IPontal* pontal, int rpsId);

    bool IsChannelWriting() const { return ChannelWriting; }
    bool IsRealTimeWriting() const { return RealTimeWriting; }
    bool IsRealTimeDeferred() const { return RealTimeDeferred; }
    int GetRealTimeWriteCount() const { return static_cast<int>(RealTimeWriteList.size()); }

    TRealTimePairs Pairs;

private:
    void WriteRealTimeChanges();
    void ChannelWriteSucceeded();
    void ChannelWriteFailed(const QString& reason);
    void ChannelWriteDone();
    void RealTimeItemRejected(TEditableRealTimeObject& pair);
    void RealTimeItemSet(TEditableRealTimeObject& pair);
    void RealTimeWriteSucceeded();
    void RealTimeWriteFailed(const QString& reason);
    void RealTimeWriteDone();
    void LogChannelChange(const TEditableMibObject& obj) const;
    bool IsGroupObject(const TEditableMibObject& obj) const;

    TRps& Rps;
    std::function<TCommTimerFactory()> Timers;
    THooks Hooks;
    TRealTimePairs RealTimeWriteList;
    TMibObjectList ChannelWriteList;
    bool ChannelWriting = false;
    bool RealTimeWriting = false;
    bool ChannelStarted = false;
    bool RealTimeStarted = false;
    bool RealTimeDeferred = false;
    TCommandHandle ChannelHandle = 0;
    TCommandHandle RealTimeHandle = 0;
    TLifeToken FLife;
};

}  // namespace ovd
