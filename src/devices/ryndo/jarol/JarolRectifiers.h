#pragma once
// The Jarol's rectifiers, whose interfaces name some columns in two ways, and its two rectifier
// toggles.

#include "devices/ryndo/common/GelvoToggleStateCommand.h"
#include "devices/ryndo/common/RyndoRectifiers.h"

namespace ovd {

const std::vector<TRectifierFlag>& JarolRectifierFlags();

class TJarolRectifiers : public TRegisteredRectifiers {
public:
    using TRegisteredRectifiers::TRegisteredRectifiers;
    ~TJarolRectifiers() override { TJarolRectifiers::DestroyMibObjects(); }

    void PollingDisabled() override;
    void DestroyMibObjects() override;

    std::unique_ptr<TJarolToggleStateElement> RestartToggle;
    std::unique_ptr<TJarolToggleStateElement> ResetCommsLostToggle;

protected:
    std::unique_ptr<TRectifier> CreateRectifier(int number) override;
    void BindOwnObjects() override;

private:
    TRegisteredRectifierNames FNames;
    TMibObject* FRestartObject = nullptr;
    TMibObject* FResetCommsLostObject = nullptr;
};

}  // namespace ovd
