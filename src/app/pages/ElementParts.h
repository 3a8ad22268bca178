#pragma once
// How the shared page designs reach a device: its objects through elements that models hold by
// the same member names in unique_ptrs, any of which a device may lack, and its state queries.

#include <functional>
#include <memory>

namespace ovd {

class TMibObject;

// The element a device holds in a unique_ptr member.
template <class TPointer>
using TProcessElementOf = typename TPointer::element_type;

// An element's object, or null without the element.
template <class TElement, class TMember>
TMibObject* ProcessPartOf(const std::unique_ptr<TElement>& element, TMember member)
{
    return element ? element.get()->*member : nullptr;
}

// A state query of the device, or of an interface it implements, as a code.
template <class TDevice, class TStates, class TCode>
std::function<int(const TDevice&)> StateQuery(TCode (TStates::*get)() const)
{
    return [get](const TDevice& device) { return static_cast<int>((static_cast<const TStates&>(device).*get)()); };
}

}  // namespace ovd
