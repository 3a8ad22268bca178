#include "devices/belko/pages/BelkoFrm.h"

#include "core/Translations.h"
#include "devices/belko/BelkoRps.h"

namespace ovd {
namespace {

// Checked before the base constructor runs, so that no page starts observing another device.
TRpsNode& BelkoNodeOf(TNode& node)
{
    auto* deviceNode = dynamic_cast<TRpsNode*>(&node);
    if (!deviceNode || !dynamic_cast<TBelko*>(deviceNode->Rps))
        throw EBelkoPageError(TranslateText(QStringLiteral("Invalid class typecast")));
    return *deviceNode;
}

}  // namespace

TBelkoForm::TBelkoForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRPSForm(owner, BelkoNodeOf(node), parentControl), Device(static_cast<TBelko*>(static_cast<TRpsNode&>(node).Rps))
{
}

TRps& TBelkoForm::GetRps() const
{
    return *Device;
}

}  // namespace ovd
