#pragma once
// Turns the changes of a device control process's state into "Control Function" events. The
// state is a code of the shared process-state table; Starting, Stopping and Unknown are
// remembered but never written.

#include <QString>
#include <cstdint>

namespace ovd {

class TGelvoControlLogger {
public:
    TGelvoControlLogger(int rpsId, const QString& description) : RpsId(rpsId), Description(description) {}
    virtual ~TGelvoControlLogger() = default;

    // Remembers the state without writing it (registration without logging).
    void SetState(std::uint8_t state) { State = state; }
    // Writes the state when it differs from the one remembered, and remembers it.
    void UpdateState(std::uint8_t state);
    // The event log's state id for a process state; 0, 8 and 9 are not written.
    virtual std::uint8_t EventStateFor(std::uint8_t state) const;

    const int RpsId;
    const QString Description;
    std::uint8_t State = 0;
};

// The Jarol's also writes Lost Control, as Inactive.
class TJarolControlLogger : public TGelvoControlLogger {
public:
    using TGelvoControlLogger::TGelvoControlLogger;
    std::uint8_t EventStateFor(std::uint8_t state) const override;
};

}  // namespace ovd
