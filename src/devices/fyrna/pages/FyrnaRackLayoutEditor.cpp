/*
 * Connects a rack layout to the properties dialog through three closures. They hold the layout by
 * reference, so it must outlive the accessors.
 */
#include "devices/fyrna/pages/FyrnaRackLayoutEditor.h"

#include "app/maps/MapPropertiesDialogs.h"
#include "app/properties/PropertiesFrm.h"
#include "devices/fyrna/FyrnaRackLayout.h"

namespace ovd {

TRackLayoutAccessors FyrnaRackLayoutAccessors(TFyrnaRackLayout& layout, std::function<void()> afterStore)
{
    return {
        .Get = [&layout] { return layout.GetProperties(); },
        .Validate = [&layout](const TRackLayoutProperties& props) { return layout.ValidateProperties(props); },
        .Set =
            [&layout, afterStore = std::move(afterStore)](const TRackLayoutProperties& props) {
                layout.SetProperties(props);
                // An empty std::function throws when called, hence the test; the callback runs
                // after the store and so finds the new properties in place.
                if (afterStore)
                    afterStore();
            },
    };
}

bool EditFyrnaRackLayout(QWidget* owner, TFyrnaRackLayout& layout, std::function<void()> afterStore)
{
    const std::unique_ptr<TPropertiesForm> form =
        CreatePropertiesForRackLayout(owner, FyrnaRackLayoutAccessors(layout, std::move(afterStore)));
    return ShowPropertiesDialog(*form);
}

}  // namespace ovd
