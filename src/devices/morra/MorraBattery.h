#pragma once
// What the Morra's data logs ask of a Morra battery monitor: how its battery is built. The Morra
// device implements it and tells its observers of a change of its strings or blocs with
// WM_MORRA_STRUCTURE_CHANGED; the data logs find it by a cast.

namespace ovd {

constexpr unsigned WM_MORRA_STRUCTURE_CHANGED = 1472;

class IMorraBattery {
public:
    virtual ~IMorraBattery() = default;
    virtual int GetStringCount() const = 0;
    virtual int GetBlocsPerString() const = 0;
};

}  // namespace ovd
