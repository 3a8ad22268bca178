#include "devices/abrin/pages/AbrinFrm.h"

#include "core/Translations.h"
#include "devices/abrin/AbrinRps.h"

namespace ovd {
namespace {

// Checked before the base constructor runs, so that no page starts observing another device.
TRpsNode& AbrinNodeOf(TNode& node)
{
    auto* deviceNode = dynamic_cast<TRpsNode*>(&node);
    if (!deviceNode || !dynamic_cast<TAbrin*>(deviceNode->Rps))
        throw EAbrinPageError(TranslateText(QStringLiteral("Invalid class typecast")));
    return *deviceNode;
}

}  // namespace

TAbrinForm::TAbrinForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRPSForm(owner, AbrinNodeOf(node), parentControl), Device(static_cast<TAbrin*>(static_cast<TRpsNode&>(node).Rps))
{
}

TRps& TAbrinForm::GetRps() const
{
    return *Device;
}

}  // namespace ovd
