#pragma once
// The Hesta's rectifiers, present by their registration state where the interface has it.

#include "devices/ryndo/common/RyndoRectifiers.h"

namespace ovd {

class THestaRectifier : public TRegisteredRectifier {
public:
    using TRegisteredRectifier::TRegisteredRectifier;
    bool HasAcFail() const;
    QString GetStatusText() const override;
};

class THestaRectifiers : public TRegisteredRectifiers {
public:
    explicit THestaRectifiers(TMiniRps& rps);

protected:
    std::unique_ptr<TRectifier> CreateRectifier(int number) override;
    bool ReportsPresence() const override;

private:
    TRegisteredRectifierNames FNames;
};

}  // namespace ovd
