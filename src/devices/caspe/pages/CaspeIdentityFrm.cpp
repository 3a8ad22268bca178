#include "devices/caspe/pages/CaspeIdentityFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/SchematicValues.h"
#include "alarms/AlarmNotifier.h"
#include "core/DateTime.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/caspe/CaspeRps.h"
#include "i18n/forms/HelpContext.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kValueChars = 30;

// The rows in page order; a row without an object shows what the page works out itself.
struct TIdentityRow {
    const char* Caption;
    const char* Name;
    TMibObject* TCaspeSystem::*Object;
};
constexpr TIdentityRow kRows[] = {
    {"System Type", "SystemType", &TCaspeSystem::SystemType},
    {"System Location", "SystemLocation", &TCaspeSystem::Location},
    {"System Serial Number", "SystemSerialNumber", &TCaspeSystem::SystemSerialNumber},
    {"CPU Serial Number", "CpuSerialNumber", &TCaspeSystem::SerialNumber},
    {"TarselP Address", "TarselPAddress", &TCaspeSystem::Address},
    {"Baud Rate", "BaudRate", &TCaspeSystem::BaudRate},
    {"Run Up Date", "RunUpDate", &TCaspeSystem::RunUpDate},
    {"Last Reset On", "LastResetOn", nullptr},
    {"Configuration Name", "ConfigurationName", &TCaspeSystem::ConfigurationName},
    {"Software Version", "SoftwareVersion", &TCaspeSystem::SoftwareVersion},
    {"Hardware Version", "HardwareVersion", &TCaspeSystem::HardwareVersion},
    {"Interface Version", "InterfaceVersion", nullptr},
};
constexpr int kLastResetRow = 7;
constexpr int kInterfaceRow = 11;

}  // namespace

TCaspeIdentityForm::TCaspeIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TCaspeForm(owner, node, parentControl)
{
    CaspeIdPanel = NewContentPanel(*this, "CaspeIdPanel");
    auto* content = new QVBoxLayout(CaspeIdPanel);
    auto* grid = new QGridLayout;
    content->addLayout(grid);
    FRows = std::make_unique<TCaptionedRows>(CaspeIdPanel, grid, Qt::AlignRight | Qt::AlignVCenter);
    for (const TIdentityRow& row : kRows) {
        QLabel* value = FValues.AddRow(*FRows, row.Caption, row.Name, 0);
        value->setMinimumWidth(value->fontMetrics().averageCharWidth() * kValueChars);
    }
    GoToSystemSummary = NewGoToParentButton(*this, CaspeIdPanel, "System Schematic", "GoToSystemSummary",
                                            "TCaspeIdentityForm.GoToSystemSummaryClick");
    content->addWidget(GoToSystemSummary, 0, Qt::AlignRight);
    content->addStretch(1);
}

void TCaspeIdentityForm::SetHelpContexts()
{
    SetHelpContext(CaspeIdPanel, kHelp);
}

void TCaspeIdentityForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TCaspeIdentityForm::UpdateDisplay()
{
    const TCaspeSystem* system = Device->System.get();
    if (!Device->Registered || !system) {
        FValues.ShowUnknown(*this);
        return;
    }
    const std::vector<QLabel*>& values = FValues.Texts();
    for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i)
        if (kRows[i].Object)
            SetStaticText(values[i], ValueTextOf(system->*kRows[i].Object));
    // Until seconds-on has been read there is no start time, rather than one in 1899.
    const TDateTime start = system->GetStartTime();
    SetStaticText(values[kLastResetRow], start != 0 ? DateTimeToStr(start) : TUnknownValueTexts::Unknown());
    SetStaticText(values[kInterfaceRow], QString::number(Device->Identity ? Device->Identity->Version : 0));
}

}  // namespace ovd
