#pragma once
// A second read of a log's earliest and latest numbers, queued as soon as the first was taken.
// An uploader believes numbers that moved only once a later read bears them out; without this read
// that later read is the next data poll, a whole data interval away (two while nothing is believed
// after polling started), and a device data-polled daily would store nothing of its logs for days.

#include "devices/framework/LogNumberCheck.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "mib/MibObjectList.h"

#include <functional>
#include <memory>

namespace ovd {

class TMibObject;

class TLogNumbersReread {
public:
    using TAdd = std::function<TCommandHandle(std::unique_ptr<TOvdCommand>)>;
    using TCancel = std::function<void(TCommandHandle)>;

    // The reads go to the device's command queue through these.
    TLogNumbersReread(TAdd add, TCancel cancel) : FAdd(std::move(add)), FCancel(std::move(cancel)) {}
    // A read still queued is cancelled.
    ~TLogNumbersReread();
    TLogNumbersReread(const TLogNumbersReread&) = delete;
    TLogNumbersReread& operator=(const TLogNumbersReread&) = delete;

    // Reads the two objects (the device's own, polled with its real-time data) again in a
    // background command of the device; done runs once they were read. A read asked before and
    // still queued is dropped for this one. False when nothing was queued (the device is not polled).
    bool Ask(TMibObject* earliest, TMibObject* latest, std::function<void()> done);
    // Drops a queued read; done does not run.
    void Cancel();

    // After a poll's read was taken into check: numbers that moved (the first since polling started,
    // records made since the last poll, a log cleared) are read again at once, in the poll's
    // session, and each read is taken by takeAgain (with TLogNumberCheck::TakeAgain, so that only
    // the same answer twice in a row is believed). The records they name are stored at this poll,
    // not a data interval later. A log that keeps moving between the reads is left to the next
    // poll's read. then runs once no read is waiting: at once, or after the last read again; not
    // when a read failed (the next poll reads the numbers anyway). check outlives this object.
    void BearOut(TMibObject* earliest, TMibObject* latest, const TLogNumberCheck& check,
                 std::function<void()> takeAgain, std::function<void()> then);

    static constexpr int kMostReadsAgain = 3;

private:
    struct TBearing;
    void BearOut(const std::shared_ptr<TBearing>& bearing);

    const TAdd FAdd;
    const TCancel FCancel;
    TCommandHandle FHandle = 0;
    TMibObjectList FObjects;
    // The callbacks find the object gone, or a later read asked, by its token.
    std::unique_ptr<TLifeToken> FLife;
};

}  // namespace ovd
