#include "devices/fyrna/pages/FyrnaFrm.h"

#include "core/Translations.h"
#include "devices/fyrna/pages/FyrnaNode.h"

namespace ovd {
namespace {

// Checked before the base constructor runs, so that no page starts on another device.
TRpsNode& FyrnaNodeOf(TNode& node)
{
    auto* deviceNode = dynamic_cast<TRpsNode*>(&node);
    if (!deviceNode || !deviceNode->Rps || !IsFyrnaDevice(*deviceNode->Rps))
        throw EFyrnaPageError(TranslateText(QStringLiteral("Invalid class typecast")));
    return *deviceNode;
}

}  // namespace

TFyrnaForm::TFyrnaForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRPSForm(owner, FyrnaNodeOf(node), parentControl), FFyrna(static_cast<TRpsNode&>(node).Rps)
{
}

void TFyrnaForm::RpsMessage(TMessage& message)
{
    if (message.Msg == WM_RPS_REPLACED) {
        if (auto* next = reinterpret_cast<TRps*>(message.LParam_))
            RpsReplaced(*next);
        return;
    }
    TRPSForm::RpsMessage(message);
}

void TFyrnaForm::RpsReplaced(TRps& next)
{
    FFyrna = &next;
    ObserveReplacement(next);
}

}  // namespace ovd
