#include "app/pages/IdentityPanel.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/RPSFrm.h"
#include "i18n/forms/HelpContext.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kValueChars = 34;

}  // namespace

TIdentityPanel::TIdentityPanel(TRPSForm& form, const char* panelName, std::vector<TRow> rows)
    : Panel(NewContentPanel(form, panelName)), FForm(form), FRowDefs(std::move(rows))
{
    auto* content = new QVBoxLayout(Panel);
    auto* grid = new QGridLayout;
    content->addLayout(grid);
    FRows = std::make_unique<TCaptionedRows>(Panel, grid, Qt::AlignRight | Qt::AlignVCenter);
    for (const TRow& row : FRowDefs) {
        QLabel* value = FValues.AddRow(*FRows, row.Caption, row.Name, 0);
        value->setMinimumWidth(value->fontMetrics().averageCharWidth() * kValueChars);
    }
    GoToSystemSummary = NewGoToParentButton(form, Panel, "System Schematic", "GoToSystemSummary",
                                            "TIdentityForm.GoToSystemSummaryClick");
    content->addWidget(GoToSystemSummary, 0, Qt::AlignRight);
    content->addStretch(1);
}

void TIdentityPanel::AlignLabels()
{
    for (QLabel* value : FValues.Texts())
        FForm.AlignLabels(FRows->FindCaption(value), value, nullptr);
}

void TIdentityPanel::SetHelpContexts()
{
    SetHelpContext(&FForm, 2310);
    SetHelpContext(Panel, 2310);
    for (size_t i = 0; i < FRowDefs.size(); ++i)
        SetHelpContext(FValues.Texts()[i], FRowDefs[i].Help);
    SetHelpContext(GoToSystemSummary, 2131);
}

void TIdentityPanel::UpdateDisplay(bool registered)
{
    if (!registered) {
        FValues.ShowUnknown(FForm);
        return;
    }
    for (size_t i = 0; i < FRowDefs.size(); ++i)
        FForm.SetStaticText(FValues.Texts()[i], FRowDefs[i].Text());
}

}  // namespace ovd
