#include "devices/caspe/pages/CaspeFrm.h"

#include "core/Translations.h"
#include "devices/caspe/CaspeRps.h"

namespace ovd {
namespace {

// Checked before the base constructor runs, so that no page starts observing another device.
TRpsNode& CaspeNodeOf(TNode& node)
{
    auto* deviceNode = dynamic_cast<TRpsNode*>(&node);
    if (!deviceNode || !dynamic_cast<TCaspe*>(deviceNode->Rps))
        throw ECaspePageError(TranslateText(QStringLiteral("Invalid class typecast")));
    return *deviceNode;
}

}  // namespace

TCaspeForm::TCaspeForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRPSForm(owner, CaspeNodeOf(node), parentControl), Device(static_cast<TCaspe*>(static_cast<TRpsNode&>(node).Rps))
{
}

TRps& TCaspeForm::GetRps() const
{
    return *Device;
}

}  // namespace ovd
