#include "devices/ryndo/pages/RyndoControlSummaryFrm.h"

#include "app/controls/Arrow.h"
#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/ControlSummaryPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/UnknownValueTexts.h"
#include "app/pages/ValueText.h"
#include "core/TemperatureScale.h"
#include "devices/framework/StateAppearance.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/common/RyndoMeasurements.h"
#include "devices/ryndo/pages/RyndoPageParts.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kGelvoSummaryHelp = 8020;
constexpr int kSummaryHelp = 10008020;
constexpr int kSummaryValueWidth = 64;
constexpr int kArrowLength = 24;
const QColor kArrowColour(Qt::darkBlue);

using TElementField = TRyndoControlElement* TRyndoPageParts::*;

// A process button: its name and caption, the child node of "Control Processes" it opens (stored
// untranslated) and the element whose state it shows.
struct TProcessButtonDef {
    const char* Name;
    const char* Caption;
    const char* Target;
    TElementField Element;
};

const TProcessButtonDef kProcessButtons[] = {
    {"EButton", "Equalise", "Equalise", &TRyndoPageParts::Equalise},
    {"BTButton", "Battery Test", "Battery Test", &TRyndoPageParts::BatteryTest},
    {"FCButton", "Fast Charge", "Fast Charge", &TRyndoPageParts::FastCharge},
    {"TCButton", "Temp Comp", "Temperature Compensation", &TRyndoPageParts::TC},
    {"BCLButton", "Battery Current Limit", "Battery Current Limit", &TRyndoPageParts::BCL},
};

TArrow* NewArrow(QWidget* parent, TLineDirection direction)
{
    auto* arrow = new TArrow(parent);
    arrow->SetLineDirection(direction);
    arrow->SetLinePen(QPen(kArrowColour));
    arrow->SetArrowHeadPen(QPen(kArrowColour));
    arrow->SetBrush(QBrush(kArrowColour));
    // The arrow spans its cell along its direction, so that it joins the blocks either side.
    if (arrow->IsHorizontal()) {
        arrow->setFixedHeight(arrow->height());
        arrow->setMinimumWidth(kArrowLength);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        arrow->setFixedWidth(arrow->width());
        arrow->setMinimumHeight(kArrowLength / 2);
        arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return arrow;
}

}  // namespace

