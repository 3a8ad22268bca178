#pragma once
// The element base of the Gelvo, Hesta, Kemba and Jarol models: binds its objects by name into
// fields and remembers each binding, so that releasing them is one loop and no field is missed.

#include "devices/mini/MiniElement.h"

#include <vector>

namespace ovd {

class TRyndoElement : public TMiniElement {
public:
    explicit TRyndoElement(TMiniRps& rps) : TMiniElement(rps) {}
    ~TRyndoElement() override { TRyndoElement::DestroyMibObjects(); }

    // Every bound object unregistered and released; the fields become null.
    void DestroyMibObjects() override;

protected:
    // A configuration object, polled in configuration group 2.
    TMibObject* BindConfig(TMibObject*& field, const QString& name);
    // A real-time object polled in real-time group 1 or 2, or read only by commands.
    TMibObject* BindRealTime1(TMibObject*& field, const QString& name);
    TMibObject* BindRealTime2(TMibObject*& field, const QString& name);
    TMibObject* BindRealTime(TMibObject*& field, const QString& name);

private:
    struct TBinding {
        TMibObject** Field;
        // kNotPolled for an object in no poll list.
        int PollKind;
    };
    static constexpr int kNotPolled = -1;
    TMibObject* Remember(TMibObject*& field, TMibObject* obj, int pollKind);

    std::vector<TBinding> FBindings;
};

}  // namespace ovd
