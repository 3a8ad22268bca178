#pragma once
// A tree node of a Morra's own pages: the whole battery (string 0), one string, or one bloc of a
// string. The Morra model's nodes implement it; its data logs find it by a cast.

namespace ovd {

class IMorraPageNode {
public:
    virtual ~IMorraPageNode() = default;
    // 0 for the whole battery.
    virtual int GetStringNumber() const = 0;
    // 0 for the whole string.
    virtual int GetBlocNumber() const = 0;
};

}  // namespace ovd