template <class TBase>
TRyndoControlSummaryOf<TBase>::TRyndoControlSummaryOf(QWidget* owner, TNode& node, QWidget* parentControl,
                                                       const char* panelName, int helpContext)
    : TBase(owner, node, parentControl), FHelpContext(helpContext)
{
    ContentPanel = NewContentPanel(*this, panelName);
    auto* grid = new QGridLayout(ContentPanel);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);

    // A block of the diagram: its caption over its value.
    const auto block = [&](QWidget* value, const char* caption, int row, int column) {
        auto* frame = new QFrame(ContentPanel);
        frame->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(4, 2, 4, 2);
        auto* label = new QLabel(QString::fromLatin1(caption), frame);
        label->setAlignment(Qt::AlignCenter);
        label->setBuddy(value);
        value->setParent(frame);
        layout->addWidget(label);
        layout->addWidget(value, 0, Qt::AlignHCenter);
        grid->addWidget(frame, row, column);
        return label;
    };
    const auto text = [&](const char* name) {
        return NewValueText(nullptr, name, TUnknownValueTexts::Unknown(), kSummaryValueWidth, Qt::AlignCenter);
    };
    const auto arrow = [&](TLineDirection direction, int row, int column, Qt::Alignment alignment) {
        grid->addWidget(NewArrow(ContentPanel, direction), row, column, alignment);
    };

    // Left: the limits and readings the processes act on.
    MaxVoltageValue = text("MaxVoltageValue");
    block(MaxVoltageValue, "Max Voltage (V)", 0, 0);
    FloatVoltageValue = new QLineEdit(TUnknownValueTexts::Unknown());
    FloatVoltageValue->setObjectName(QStringLiteral("FloatVoltageValue"));
    FloatVoltageValue->setFixedWidth(kSummaryValueWidth);
    FloatVoltageValue->setAlignment(Qt::AlignCenter);
    block(FloatVoltageValue, "Float Voltage (V)", 1, 0);
    MinVoltageValue = text("MinVoltageValue");
    block(MinVoltageValue, "Min Voltage (V)", 2, 0);
    BatteryTempValue = text("BatteryTempValue");
    BatteryTempLabel = block(BatteryTempValue, "Battery Temp (dC)", 3, 0);
    BatteryCurrentValue = text("BatteryCurrentValue");
    block(BatteryCurrentValue, "Battery Current (A)", 4, 0);

    // Middle: the processes, each fed from the left and feeding the operating voltage.
    std::vector<TOurSpeedButton*> buttons;
    for (int row = 0; row < static_cast<int>(std::size(kProcessButtons)); ++row) {
        const TProcessButtonDef& def = kProcessButtons[row];
        arrow(TLineDirection::ldRight, row, 1, Qt::AlignVCenter);
        auto* button = NewProcessButton(*this, ContentPanel, def.Name, def.Caption, def.Target, {120, 36, true},
                                        "TRyndoControlSummaryForm.ProcessButtonClick");
        grid->addWidget(button, row, 2);
        arrow(TLineDirection::ldRight, row, 3, Qt::AlignVCenter);
        buttons.push_back(button);
    }
    EButton = buttons[0];
    BTButton = buttons[1];
    FCButton = buttons[2];
    TCButton = buttons[3];
    BCLButton = buttons[4];

    // Right: the voltage the processes settle on, down to the bus.
    OperatingVoltageValue = text("OperatingVoltageValue");
    block(OperatingVoltageValue, "Operating Voltage (V)", 0, 4);
    // The processes between the blocks feed the line down their left edge.
    arrow(TLineDirection::ldDown, 1, 4, Qt::AlignLeft);
    TargetVoltageValue = text("TargetVoltageValue");
    block(TargetVoltageValue, "Target Voltage (V)", 2, 4);
    arrow(TLineDirection::ldDown, 3, 4, Qt::AlignLeft);
    ControlVoltageValue = text("ControlVoltageValue");
    block(ControlVoltageValue, "Control Voltage (V)", 4, 4);
    arrow(TLineDirection::ldDown, 5, 4, Qt::AlignHCenter);
    BusVoltageValue = text("BusVoltageValue");
    block(BusVoltageValue, "Bus Voltage (V)", 6, 4);

    auto* avcPanel = new QFrame(ContentPanel);
    avcPanel->setObjectName(QStringLiteral("AVCPanel"));
    auto* avc = new QHBoxLayout(avcPanel);
    AVCStateImage = new QLabel(avcPanel);
    AVCStateImage->setObjectName(QStringLiteral("AVCStateImage"));
    AVCStateImage->setFixedSize(16, 16);
    avc->addWidget(AVCStateImage);
    avc->addWidget(new QLabel(QStringLiteral("Active Voltage Control"), avcPanel));
    grid->addWidget(avcPanel, 6, 0, 1, 3, Qt::AlignLeft);

    GoToSystemSummary = NewGoToParentButton(*this, ContentPanel, "System Schematic", "GoToSystemSummary",
                                            "TRyndoControlSummaryForm.GoToSystemSummaryClick");
    grid->addWidget(GoToSystemSummary, 7, 0, 1, 5, Qt::AlignRight);
    grid->setRowMinimumHeight(7, 40);

    this->WireEditControl(FloatVoltageValue);
    for (TOurSpeedButton* button : buttons)
        FLeds.push_back(std::make_unique<TLedSpeedButtonState>(*button, this->LedImageList));
    DrawAvcState();
}

template <class TBase>
TRyndoControlSummaryOf<TBase>::~TRyndoControlSummaryOf() = default;

template <class TBase>
TRyndoPageParts TRyndoControlSummaryOf<TBase>::Parts() const
{
    return RyndoPagePartsOf(this->Device());
}

template <class TBase>
void TRyndoControlSummaryOf<TBase>::Initialise()
{
    TBase::Initialise();
    FixDegreeSigns();
}

template <class TBase>
void TRyndoControlSummaryOf<TBase>::SetHelpContexts()
{
    SetHelpContext(this, FHelpContext);
    SetHelpContext(ContentPanel, FHelpContext);
}

template <class TBase>
void TRyndoControlSummaryOf<TBase>::FixDegreeSigns()
{
    BatteryTempLabel->setText(WithTemperatureUnit(BatteryTempLabel->text()));
}

template <class TBase>
void TRyndoControlSummaryOf<TBase>::SetScrollPanel()
{
    this->ScrollPanel->adjustSize();
}

