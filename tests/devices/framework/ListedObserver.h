#pragma once
// An observer listed on a device for as long as the guard lives. A failed assertion ends a case
// early: the device must not keep a destroyed observer on its list, or its next message, at the
// latest the one its destructor sends, calls into the freed object.

#include "devices/framework/Rps.h"

namespace ovd::test {

class TListedObserver {
public:
    TListedObserver(TRps& rps, IRpsObserver& observer) : FRps(&rps), FObserver(&observer) { rps.AddObserver(&observer); }
    ~TListedObserver() { Remove(); }
    TListedObserver(const TListedObserver&) = delete;
    TListedObserver& operator=(const TListedObserver&) = delete;

    // Off the list before the guard ends: before the device goes, or where the case no longer
    // wants its messages.
    void Remove()
    {
        if (FRps)
            FRps->RemoveObserver(FObserver);
        FRps = nullptr;
    }

private:
    TRps* FRps;
    IRpsObserver* FObserver;
};

}  // namespace ovd::test
