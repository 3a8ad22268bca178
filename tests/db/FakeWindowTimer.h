#pragma once
// A window timer that only the test fires.

#include "db/WindowTimer.h"

namespace ovd::test {

class TFakeWindowTimer : public IWindowTimer {
public:
    void SetInterval(int ms) override { FInterval = ms; }
    int Interval() const override { return FInterval; }
    void SetEnabled(bool enabled) override { FEnabled = enabled; }
    bool Enabled() const override { return FEnabled; }
    void Fire() { OnTimer(); }

private:
    int FInterval = 0;
    bool FEnabled = false;
};

}  // namespace ovd::test