template <class TBase>
void TRyndoControlSummaryOf<TBase>::UpdateDisplay()
{
    const TRyndoPageParts parts = Parts();
    std::uint8_t avc = 0;
    if (this->GetRps().Registered) {
        const TRyndoVoltages* voltages = parts.Voltages;
        const TRyndoBatteries* batteries = parts.Batteries;
        if (auto* floatVoltage = dynamic_cast<TEditableMibObject*>(voltages ? voltages->FloatVoltage : nullptr))
            this->ShowMibObjectInEdit(FloatVoltageValue, *floatVoltage);
        const std::pair<QLabel*, const TMibObject*> values[] = {
            {MaxVoltageValue, voltages ? voltages->MaxSystemVoltage : nullptr},
            {MinVoltageValue, voltages ? voltages->MinSystemVoltage : nullptr},
            {BatteryTempValue, batteries ? batteries->BatteryTemperature : nullptr},
            {BatteryCurrentValue, batteries ? batteries->BatteryCurrent : nullptr},
            {BusVoltageValue, voltages ? voltages->BusVoltage : nullptr},
            {ControlVoltageValue, voltages ? voltages->ControlVoltage : nullptr},
            {TargetVoltageValue, voltages ? voltages->TargetVoltage : nullptr},
            {OperatingVoltageValue, voltages ? voltages->OperatingVoltage : nullptr},
        };
        for (const auto& [label, obj] : values)
            this->SetStaticText(label, RyndoObjectText(obj));
        for (size_t i = 0; i < std::size(kProcessButtons); ++i) {
            const TRyndoControlElement* element = parts.*kProcessButtons[i].Element;
            FLeds[i]->SetState(element ? element->GetProcessState() : 0);
        }
        avc = parts.AVC ? parts.AVC->GetProcessState() : 0;
    } else {
        for (QLabel* value : {MaxVoltageValue, MinVoltageValue, BatteryTempValue, BatteryCurrentValue, BusVoltageValue,
                              ControlVoltageValue, TargetVoltageValue, OperatingVoltageValue})
            this->SetStaticText(value, TUnknownValueTexts::Unknown());
        if (this->CanUpdateControl(FloatVoltageValue))
            FloatVoltageValue->setText(TUnknownValueTexts::Unknown());
        for (const auto& led : FLeds)
            led->SetState(0);
        // Forgetting the state makes the next registration draw the image again.
        FAvcState = 0;
        DrawAvcState();
    }
    if (avc != FAvcState) {
        FAvcState = avc;
        DrawAvcState();
    }
    FloatVoltageValue->setEnabled(this->CanEdit());
}

template <class TBase>
void TRyndoControlSummaryOf<TBase>::DrawAvcState()
{
    ++FAvcDrawCount;
    AVCStateImage->clear();
    const auto led = static_cast<size_t>(GetStateAppearance(FAvcState).LedImage);
    if (led < this->LedImageList.size())
        AVCStateImage->setPixmap(this->LedImageList[led]);
}

template <class TBase>
void TRyndoControlSummaryOf<TBase>::BeginEdit()
{
    const TRyndoVoltages* voltages = Parts().Voltages;
    if (this->EditControl() != FloatVoltageValue || !voltages)
        return;
    if (auto* obj = dynamic_cast<TEditableMibObject*>(voltages->FloatVoltage))
        this->EditMibObject(*obj);
}

template <class TBase>
void TRyndoControlSummaryOf<TBase>::StoreEdit()
{
    if (this->EditControl() == FloatVoltageValue)
        this->StoreEditText3();
    TBase::StoreEdit();
}

template class TRyndoControlSummaryOf<TGelvoForm>;
template class TRyndoControlSummaryOf<THestaForm>;
template class TRyndoControlSummaryOf<TKembaForm>;
template class TRyndoControlSummaryOf<TJarolForm>;

TGelvoControlSummaryForm::TGelvoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoControlSummaryOf(owner, node, parentControl, "GelvoCSPanel", kGelvoSummaryHelp)
{
}

THestaControlSummaryForm::THestaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoControlSummaryOf(owner, node, parentControl, "HestaCSPanel", kSummaryHelp)
{
}

TKembaControlSummaryForm::TKembaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoControlSummaryOf(owner, node, parentControl, "KembaCSPanel", kSummaryHelp)
{
}

TJarolControlSummaryForm::TJarolControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoControlSummaryOf(owner, node, parentControl, "JarolCSPanel", kSummaryHelp)
{
}

}  // namespace ovd
