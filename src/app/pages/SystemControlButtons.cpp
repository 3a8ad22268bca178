/*
 * Builds a column of navigation buttons, some with an LED, and keeps definitions, buttons and LEDs
 * in three vectors that share one index. A click passes its index to GoToTarget, which turns the
 * definition's captions into a node path for the browser. LayOut sizes the column from the
 * captions, and ShowLeds asks each definition for its state.
 */
#include "app/pages/SystemControlButtons.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "app/model/NodeList.h"
#include "app/pages/RPSFrm.h"
#include "devices/framework/Node.h"
#include "platform/Guarded.h"

#include <algorithm>

namespace ovd {
namespace {

constexpr int kButtonHeight = 25;
// Room for the LED beside a caption.
constexpr int kLedRoom = 32;

}  // namespace

TSystemControlButtons::TSystemControlButtons(TRPSForm& form, QWidget* content, std::vector<TButton> buttons,
                                             const char* where)
    : Panel(new QWidget(content)), FForm(form), FDefs(std::move(buttons))
{
    Panel->setObjectName(QStringLiteral("ControlPanel"));
    for (std::size_t i = 0; i < FDefs.size(); ++i) {
        auto* button = new TOurSpeedButton(Panel);
        button->setObjectName(QString::fromLatin1(FDefs[i].Name));
        button->setText(QString::fromLatin1(FDefs[i].Caption));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->SetMargin(4);
        FButtons.push_back(button);
        const int which = static_cast<int>(i);
        // The form is the context object, so the connection ends with it. The handler keeps this
        // and where, and both must stay valid for as long as clicks can arrive.
        QObject::connect(button, &QToolButton::clicked, &form,
                         [this, where, which] { RunGuarded(where, [&] { GoToTarget(which); }); });
        // A button without a state query gets a null entry, which keeps the LED indexes in step
        // with the buttons.
        FLeds.push_back(FDefs[i].State ? std::make_unique<TLedSpeedButtonState>(*button, form.LedImageList) : nullptr);
    }
}

TSystemControlButtons::~TSystemControlButtons() = default;

void TSystemControlButtons::LayOut(QPoint topLeft)
{
    int width = 0;
    // A caption 100 pixels wide with a size hint of 110 asks for 132, and the widest such need
    // sets the width for the whole column.
    for (TOurSpeedButton* button : FButtons)
        width = std::max({width, button->sizeHint().width(),
                          button->fontMetrics().horizontalAdvance(button->text()) + kLedRoom});
    for (std::size_t i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setGeometry(0, static_cast<int>(i) * kButtonHeight, width, kButtonHeight);
    Panel->setGeometry(topLeft.x(), topLeft.y(), width, static_cast<int>(FButtons.size()) * kButtonHeight);
}

void TSystemControlButtons::ShowLeds(bool registered)
{
    // The state queries run only for a registered device; otherwise the LED is set to 0 without
    // asking.
    for (std::size_t i = 0; i < FDefs.size(); ++i)
        if (FLeds[i])
            FLeds[i]->SetState(registered ? static_cast<std::uint8_t>(FDefs[i].State()) : 0);
}

std::uint8_t TSystemControlButtons::LedState(int button) const
{
    // The index isn't checked, so it must be that of an existing button.
    const auto& led = FLeds[static_cast<std::size_t>(button)];
    return led ? led->State() : 0;
}

void TSystemControlButtons::GoToTarget(int button) const
{
    TNodeList* list = FindNodeList();
    if (!FForm.Browser() || !list)
        return;
    // Captions "C" and "D" below a node at "A\B" make the path "A\B\C\D". If the lookup finds no
    // node, the browser stays where it is.
    QString path = FForm.Node().GetPath();
    for (const QString& caption : TargetOf(button))
        path += QLatin1Char('\\') + caption;
    if (TNode* target = list->FindNodeByPath(path))
        FForm.Browser()->GoToNode(*target);
}

}  // namespace ovd
