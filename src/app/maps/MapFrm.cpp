/*
 * Answers whether a map page may place or paste an item, both only in edit mode, and registers the
 * factories that create the map, hot-spot and password pages.
 */
#include "app/maps/MapFrm.h"

#include "app/model/MapModel.h"
#include "app/model/RpsRootNode.h"
#include "app/maps/HotSpotPropertiesFrm.h"
#include "app/maps/RyndoPasswordPropertiesFrm.h"
#include "app/properties/PropertiesFrm.h"

namespace ovd {

TMapForm::TMapForm(QWidget* owner, TMapNode& node, QWidget* panel, const TCommTimerFactory& timers)
    : THotSpotForm(owner, node, panel, timers)
{
}

bool TMapForm::IsPlacingNewItem()
{
    IMapPageBrowser* browser = MapBrowser();
    // A page without a browser has no tool to ask, so nothing is being placed.
    return EditMode() && browser && browser->PlacingTool().IsPlacing();
}

bool TMapForm::CanPaste()
{
    return EditMode() && GetCopyNodeBuffer().HasContent();
}

void RegisterMapPages()
{
    SetMapFormFactory([](QWidget* owner, TMapNode& node, QWidget* panel, bool editMode) {
        TMapForm* page = CreatePage<TMapForm>(owner, node, panel);
        page->SetEditMode(editMode);
    });
    SetHotSpotPageFactory([](TPropertiesForm& form, TMapHotSpotDef& hotSpot) -> std::unique_ptr<TPropertiesPageForm> {
        return CreateForm<THotSpotPropertiesForm>(form, hotSpot);
    });
    SetPasswordPageFactory([](TPropertiesForm&, TRpsNode& node) -> std::unique_ptr<TPropertiesPageForm> {
        // Null for a node without Rps or one the password page does not apply to; the first test
        // keeps the second from dereferencing null.
        if (!node.Rps || !TRyndoPasswordPropertiesForm::IsForRps(*node.Rps))
            return nullptr;
        return CreateForm<TRyndoPasswordPropertiesForm>(node);
    });
}

}  // namespace ovd
