#include "devices/fyrna/pages/FyrnaIdentityFrm.h"

#include "alarms/AlarmNotifier.h"
#include "app/pages/CaptionedRows.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaSystem.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kValueChars = 34;

}  // namespace

TFyrnaIdentityForm::TFyrnaIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaForm(owner, node, parentControl)
{
    FyrnaIdPanel = NewContentPanel(*this, "FyrnaIdPanel");
    auto* content = new QVBoxLayout(FyrnaIdPanel);
    auto* grid = new QGridLayout;
    content->addLayout(grid);
    // The captions stand right-aligned beside their values, as the page base aligns them.
    FRows = std::make_unique<TCaptionedRows>(FyrnaIdPanel, grid, Qt::AlignRight | Qt::AlignVCenter);
    SystemType = AddValue("System Type", "SystemType");
    SystemLocation = AddValue("System Location", "SystemLocation");
    SystemSerialNumber = AddValue("System Serial Number", "SystemSerialNumber");
    SiteName = AddValue("Site Name", "SiteName");
    SiteAddress = AddValue("Site Address", "SiteAddress");
    ConfigurationName = AddValue("Configuration Name", "ConfigurationName");
    FyrnaSerialNumber = AddValue("Fyrna Serial Number", "FyrnaSerialNumber");
    CpuSerialNumber = AddValue("CPU Serial Number", "CpuSerialNumber");
    LastResetOn = AddValue("Last Reset On", "LastResetOn");
    CpuSoftwareVersion = AddValue("CPU Software Version", "CpuSoftwareVersion");
    ConfigInterface = AddValue("Config Interface", "ConfigInterface");
    RealtimeInterface = AddValue("Realtime Interface", "RealtimeInterface");
    GoToSystemSchematic = NewGoToParentButton(*this, FyrnaIdPanel, "System Schematic", "GoToSystemSchematic",
                                              "TFyrnaIdentityForm.GoToSystemSchematicClick");
    content->addWidget(GoToSystemSchematic, 0, Qt::AlignRight);
    content->addStretch(1);
}

QLabel* TFyrnaIdentityForm::AddValue(const char* caption, const char* name)
{
    QLabel* value = FValues.AddRow(*FRows, caption, name, 0);
    // Room for the longest identity text the controller keeps.
    value->setMinimumWidth(value->fontMetrics().averageCharWidth() * kValueChars);
    return value;
}

void TFyrnaIdentityForm::SetHelpContexts()
{
    SetHelpContext(FyrnaIdPanel, 1990);
}

void TFyrnaIdentityForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TFyrnaIdentityForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (!fyrna.Registered || !fyrna.System) {
        FValues.ShowUnknown(*this);
        SiteName->setToolTip(QString());
        SiteAddress->setToolTip(QString());
        return;
    }
    const TFyrnaSystem& system = *fyrna.System;
    const auto text = [&](TFyrnaSystem::TObject which) {
        const TMibObject* obj = system.Object(which);
        return obj ? obj->GetValueAsString() : TranslateText(QStringLiteral("N/A"));
    };
    SetStaticText(SystemType, text(TFyrnaSystem::soSystemType));
    SetStaticText(SystemLocation, text(TFyrnaSystem::soSystemLocation));
    SetStaticText(SystemSerialNumber, text(TFyrnaSystem::soSystemSerialNumber));
    // Site texts may be longer than their boxes: each is also its own hint.
    for (auto [label, which] : {std::pair{SiteName, TFyrnaSystem::soSiteName}, std::pair{SiteAddress, TFyrnaSystem::soSiteAddress}}) {
        const TMibObject* obj = system.Object(which);
        SetStaticText(label, text(which));
        label->setToolTip(obj ? obj->GetValueAsString() : QString());
    }
    SetStaticText(ConfigurationName, text(TFyrnaSystem::soConfigurationName));
    SetStaticText(FyrnaSerialNumber, text(TFyrnaSystem::soFyrnaSerialNumber));
    SetStaticText(CpuSerialNumber, fyrna.PollingManager ? fyrna.PollingManager->GetCpuSerialNumber() : QString());
    const float secondsOn = FyrnaNumericValue(system.Object(TFyrnaSystem::soSecondsOn));
    SetStaticText(LastResetOn, std::isfinite(secondsOn) ? DateTimeToStr(NowDateTime() - secondsOn / kSecondsPerDay)
                                                        : TranslateText(QStringLiteral("N/A")));
    SetStaticText(CpuSoftwareVersion, text(TFyrnaSystem::soCpuBoard));
    const TFyrnaIdentity& identity = fyrna.FyrnaIdentity();
    SetStaticText(ConfigInterface, QString::number(identity.ConfigVersion));
    SetStaticText(RealtimeInterface, QString::number(identity.RealTimeVersion));
}

}  // namespace ovd
