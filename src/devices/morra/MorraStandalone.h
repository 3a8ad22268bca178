#pragma once
// What the Comms page asks of a Morra battery monitor: whether it stands alone or is attached to a
// monitor that sets its clock. The Morra device implements it; the page finds it by a cast.

namespace ovd {

class IMorraStandalone {
public:
    virtual ~IMorraStandalone() = default;
    virtual bool GetStandalone() const = 0;
    // Stores a changed value and saves the RPS list.
    virtual void SetStandalone(bool value) = 0;
};

}  // namespace ovd
