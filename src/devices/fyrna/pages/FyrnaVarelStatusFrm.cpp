/*
 * Builds a page of numbered module panels and copies the status texts of a device's module element
 * into them. The constructor lays out the panels and fills ModulePanels and ModuleStatus, where
 * index 0 is module 1; the help contexts and the display update both work through those arrays.
 * UpdateDisplay looks the device and its element up afresh on each call, so the form holds no
 * pointer to either.
 */
#include "devices/fyrna/pages/FyrnaVarelStatusFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/ValueText.h"
#include "devices/fyrna/FyrnaChannelElement.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kPanelColumns = 4;

}  // namespace

TFyrnaVarelStatusForm::TFyrnaVarelStatusForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaForm(owner, node, parentControl)
{
    VarelScrollPanel = NewContentPanel(*this, "VarelScrollPanel");
    auto* content = new QVBoxLayout(VarelScrollPanel);
    auto* modules = new QGridLayout;
    content->addLayout(modules);
    for (int i = 0; i < kModuleCount; ++i) {
        auto* panel = new QFrame(VarelScrollPanel);
        panel->setObjectName(QStringLiteral("ModulePanel%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        auto* grid = new QGridLayout(panel);
        grid->addWidget(new QLabel(QStringLiteral("Module No."), panel), 0, 0, Qt::AlignRight);
        grid->addWidget(new QLabel(QString::number(i + 1), panel), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Status"), panel), 1, 0, Qt::AlignRight);
        QLabel* status = NewValueText(panel, "", QStringLiteral("?"), 100);
        status->setObjectName(QStringLiteral("ModuleStatus%1").arg(i + 1));
        grid->addWidget(status, 1, 1);
        // Division gives the row and the remainder the column: i = 5, module 6, lands in row 1,
        // column 1, and sixteen panels fill four rows.
        modules->addWidget(panel, i / kPanelColumns, i % kPanelColumns);
        ModulePanels[static_cast<size_t>(i)] = panel;
        ModuleStatus[static_cast<size_t>(i)] = status;
    }
    GoToSystemSchematic = NewGoToParentButton(*this, VarelScrollPanel, "System Schematic", "GoToSystemSchematic",
                                              "TFyrnaVarelStatusForm.GoToSystemSchematicClick");
    content->addWidget(GoToSystemSchematic, 0, Qt::AlignRight);
    // The stretch takes the spare height, so the panels stay together at the top.
    content->addStretch(1);
}

void TFyrnaVarelStatusForm::SetHelpContexts()
{
    SetHelpContext(this, 6010);
    SetHelpContext(VarelScrollPanel, 6012);
    for (QWidget* panel : ModulePanels)
        SetHelpContext(panel, 6011);
}

void TFyrnaVarelStatusForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TFyrnaVarelStatusForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    // An unregistered device puts the labels back to the "?" they were built with, so that
    // statuses read earlier do not linger.
    if (!fyrna.Registered) {
        for (QLabel* status : ModuleStatus)
            SetStaticText(status, QStringLiteral("?"));
        return;
    }
    // The element is reached through TFyrnar4 alone. For another release the cast gives null and
    // the labels keep their texts.
    const auto* release4 = dynamic_cast<const TFyrnar4*>(&fyrna);
    const TFyrnaVarelStatusElement* varel = release4 ? release4->VarelStatus : nullptr;
    if (!varel)
        return;
    // Modules beyond the element's count keep their texts.
    const int count = std::min(varel->GetModuleCount(), kModuleCount);
    for (int i = 0; i < count; ++i) {
        // A module without a status object keeps its text too.
        const TMibObject* obj = varel->GetModule(i).StatusObject;
        if (obj)
            SetStaticText(ModuleStatus[static_cast<size_t>(i)], obj->GetValueAsString());
    }
}

}  // namespace ovd
