#include "devices/lisko/pages/LiskoFrm.h"

#include "core/Translations.h"
#include "devices/lisko/LiskoRps.h"

namespace ovd {
namespace {

// Checked before the base constructor runs, so that no page starts observing another device.
TRpsNode& LiskoNodeOf(TNode& node)
{
    auto* deviceNode = dynamic_cast<TRpsNode*>(&node);
    if (!deviceNode || !dynamic_cast<TLisko*>(deviceNode->Rps))
        throw ELiskoPageError(TranslateText(QStringLiteral("Invalid class typecast")));
    return *deviceNode;
}

}  // namespace

TLiskoForm::TLiskoForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRPSForm(owner, LiskoNodeOf(node), parentControl), Device(static_cast<TLisko*>(static_cast<TRpsNode&>(node).Rps))
{
}

TRps& TLiskoForm::GetRps() const
{
    return *Device;
}

}  // namespace ovd
