/*
 * Describes the identification page as a list of rows, each pairing a caption with functions that
 * produce its text and, for some, its hint. The constructor hands the list to the shared identity
 * form, then points the page's named labels at the value labels made from it. The texts are read
 * from the device when the row functions run, and ValuesKnown tells the form whether that is
 * possible.
 */
#include "devices/fyrna/pages/FyrnaIdentityFrm.h"

#include "alarms/AlarmNotifier.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaSystem.h"
#include "mib/MibObject.h"

#include <QLabel>
#include <cmath>

namespace ovd {
namespace {

// Date-times here count in days, so a count of seconds is divided by this before it is subtracted
// from one.
constexpr double kSecondsPerDay = 86400.0;

// The rows in page order; the page reads them only while the device has its system element.
std::vector<TValueRow> FyrnaIdentityRows(TFyrna& fyrna)
{
    using enum TFyrnaSystem::TObject;
    const auto text = [&fyrna](TFyrnaSystem::TObject which) {
        return [&fyrna, which] {
            // Object may return null for a value the device does not have, which reads as N/A. The
            // system element itself is not tested here; ValuesKnown does that.
            const TMibObject* obj = fyrna.System->Object(which);
            return obj ? obj->GetValueAsString() : TranslateText(QStringLiteral("N/A"));
        };
    };
    // Site texts may be longer than their boxes: each is also its own hint.
    const auto hint = [&fyrna](TFyrnaSystem::TObject which) {
        // Unlike the text, a missing value gives an empty hint, so no N/A pops up.
        return [&fyrna, which] {
            const TMibObject* obj = fyrna.System->Object(which);
            return obj ? obj->GetValueAsString() : QString();
        };
    };
    // The order matters beyond the layout: the constructor matches its labels to these rows by
    // position.
    return {
        {.Caption = "System Type", .Name = "SystemType", .Text = text(soSystemType)},
        {.Caption = "System Location", .Name = "SystemLocation", .Text = text(soSystemLocation)},
        {.Caption = "System Serial Number", .Name = "SystemSerialNumber", .Text = text(soSystemSerialNumber)},
        {.Caption = "Site Name", .Name = "SiteName", .Text = text(soSiteName), .Hint = hint(soSiteName)},
        {.Caption = "Site Address", .Name = "SiteAddress", .Text = text(soSiteAddress), .Hint = hint(soSiteAddress)},
        {.Caption = "Configuration Name", .Name = "ConfigurationName", .Text = text(soConfigurationName)},
        {.Caption = "Fyrna Serial Number", .Name = "FyrnaSerialNumber", .Text = text(soFyrnaSerialNumber)},
        {.Caption = "CPU Serial Number",
         .Name = "CpuSerialNumber",
         .Text = [&fyrna] { return fyrna.PollingManager ? fyrna.PollingManager->GetCpuSerialNumber() : QString(); }},
        {.Caption = "Last Reset On",
         .Name = "LastResetOn",
         .Text =
             [&fyrna] {
                 const TMibObject* counter = fyrna.System->Object(soSecondsOn);
                 if (!counter)
                     return TranslateText(QStringLiteral("N/A"));
                 const float secondsOn = FyrnaNumericValue(counter);
                 // The reset time is worked back from the running time: 172800 seconds is 2 days,
                 // so the result is this moment two days ago. A reading that is not a finite
                 // number passes 0 instead of a date.
                 return StartTimeText(std::isfinite(secondsOn) ? NowDateTime() - secondsOn / kSecondsPerDay : 0);
             }},
        {.Caption = "CPU Software Version", .Name = "CpuSoftwareVersion", .Text = text(soCpuBoard)},
        {.Caption = "Config Interface",
         .Name = "ConfigInterface",
         .Text = [&fyrna] { return QString::number(fyrna.FyrnaIdentity().ConfigVersion); }},
        {.Caption = "Realtime Interface",
         .Name = "RealtimeInterface",
         .Text = [&fyrna] { return QString::number(fyrna.FyrnaIdentity().RealTimeVersion); }},
    };
}

}  // namespace

TFyrnaIdentityForm::TFyrnaIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TIdentityFormOf(owner, node, parentControl,
                      {.PanelName = "FyrnaIdPanel",
                       .Help = 1990,
                       .GoToName = "GoToSystemSchematic",
                       .GoToClick = "TFyrnaIdentityForm.GoToSystemSchematicClick"})
{
    AddRows(FyrnaIdentityRows(GetFyrna()));
    AddGoToSystemSummary();
    FyrnaIdPanel = FPanel.Panel;
    QLabel** values[] = {&SystemType,        &SystemLocation,  &SystemSerialNumber, &SiteName,
                         &SiteAddress,       &ConfigurationName, &FyrnaSerialNumber, &CpuSerialNumber,
                         &LastResetOn,       &CpuSoftwareVersion, &ConfigInterface,  &RealtimeInterface};
    // Entry i of the array receives the label of row i. A row added, removed or moved in
    // FyrnaIdentityRows needs the same change in the array, or the members point at the wrong
    // labels.
    for (size_t i = 0; i < std::size(values); ++i)
        *values[i] = FPanel.Values()[i];
    GoToSystemSchematic = FPanel.GoToSystemSummary;
}

bool TFyrnaIdentityForm::ValuesKnown() const
{
    const TFyrna& fyrna = GetFyrna();
    // The row functions dereference System, so it must be present before they run.
    return fyrna.Registered && fyrna.System;
}

}  // namespace ovd
