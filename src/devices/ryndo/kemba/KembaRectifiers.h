#pragma once
// The Kemba's rectifiers, with their three-phase cells and the system's three-phase flag on the
// interfaces that have them.

#include "devices/ryndo/common/RyndoRectifiers.h"

#include <optional>

namespace ovd {

class TKemba;

const std::vector<TRectifierFlag>& KembaRectifierFlags();

class TKembaRectifiers : public TRegisteredRectifiers {
public:
    explicit TKembaRectifiers(TKemba& rps);

    TMibObject* ThreePhaseSystem = nullptr;

    // Whether the system is three-phase: the flag reads 1 or 0; unknown while it is unread, absent
    // or any other value.
    std::optional<bool> IsThreePhaseSystem() const;

protected:
    std::unique_ptr<TRectifier> CreateRectifier(int number) override;
    void BindOwnObjects() override;

private:
    TKemba& Kemba;
    TRegisteredRectifierNames FNames;
};

}  // namespace ovd
