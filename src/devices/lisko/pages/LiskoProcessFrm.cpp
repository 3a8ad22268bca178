#include "devices/lisko/pages/LiskoProcessFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/ProcessForm.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/Translations.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/LiskoRps.h"
#include "devices/lisko/LiskoSystem.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace ovd {
namespace {

constexpr int kComboHelp = 3180;
constexpr int kControlFunctionsHelp = 3142;

}  // namespace

TLiskoProcessForm::TLiskoProcessForm(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName,
                                     int levelsUp)
    : TStatusProcessPageOf(owner, node, parentControl, panelName)
{
    // With levelsUp at 1 the kit's own connection stays. Above that it must be removed first, or
    // one click would navigate twice.
    if (levelsUp > 1) {
        // The kit's button goes to the parent; these pages stand a level deeper.
        disconnect(GoToControlSummary, &QPushButton::clicked, this, nullptr);
        connect(GoToControlSummary, &QPushButton::clicked, this, [this, levelsUp] {
            RunGuarded("TLiskoProcessForm.GoToControlSummaryClick", [this, levelsUp] {
                TNode* target = &Node();
                // The climb stops at the topmost node when there are fewer than levelsUp
                // ancestors, so target is not null.
                for (int up = 0; up < levelsUp && target->GetParent(); ++up)
                    target = target->GetParent();
                if (Browser())
                    Browser()->GoToNode(*target);
            });
        });
    }
}

QPushButton* TLiskoProcessForm::AddCommand(const char* caption, const char* name, std::function<TCommandCheck()> check,
                                           std::function<void()> click)
{
    // LeaveEditControl runs before click, so the command starts after the edit control has been
    // left.
    QPushButton* button = FPanel.AddButton(caption, name, [this, click = std::move(click)] {
        LeaveEditControl();
        click();
    });
    // UpdateDisplay calls the stored check without testing it, so it must not be an empty
    // function.
    FCommands.push_back({button, std::move(check)});
    return button;
}

void TLiskoProcessForm::ShowTimeAndOffset(QLabel* timeRemaining, QLabel* offset, bool running,
                                          const TMibObject* increment)
{
    const TMibObject* minutes = Device->Equalise ? Device->Equalise->MinutesRemaining.get() : nullptr;
    const double remaining = ProcessNumberOf(minutes);
    // The finite test also guards the cast, since converting NaN or infinity to an integer is
    // undefined. The fraction is cut, not rounded: 12.9 minutes shows as 12.
    if (running && std::isfinite(remaining))
        SetStaticText(timeRemaining, QString::number(static_cast<long long>(std::trunc(remaining))));
    else
        SetStaticText(timeRemaining, TranslateText(QStringLiteral("N/A")));
    const double incrementValue = ProcessNumberOf(increment);
    const double value = running && std::isfinite(incrementValue) ? incrementValue : 0.0;
    const TMibObject* floatVoltage = Device->System ? Device->System->FloatVoltage.get() : nullptr;
    SetStaticText(offset, floatVoltage && floatVoltage->GetSpec()
                              ? floatVoltage->GetSpec()->FormatReal(static_cast<float>(value))
                              : QString::number(value));
}

void TLiskoProcessForm::ShowValueOrNA(QLabel* text, const TMibObject* obj)
{
    SetStaticText(text, obj ? obj->GetValueAsString() : TranslateText(QStringLiteral("N/A")));
}

// The order matters: EnableOwnControls comes after EnableByRight so that a page's own conditions
// have the last word on its controls.
void TLiskoProcessForm::UpdateDisplay()
{
    ShowProcess();
    for (const TCommand& command : FCommands)
        ShowCommandCheck(command.Button, command.Check());
    FPanel.Edits.EnableByRight();
    EnableOwnControls();
    FPanel.FitContent();
}

void TLiskoProcessForm::SetPageHelp(int page, int status, QWidget* combo)
{
    SetHelpContext(this, page);
    SetHelpContext(ContentPanel, page);
    SetHelpContext(StatusText, status);
    SetHelpContext(combo, kComboHelp);
    SetHelpContext(GoToControlSummary, kControlFunctionsHelp);
}

}  // namespace ovd
