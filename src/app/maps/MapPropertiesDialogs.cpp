/*
 * Builds a properties dialog around a single page and returns it to the caller, who owns it. The
 * page is added before ShowPage selects it by index 0. ShowMapLabelProperties builds the label's
 * dialog, runs it and frees it when the call returns.
 */
#include "app/maps/MapPropertiesDialogs.h"

#include "app/maps/MapLabelPropertiesFrm.h"
#include "app/properties/PropertiesFrm.h"

namespace ovd {

std::unique_ptr<TPropertiesForm> CreatePropertiesForMapLabel(QWidget* owner, TMapLabelDef& def)
{
    auto form = CreateForm<TPropertiesForm>(owner);
    form->AddPage(CreateForm<TMapLabelPropertiesForm>(*form, def));
    form->ShowPage(0);
    return form;
}

std::unique_ptr<TPropertiesForm> CreatePropertiesForRackLayout(QWidget* owner, TRackLayoutAccessors accessors)
{
    auto form = CreateForm<TPropertiesForm>(owner);
    form->AddPage(CreateForm<TFyrnaRackLayoutPropertiesForm>(*form, std::move(accessors)));
    form->ShowPage(0);
    return form;
}

bool ShowMapLabelProperties(QWidget* owner, TMapLabelDef& def)
{
    const std::unique_ptr<TPropertiesForm> form = CreatePropertiesForMapLabel(owner, def);
    return ShowPropertiesDialog(*form);
}

}  // namespace ovd
