/*
 * Works out which item the checked tool button places by matching its caption, as written or
 * translated, against three fixed names and then the device models. The first checked button after
 * the cursor decides.
 */
#include "app/maps/MapEditTools.h"

#include "app/model/NodeClassTable.h"
#include "core/Translations.h"
#include "devices/framework/NodeClasses.h"

#include <QAction>

namespace ovd {
namespace {

const QString kMapTool = QStringLiteral("Map hotspot");
const QString kLabelTool = QStringLiteral("Text Label");
const QString kPontalTool = QStringLiteral("Pontal");

// A caption as written or as the dictionary shows it.
bool IsCaption(const QString& text, const QString& name)
{
    return text == name || text == TranslateText(name);
}

// Null when no monitor type has this caption or the matching type has no device class; the first
// type that matches ends the search.
const TNodeClass* DeviceClassOf(const QString& text)
{
    for (int type = 0; type < kMonitorTypeCount; ++type) {
        const auto monitorType = static_cast<TMonitorType>(type);
        if (!IsCaption(text, MonitorTypeName(monitorType)) && !IsCaption(text, MonitorTypeEnumName(monitorType)))
            continue;
        const TDeviceNodeClass* deviceClass = FindDeviceNodeClass(monitorType);
        return deviceClass ? FindNodeClass(deviceClass->ClassName) : nullptr;
    }
    return nullptr;
}

}  // namespace

TMapTool MapToolOf(const QList<QAction*>& buttons)
{
    // Starts past the cursor button at 0, so an empty list or a lone cursor button gives the
    // default tool.
    for (qsizetype i = 1; i < buttons.size(); ++i) {
        const QAction* button = buttons[i];
        if (!button->isChecked())
            continue;
        // Drops the mnemonic marker, which would otherwise make the comparisons fail.
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        if (IsCaption(text, kLabelTool))
            return {TMapTool::mtLabel, nullptr};
        if (IsCaption(text, kMapTool))
            return {TMapTool::mtNode, FindNodeClass(kMapNodeIdent)};
        if (IsCaption(text, kPontalTool))
            return {TMapTool::mtNode, FindNodeClass(kPontalNodeIdent)};
        return {TMapTool::mtNode, DeviceClassOf(text)};
    }
    return {};
}

void PressCursorTool(const QList<QAction*>& buttons)
{
    if (!buttons.isEmpty())
        buttons.first()->setChecked(true);
}

}  // namespace ovd
