#pragma once
// What a device says of its log's earliest and latest record numbers, believed only once the next
// read bears it out. A faulty controller now and then answers a number that is not its own (a
// latest far ahead, or behind what was stored); an uploader that took it would read records the
// device does not hold, store them as rows, or move its mark where the device's records never
// reach. Every uploader of a device's log reads its numbers through one of these.
//
// A read that agrees with what is believed is taken at once. Any other read waits for the next:
//   moved forward (or nothing believed yet)  confirmed when the next read is not behind it;
//   went back (a log cleared, restarted or a unit replaced)  confirmed when the next read is not
//   behind it and still behind what was believed;
//   read again at once (TakeAgain)  confirmed only when that read answers the same.
// A read that is not confirmed was a fault of the device's; a read whose log would hold more
// records than the log can is one at once. On a ring, numbers exactly half a ring from what is
// believed (or from the read before) are never confirmed: nothing tells which way they moved.

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace ovd {

class TLogNumberCheck {
public:
    struct TNumbers {
        std::int64_t Earliest = 0;
        std::int64_t Latest = 0;
        bool operator==(const TNumbers&) const = default;
    };

    // ring: 0 for numbers that only count up, else how many numbers there are before they start at
    // 0 again; capacity: the most records the log holds, 0 for no limit.
    TLogNumberCheck(std::int64_t ring, std::int64_t capacity) : FRing(ring), FCapacity(capacity) {}

    // One read of the device's numbers.
    void Take(TNumbers read);
    // A read made at once to bear out the one that waits, within seconds and in the same session:
    // only the same numbers bear it out. Two false answers in a row rarely agree, where the second
    // is often ahead of the first; numbers that moved on meanwhile wait in their turn.
    void TakeAgain(TNumbers read);
    // Nothing believed, nothing waiting (the device's objects were released).
    void Reset();

    bool Known() const { return FBelieved.has_value(); }
    // A read waits for the next to bear it out.
    bool Awaits() const { return FPending.has_value(); }
    // Valid only while Known().
    TNumbers Believed() const { return FBelieved.value_or(TNumbers{}); }
    // The last read confirmed that the log went back.
    bool WentBack() const { return FWentBack; }
    // A text for the device fault the last read showed, once for each: empty for none.
    QString TakeFault() { return std::exchange(FFault, QString()); }

    // a lies behind b: below it, or on a ring less than half the ring before it.
    bool Behind(std::int64_t a, std::int64_t b) const;

private:
    // How far b lies ahead of a on the ring, 0 to the ring less one.
    std::int64_t Forward(std::int64_t a, std::int64_t b) const;
    bool HalfRingApart(std::int64_t a, std::int64_t b) const;
    bool HalfRingApart(TNumbers a, TNumbers b) const;
    // Either of its numbers lies half a ring from the believed one.
    bool Ambiguous(TNumbers pending) const;
    bool Plausible(TNumbers read) const;
    bool Confirms(TNumbers pending, TNumbers read) const;
    bool Confirms(std::int64_t believed, std::int64_t pending, std::int64_t read) const;
    QString Text(TNumbers numbers) const;

    const std::int64_t FRing;
    const std::int64_t FCapacity;
    std::optional<TNumbers> FBelieved;
    std::optional<TNumbers> FPending;
    bool FWentBack = false;
    // Implausible reads are one fault while they last.
    bool FImplausible = false;
    QString FFault;
};

}  // namespace ovd
