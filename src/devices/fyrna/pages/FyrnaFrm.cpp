/*
 * Ties a page to one Fyrna device object and keeps that tie current. The constructor checks the
 * node before the base class sees it, and RpsMessage rebinds FFyrna when the device object is
 * replaced. Navigation is handed to the shared page functions.
 */
#include "devices/fyrna/pages/FyrnaFrm.h"

#include "app/pages/PageNavigation.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaRps.h"

namespace ovd {
namespace {

// Checked before the base constructor runs, so that no page starts on another device.
TRpsNode& FyrnaNodeOf(TNode& node)
{
    auto* deviceNode = dynamic_cast<TRpsNode*>(&node);
    // A null Rps fails the cast as well, so a node without a device object raises the same error.
    if (!deviceNode || !dynamic_cast<TFyrna*>(deviceNode->Rps))
        throw EFyrnaPageError(TranslateText(QStringLiteral("Invalid class typecast")));
    return *deviceNode;
}

}  // namespace

TFyrnaForm::TFyrnaForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRPSForm(owner, FyrnaNodeOf(node), parentControl), FFyrna(static_cast<TFyrna*>(static_cast<TRpsNode&>(node).Rps))
{
}

TRps& TFyrnaForm::GetRps() const
{
    return *FFyrna;
}

void TFyrnaForm::RpsMessage(TMessage& message)
{
    // The replacement message ends here and is not passed to the base, even when it carries no
    // object.
    if (message.Msg == WM_RPS_REPLACED) {
        if (auto* next = reinterpret_cast<TRps*>(message.LParam_))
            RpsReplaced(*next);
        return;
    }
    TRPSForm::RpsMessage(message);
}

void TFyrnaForm::GoToNodeBelow(TNode& base, std::initializer_list<const char*> captions)
{
    QStringList path;
    for (const char* caption : captions)
        path << QString::fromLatin1(caption);
    ovd::GoToNodeBelow(*this, base, path);
}

TNode& TFyrnaForm::ParentNode() const
{
    return ParentNodeOf(*this);
}

void TFyrnaForm::RpsReplaced(TRps& next)
{
    // Another release of the same device: always a Fyrna object.
    FFyrna = &dynamic_cast<TFyrna&>(next);
    // Comes after FFyrna is set, so GetRps already returns the new object.
    ObserveReplacement(next);
}

}  // namespace ovd
