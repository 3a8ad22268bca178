#include "devices/morra/pages/MorraFrm.h"

#include "core/Translations.h"
#include "devices/morra/MorraRps.h"

namespace ovd {
namespace {

// Checked before the base constructor runs, so that no page starts observing another device.
TRpsNode& MorraNodeOf(TNode& node)
{
    auto* deviceNode = dynamic_cast<TRpsNode*>(&node);
    if (!deviceNode || !dynamic_cast<TMorra*>(deviceNode->Rps))
        throw EMorraPageError(TranslateText(QStringLiteral("Invalid class typecast")));
    return *deviceNode;
}

}  // namespace

TMorraForm::TMorraForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRPSForm(owner, MorraNodeOf(node), parentControl),
      Morra(static_cast<TMorra*>(static_cast<TRpsNode&>(node).Rps))
{
}

TRps& TMorraForm::GetRps() const
{
    return *Morra;
}

}  // namespace ovd
