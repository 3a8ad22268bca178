#pragma once
// The element base of the Gelvo, Hesta, Kemba and Jarol models: binds its objects by name into
// fields and remembers each binding, so that releasing them is one loop and no field is missed.

#include "devices/mini/MiniElement.h"
#include "devices/ryndo/common/RyndoBinding.h"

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
    // An editable configuration object: polled in configuration group 2, changed through the
    // device's pending changes.
    TMibObject* BindEditable(TMibObject*& field, const QString& name);
    // A table cell at the index: a configuration one polled in configuration group 2; a real-time
    // one polled in real-time group 1 or 2 (kPollRealTime1, kPollRealTime2) or, with kNotPolled,
    // in no poll list.
    TMibObject* BindConfigCell(TMibObject*& field, const QString& name, int index);
    TMibObject* BindRealTimeCell(TMibObject*& field, const QString& name, int index, int pollKind);
    // An editable table cell at the index, as BindEditable.
    TMibObject* BindEditableCell(TMibObject*& field, const QString& name, int index);
    // The first name when the interface has it, else the second.
    QString EitherName(const QString& first, const QString& second) const;
    // Tells the owned elements there (null ones skipped) that polling stopped.
    static void ForwardPollingDisabled(std::initializer_list<TRpsElement*> owned);

    static constexpr int kNotPolled = -1;

private:
    // pollKind kNotPolled for an object in no poll list; an editable one is also one of the
    // device's pending-change objects.
    TMibObject* Remember(TMibObject*& field, TMibObject* obj, int pollKind, bool editable = false);

    std::vector<TRyndoBinding> FBindings;
};

}  // namespace ovd
