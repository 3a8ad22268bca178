#include "devices/belko/pages/BelkoIdentityFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/SchematicValues.h"
#include "alarms/AlarmNotifier.h"
#include "core/DateTime.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/BelkoSystemElement.h"
#include "i18n/forms/HelpContext.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

// One row of the page: its caption, help topic and what it shows of a registered Belko.
struct TBelkoIdentityRow {
    const char* Caption;
    const char* Name;
    int Help;
    QString (*Text)(const TBelko& belko);
};

template <TMibObject* TBelkoSystem::*Member>
QString SystemText(const TBelko& belko)
{
    return ValueTextOf(belko.System ? belko.System.get()->*Member : nullptr);
}

QString LastResetText(const TBelko& belko)
{
    // Not known until seconds-on has been read.
    if (!belko.System || belko.System->LastResetTime == 0)
        return TUnknownValueTexts::Unknown();
    return DateTimeToStr(belko.System->LastResetTime);
}

QString InterfaceVersionText(const TBelko& belko)
{
    return belko.Identity ? QString::number(belko.Identity->Version) : TUnknownValueTexts::Unknown();
}

const TBelkoIdentityRow kRows[] = {
    {"System Type", "SystemType", 2312, &SystemText<&TBelkoSystem::SystemType>},
    {"System Location", "SystemLocation", 2314, &SystemText<&TBelkoSystem::Location>},
    {"System Serial Number", "SystemSerialNumber", 2316, &SystemText<&TBelkoSystem::SystemSerialNumber>},
    {"TarselP Address", "BelkoAddress", 2318, &SystemText<&TBelkoSystem::Address>},
    {"Baud Rate", "BaudRate", 2320, &SystemText<&TBelkoSystem::BaudRate>},
    {"Run Up Date", "RunUpDate", 2322, &SystemText<&TBelkoSystem::RunUpDate>},
    {"Last Reset On", "LastResetOn", 2323, &LastResetText},
    {"Configuration Name", "ConfigurationName", 2324, &SystemText<&TBelkoSystem::ConfigurationName>},
    {"CPU Serial Number", "CpuSerialNumber", 2325, &SystemText<&TBelkoSystem::SerialNumber>},
    {"Software Version", "SoftwareVersion", 2326, &SystemText<&TBelkoSystem::SoftwareVersion>},
    {"Hardware Version", "HardwareVersion", 2327, &SystemText<&TBelkoSystem::HardwareVersion>},
    {"Interface Version", "InterfaceVersion", 2328, &InterfaceVersionText},
};

constexpr int kValueChars = 34;

}  // namespace

TBelkoIdentityForm::TBelkoIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoForm(owner, node, parentControl)
{
    BelkoIdPanel = NewContentPanel(*this, "BelkoIdPanel");
    auto* content = new QVBoxLayout(BelkoIdPanel);
    auto* grid = new QGridLayout;
    content->addLayout(grid);
    FRows = std::make_unique<TCaptionedRows>(BelkoIdPanel, grid, Qt::AlignRight | Qt::AlignVCenter);
    for (const TBelkoIdentityRow& row : kRows) {
        QLabel* value = FValues.AddRow(*FRows, row.Caption, row.Name, 0);
        value->setMinimumWidth(value->fontMetrics().averageCharWidth() * kValueChars);
    }
    GoToSystemSummary = NewGoToParentButton(*this, BelkoIdPanel, "System Schematic", "GoToSystemSummary",
                                            "TBelkoIdentityForm.GoToSystemSummaryClick");
    content->addWidget(GoToSystemSummary, 0, Qt::AlignRight);
    content->addStretch(1);
}

void TBelkoIdentityForm::showEvent(QShowEvent* e)
{
    TBelkoForm::showEvent(e);
    // Translated captions may have changed their widths.
    for (QLabel* value : FValues.Texts())
        AlignLabels(FRows->FindCaption(value), value, nullptr);
}

void TBelkoIdentityForm::SetHelpContexts()
{
    SetHelpContext(this, 2310);
    SetHelpContext(BelkoIdPanel, 2310);
    for (size_t i = 0; i < std::size(kRows); ++i)
        SetHelpContext(FValues.Texts()[i], kRows[i].Help);
    SetHelpContext(GoToSystemSummary, 2131);
}

void TBelkoIdentityForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TBelkoIdentityForm::UpdateDisplay()
{
    if (!Device->Registered) {
        FValues.ShowUnknown(*this);
        return;
    }
    for (size_t i = 0; i < std::size(kRows); ++i)
        SetStaticText(FValues.Texts()[i], kRows[i].Text(*Device));
}

}  // namespace ovd
