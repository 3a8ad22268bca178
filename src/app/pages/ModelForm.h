#pragma once
// The base of a model's pages that reach its device directly (TAbrinForm, TBelkoForm, ...): the page
// is bound to its node's device of that model, which is checked before the page starts observing
// it. It has no controls of its own. The model's page base derives from it in a header that only
// declares TDevice, and its constructor stands where TDevice is complete.

#include "app/model/RpsRootNode.h"
#include "app/pages/RPSFrm.h"
#include "core/Translations.h"

namespace ovd {

template <class TDevice, class TPageError>
class TModelFormOf : public TRPSForm {
public:
    // Raises TPageError unless node is a device node of a TDevice.
    TModelFormOf(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRPSForm(owner, DeviceNodeOf(node), parentControl),
          Device(static_cast<TDevice*>(static_cast<TRpsNode&>(node).Rps)),
          FRps(*static_cast<TRpsNode&>(node).Rps)
    {
    }

    TRps& GetRps() const override { return FRps; }

    // Not owned.
    TDevice* const Device;

private:
    // Checked before the page base starts, so that no page observes another device.
    static TRpsNode& DeviceNodeOf(TNode& node)
    {
        auto* deviceNode = dynamic_cast<TRpsNode*>(&node);
        if (!deviceNode || !dynamic_cast<TDevice*>(deviceNode->Rps))
            throw TPageError(TranslateText(QStringLiteral("Invalid class typecast")));
        return *deviceNode;
    }

    // The device as every page sees it, reachable where TDevice is only declared.
    TRps& FRps;
};

}  // namespace ovd
