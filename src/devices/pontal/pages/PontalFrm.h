#pragma once
// The page of a Pontal node: the hot-spot page with its member devices' and its channel groups' hot
// spots. In map editing it places device hot spots and text labels (never maps or Pontals) and
// pastes only labels and device nodes.

#include "app/maps/HotSpotFrm.h"
#include "devices/pontal/pages/PontalNode.h"

namespace ovd {

class TPontalForm : public THotSpotForm, public IPontalNodePage {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 6120;

    TPontalForm(QWidget* owner, TPontalNode& node, QWidget* panel, const TCommTimerFactory& timers = CreateQtCommTimer);
    ~TPontalForm() override;

    bool IsPlacingNewItem() override;
    bool CanPaste() override;
    void HotSpotsChanged() override { SyncHotSpotsWithNode(); }

protected:
    void SetHelpContexts() override;
    bool CanHoldNewMaps() const override { return false; }

private:
    TPontalNode& FNode;
};

}  // namespace ovd
