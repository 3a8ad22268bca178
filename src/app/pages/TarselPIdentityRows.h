#pragma once
// The "System Identification" rows of the TarselP controllers whose system elements name their
// fields alike (Abrin, Belko): the captions, order and help topics once; the names of the value
// texts and the element's time of the last reset are the model's.

#include "app/pages/IdentityPanel.h"
#include "app/pages/SchematicValues.h"
#include "devices/framework/RpsIdentity.h"

#include <array>

namespace ovd {

class TMibObject;

// The value names in the order of the rows.
using TTarselPIdentityNames = std::array<const char*, 12>;

template <class TDevice, class TSystem>
std::vector<TValueRow> TarselPIdentityRows(const TDevice& device, const TTarselPIdentityNames& names,
                                           TDateTime TSystem::*lastReset)
{
    const auto field = [&device](TMibObject* TSystem::*member) {
        return [&device, member] { return ValueTextOf(device.System ? device.System.get()->*member : nullptr); };
    };
    return {
        {.Caption = "System Type", .Name = names[0], .Text = field(&TSystem::SystemType), .Help = 2312},
        {.Caption = "System Location", .Name = names[1], .Text = field(&TSystem::Location), .Help = 2314},
        {.Caption = "System Serial Number", .Name = names[2], .Text = field(&TSystem::SystemSerialNumber), .Help = 2316},
        {.Caption = "TarselP Address", .Name = names[3], .Text = field(&TSystem::Address), .Help = 2318},
        {.Caption = "Baud Rate", .Name = names[4], .Text = field(&TSystem::BaudRate), .Help = 2320},
        {.Caption = "Run Up Date",
         .Name = names[5],
         .Text = [&device] { return DateValueText(device.System ? device.System.get()->RunUpDate : nullptr); },
         .Help = 2322},
        {.Caption = "Last Reset On",
         .Name = names[6],
         .Text = [&device, lastReset] { return StartTimeText(device.System ? device.System.get()->*lastReset : 0); },
         .Help = 2323},
        {.Caption = "Configuration Name", .Name = names[7], .Text = field(&TSystem::ConfigurationName), .Help = 2324},
        {.Caption = "CPU Serial Number", .Name = names[8], .Text = field(&TSystem::SerialNumber), .Help = 2325},
        {.Caption = "Software Version", .Name = names[9], .Text = field(&TSystem::SoftwareVersion), .Help = 2326},
        {.Caption = "Hardware Version", .Name = names[10], .Text = field(&TSystem::HardwareVersion), .Help = 2327},
        {.Caption = "Interface Version",
         .Name = names[11],
         .Text = [&device] {
             return device.Identity ? QString::number(device.Identity->Version) : TUnknownValueTexts::Unknown();
         },
         .Help = 2328},
    };
}

// The design of their pages: the help topic of the page and of each value, the button's own.
inline TIdentityPanel::TDesign TarselPIdentityDesign(const char* panelName)
{
    return {.PanelName = panelName, .Help = 2310, .PageHelp = true, .GoToHelp = 2131, .AlignOnShow = true};
}

}  // namespace ovd
