#pragma once
// The Kemba's rectifiers, with their three-phase cells and the system's three-phase flag on the
// interfaces that have them.

#include "devices/ryndo/common/RyndoRectifiers.h"

namespace ovd {

class TKemba;

const std::vector<TRectifierFlag>& KembaRectifierFlags();

class TKembaRectifiers : public TRegisteredRectifiers {
public:
    explicit TKembaRectifiers(TKemba& rps);

    TMibObject* ThreePhaseSystem = nullptr;

protected:
    std::unique_ptr<TRectifier> CreateRectifier(int number) override;
    void BindOwnObjects() override;

private:
    TKemba& Kemba;
    TRegisteredRectifierNames FNames;
};

}  // namespace ovd
