/*
 * Builds and refreshes two forms of the same page, one with values in captioned rows and one as a
 * grid diagram, both filling the control pointers of TSummaryControls. The constructors create the
 * widgets first, then wire the float voltage field and attach a LED state to each process button.
 * After that, UpdateDisplay pulls data through the callbacks the page supplied: it fetches the
 * device's objects once, turns them into texts, and passes state codes to the LEDs. The LEDs are
 * matched to their buttons by index alone, so the button definitions, ProcessButtons and FLeds
 * must stay in the same order.
 */
#include "app/pages/ControlSummaryPanel.h"

#include "app/controls/Arrow.h"
#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/RPSFrm.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/ValueText.h"
#include "core/TemperatureScale.h"
#include "devices/framework/StateAppearance.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovd {
namespace {

// Width of the value fields in the row form only; the diagram takes its width from the design.
constexpr int kValueWidth = 80;
// Least length of a horizontal arrow; a vertical one may shrink to half of it, 12.
constexpr int kDiagramArrowLength = 24;
const QColor kDiagramArrowColour(Qt::darkBlue);

// Maps a value to the member of TObjects that holds its object, as a pointer to member, so that
// TControlDiagram::UpdateDisplay can apply it to a freshly fetched TObjects.
TMibObject* TControlSummaryPanel::TObjects::*ObjectOf(TSummaryValue value)
{
    using TObjects = TControlSummaryPanel::TObjects;
    switch (value) {
    case TSummaryValue::FloatVoltage: return &TObjects::FloatVoltage;
    case TSummaryValue::MaxVoltage: return &TObjects::MaxVoltage;
    case TSummaryValue::MinVoltage: return &TObjects::MinVoltage;
    case TSummaryValue::BatteryTemperature: return &TObjects::BatteryTemperature;
    case TSummaryValue::BatteryCurrent: return &TObjects::BatteryCurrent;
    case TSummaryValue::BusVoltage: return &TObjects::BusVoltage;
    case TSummaryValue::ControlVoltage: return &TObjects::ControlVoltage;
    case TSummaryValue::TargetVoltage: return &TObjects::TargetVoltage;
    case TSummaryValue::OperatingVoltage: return &TObjects::OperatingVoltage;
    }
    // Reached only by a number outside the enumerators; it keeps a return on every path.
    return &TObjects::FloatVoltage;
}

// In the Spaced look there are two glyphs: down for ldDown and right for every other direction.
// The other look draws a TArrow and passes the direction on unchanged.
QWidget* NewDiagramArrow(QWidget* parent, TLineDirection direction, TDiagramLook look)
{
    if (look == TDiagramLook::Spaced) {
        const bool down = direction == TLineDirection::ldDown;
        auto* glyph = new QLabel(down ? QStringLiteral("\u2193") : QStringLiteral("\u2192"), parent);
        glyph->setAlignment(Qt::AlignCenter);
        return glyph;
    }
    auto* arrow = new TArrow(parent);
    arrow->SetLineDirection(direction);
    arrow->SetLinePen(QPen(kDiagramArrowColour));
    arrow->SetArrowHeadPen(QPen(kDiagramArrowColour));
    arrow->SetBrush(QBrush(kDiagramArrowColour));
    // The arrow spans its cell along its direction, so that it joins the blocks either side.
    if (arrow->IsHorizontal()) {
        arrow->setFixedHeight(arrow->height());
        arrow->setMinimumWidth(kDiagramArrowLength);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        arrow->setFixedWidth(arrow->width());
        // Across its direction the arrow stays at its own width; along it, it may grow from 12
        // upwards to fill the row.
        arrow->setMinimumHeight(kDiagramArrowLength / 2);
        arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return arrow;
}

void PlaceInCell(QGridLayout& grid, QWidget* widget, const TDiagramCell& cell)
{
    // A cell that gives no alignment passes an empty one, which lets the widget fill the whole
    // cell.
    grid.addWidget(widget, cell.Row, cell.Column, cell.RowSpan, cell.ColumnSpan, cell.Alignment);
}

// A frame with no margins holding one widget, so that the frame carries the widget's name and help.
QFrame* NewWrapper(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    // Callers add their one widget through frame->layout(), so the layout has to exist on return.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

}  // namespace

// Makes the button and its click handler but no LED; both constructors attach that later through
// TLedSpeedButtonState.
TOurSpeedButton* NewProcessButton(TRPSForm& form, QWidget* parent, const char* name, const char* caption,
                                  const char* target, const TProcessButtonLook& look, const char* click)
{
    auto* button = new TOurSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (look.WordWrap)
        button->SetWordWrap(true);
    button->setMinimumSize(look.MinimumWidth, look.MinimumHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The handler keeps the raw target and click pointers, so both strings must live as long as
    // the button can be clicked. Giving the form as context ends the connection when the form is
    // destroyed, which protects the captured reference.
    QObject::connect(button, &QToolButton::clicked, &form, [&form, target, click] {
        // The form's node is read at the time of the click, not when the button is made.
        RunGuarded(click, [&] { GoToNodeBelow(form, form.Node(), {QString::fromLatin1(target)}); });
    });
    return button;
}

// Delegates to the general constructor with AddVoltageRows as the row builder. The callback runs
// inside that constructor, when the members are initialised but FObjects is still empty, so
// AddVoltageRows must not read it. UpdateDisplay, EditedObject and SetHelpContexts depend on what
// this constructor sets up; a panel with rows of its own has ShowStates and SetButtonHelp instead.
TControlSummaryPanel::TControlSummaryPanel(TRPSForm& form, const char* panelName, std::vector<TProcessButton> buttons,
                                           std::function<TObjects()> objects)
    : TControlSummaryPanel(form, TDesign{.PanelName = panelName}, std::move(buttons),
                           [this](TCaptionedRows& rows) { AddVoltageRows(rows); })
{
    FObjects = std::move(objects);
    // Must follow the delegated constructor, which creates FloatVoltageValue through
    // AddVoltageRows.
    form.WireEditControl(FloatVoltageValue);
}

TControlSummaryPanel::TControlSummaryPanel(TRPSForm& form, const TDesign& design, std::vector<TProcessButton> buttons,
                                           const std::function<void(TCaptionedRows&)>& addRows)
    : Panel(NewContentPanel(form, design.PanelName)), FForm(form), FButtons(std::move(buttons))
{
    auto* content = new QHBoxLayout(Panel);
    auto* valuesBox = new QGroupBox(Panel);
    if (design.ValuesName)
        valuesBox->setObjectName(QString::fromLatin1(design.ValuesName));
    auto* grid = new QGridLayout(valuesBox);
    content->addWidget(valuesBox, 0, Qt::AlignTop);
    // Kept as a member because FixDegreeSigns and Rows() still need the rows after construction.
    FRows = std::make_unique<TCaptionedRows>(valuesBox, grid, Qt::AlignRight | Qt::AlignVCenter);
    addRows(*FRows);

    auto* buttonColumn = new QVBoxLayout;
    content->addLayout(buttonColumn);
    // Walks FButtons, since the buttons parameter was moved from in the initialiser list and is
    // now empty.
    for (const TProcessButton& def : FButtons) {
        auto* panel = new QFrame(Panel);
        panel->setObjectName(QString::fromLatin1(def.PanelName));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        // At least 180 wide and 30 high, with WordWrap left at its default of false.
        auto* button = NewProcessButton(form, panel, def.Name, def.Caption, def.Target, {180, 30}, design.ButtonClick);
        layout->addWidget(button);
        buttonColumn->addWidget(panel);
        ProcessButtons.push_back(button);
        // Pushed together with ProcessButtons, one per definition, so index i means the same
        // process in FButtons, ProcessButtons and FLeds.
        FLeds.push_back(std::make_unique<TLedSpeedButtonState>(*button, form.LedImageList));
    }
    GoToSystemSummary = NewGoToParentButton(form, Panel, "System Schematic", "GoToSystemSummary", design.GoToClick);
    buttonColumn->addSpacing(12);
    buttonColumn->addWidget(GoToSystemSummary);
    // The stretches take up the spare space, keeping the buttons at the top and the content at the
    // left.
    buttonColumn->addStretch(1);
    content->addStretch(1);
}

// The float voltage is added on its own because it is an editable field; the other rows go through
// FValues, whose ShowUnknown resets them when the device is not registered.
void TControlSummaryPanel::AddVoltageRows(TCaptionedRows& rows)
{
    FloatVoltageValue = new QLineEdit(rows.Panel());
    FloatVoltageValue->setObjectName(QStringLiteral("FloatVoltageValue"));
    FloatVoltageValue->setFixedWidth(kValueWidth);
    rows.AddRow("Float Voltage (V)", FloatVoltageValue);
    const auto value = [&](const char* caption, const char* name) {
        return FValues.AddRow(rows, caption, name, kValueWidth);
    };
    MaxVoltageValue = value("Max Voltage (V)", "MaxVoltageValue");
    MinVoltageValue = value("Min Voltage (V)", "MinVoltageValue");
    // FixDegreeSigns later finds this caption through the value label and rewrites its unit.
    BatteryTempValue = value("Battery Temp (dC)", "BatteryTempValue");
    BatteryCurrentValue = value("Battery Current (A)", "BatteryCurrentValue");
    BusVoltageValue = value("Bus Voltage (V)", "BusVoltageValue");
    ControlVoltageValue = value("Control Voltage (V)", "ControlVoltageValue");
    TargetVoltageValue = value("Target Voltage (V)", "TargetVoltageValue");
    OperatingVoltageValue = value("Operating Voltage (V)", "OperatingVoltageValue");
}

// Defined here, where TLedSpeedButtonState is a complete type, as unique_ptr needs to delete it.
TControlSummaryPanel::~TControlSummaryPanel() = default;

void TControlSummaryPanel::FixDegreeSigns()
{
    if (QLabel* caption = FRows->FindCaption(BatteryTempValue))
        caption->setText(WithTemperatureUnit(TRPSForm::FixDegreeSign(caption->text())));
}

void TControlSummaryPanel::SetHelpContexts()
{
    SetHelpContext(&FForm, 2420);
    SetHelpContext(Panel, 2420);
    SetHelpContext(FloatVoltageValue, 2425);
    SetHelpContext(MaxVoltageValue, 2435);
    SetHelpContext(MinVoltageValue, 2436);
    SetHelpContext(BatteryTempValue, 2434);
    SetHelpContext(BatteryCurrentValue, 2428);
    SetHelpContext(BusVoltageValue, 2159);
    SetHelpContext(ControlVoltageValue, 2432);
    SetHelpContext(TargetVoltageValue, 2430);
    SetHelpContext(OperatingVoltageValue, 2427);
    SetButtonHelp(2131);
}

void TControlSummaryPanel::SetButtonHelp(int goToHelp)
{
    // The frames are found by the object names the constructor gave them, so a PanelName must be
    // unique within the panel. A name that is not found is skipped.
    for (const TProcessButton& def : FButtons)
        if (auto* panel = Panel->findChild<QWidget*>(QString::fromLatin1(def.PanelName)))
            SetHelpContext(panel, def.Help);
    SetHelpContext(GoToSystemSummary, goToHelp);
}

void TControlSummaryPanel::ShowStates(bool registered)
{
    // State() is queried only for a registered device. Its result is narrowed to eight bits, so
    // codes must lie in 0 to 255: 256 would wrap to 0 and show a dark LED.
    for (size_t i = 0; i < FButtons.size(); ++i)
        FLeds[i]->SetState(registered ? static_cast<std::uint8_t>(FButtons[i].State()) : 0);
}

void TControlSummaryPanel::UpdateDisplay(bool registered)
{
    if (registered) {
        // Fetched once per update, so all the fields below use the same set of object pointers.
        const TObjects objects = FObjects();
        // The cast gives null for a missing object as well as for one that is not editable; the
        // field then keeps the text it had.
        if (auto* floatVoltage = dynamic_cast<TEditableMibObject*>(objects.FloatVoltage))
            FForm.ShowMibObjectInEdit(FloatVoltageValue, *floatVoltage);
        FForm.SetStaticText(MaxVoltageValue, ValueTextOf(objects.MaxVoltage));
        FForm.SetStaticText(MinVoltageValue, ValueTextOf(objects.MinVoltage));
        FForm.SetStaticText(BatteryTempValue, ValueTextOf(objects.BatteryTemperature));
        FForm.SetStaticText(BatteryCurrentValue, ValueTextOf(objects.BatteryCurrent));
        FForm.SetStaticText(BusVoltageValue, ValueTextOf(objects.BusVoltage));
        FForm.SetStaticText(ControlVoltageValue, ValueTextOf(objects.ControlVoltage));
        FForm.SetStaticText(TargetVoltageValue, ValueTextOf(objects.TargetVoltage));
        FForm.SetStaticText(OperatingVoltageValue, ValueTextOf(objects.OperatingVoltage));
    } else {
        FValues.ShowUnknown(FForm);
        // The form decides whether the field's text may be replaced, so the old text can remain
        // after registration is lost.
        if (FForm.CanUpdateControl(FloatVoltageValue))
            FloatVoltageValue->setText(TUnknownValueTexts::Unknown());
    }
    ShowStates(registered);
    // Applied in both branches, because the right to edit is asked of the form and not derived
    // from registration.
    FloatVoltageValue->setEnabled(FForm.CanEdit());
}

TEditableMibObject* TControlSummaryPanel::EditedObject() const
{
    // Compares with the form's current edit control first, so the objects are fetched only when
    // this field is the one being edited.
    if (FForm.EditControl() != FloatVoltageValue)
        return nullptr;
    return dynamic_cast<TEditableMibObject*>(FObjects().FloatVoltage);
}

// The order of steps matters: AddBlock may create FloatVoltageValue before it is wired, AddButtons
// fills ProcessButtons before the LEDs are attached, and AddActiveVoltageControl creates the image
// DrawAvcState paints. Panel is declared before FDesign and so initialised first, which is why it
// takes its name from the parameter. FDesign is a copy, but its strings are still the caller's
// pointers and must outlive the diagram.
TControlDiagram::TControlDiagram(TRPSForm& form, const TControlDiagramDesign& design, TControlDiagramReads reads)
    : Panel(NewContentPanel(form, design.PanelName)), FForm(form), FDesign(design), FReads(std::move(reads))
{
    auto* grid = new QGridLayout(Panel);
    if (FDesign.Look == TDiagramLook::Compact) {
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(0);
    }
    for (const TDiagramBlock& block : FDesign.Blocks)
        AddBlock(*grid, block);
    for (const TDiagramArrow& arrow : FDesign.Arrows)
        PlaceInCell(*grid, NewDiagramArrow(Panel, arrow.Direction, FDesign.Look), arrow.Cell);
    AddButtons(*grid);
    AddActiveVoltageControl(*grid);
    AddGoTo(*grid);
    // Stays null when the design has no float voltage block, hence the checks on it throughout
    // this class.
    if (FloatVoltageValue)
        form.WireEditControl(FloatVoltageValue);
    // Follows ProcessButtons, which is in the design's order rather than the order of creation, so
    // FLeds[i] belongs to ButtonState(i).
    for (TOurSpeedButton* button : ProcessButtons)
        FLeds.push_back(std::make_unique<TLedSpeedButtonState>(*button, form.LedImageList));
    // Draws state 0, so the image matches FAvcState before the first UpdateDisplay and the draw
    // count starts at 1.
    DrawAvcState();
}

TControlDiagram::~TControlDiagram() = default;

// Creates the field for a block's value without a parent, records it in the matching
// TSummaryControls member, and leaves it to AddBlock to adopt it.
QWidget* TControlDiagram::NewBlockValue(const TDiagramBlock& block)
{
    if (block.Value == TSummaryValue::FloatVoltage) {
        FloatVoltageValue = new QLineEdit;
        FloatVoltageValue->setObjectName(QStringLiteral("FloatVoltageValue"));
        FloatVoltageValue->setFixedWidth(FDesign.ValueWidth);
        // In the Spaced look the field starts empty and gets its first text from UpdateDisplay.
        if (FDesign.Look == TDiagramLook::Compact) {
            FloatVoltageValue->setText(TUnknownValueTexts::Unknown());
            FloatVoltageValue->setAlignment(Qt::AlignCenter);
        }
        return FloatVoltageValue;
    }
    struct TNamed {
        const char* Name;
        QLabel* TSummaryControls::*Member;
    };
    // Pairs each read-only value with its object name and the member that will point to its label.
    // A new TSummaryValue needs an entry here and a case in ObjectOf.
    static const std::pair<TSummaryValue, TNamed> kNames[] = {
        {TSummaryValue::MaxVoltage, {"MaxVoltageValue", &TSummaryControls::MaxVoltageValue}},
        {TSummaryValue::MinVoltage, {"MinVoltageValue", &TSummaryControls::MinVoltageValue}},
        {TSummaryValue::BatteryTemperature, {"BatteryTempValue", &TSummaryControls::BatteryTempValue}},
        {TSummaryValue::BatteryCurrent, {"BatteryCurrentValue", &TSummaryControls::BatteryCurrentValue}},
        {TSummaryValue::BusVoltage, {"BusVoltageValue", &TSummaryControls::BusVoltageValue}},
        {TSummaryValue::ControlVoltage, {"ControlVoltageValue", &TSummaryControls::ControlVoltageValue}},
        {TSummaryValue::TargetVoltage, {"TargetVoltageValue", &TSummaryControls::TargetVoltageValue}},
        {TSummaryValue::OperatingVoltage, {"OperatingVoltageValue", &TSummaryControls::OperatingVoltageValue}},
    };
    for (const auto& [value, named] : kNames)
        if (value == block.Value) {
            QLabel* text = NewValueText(nullptr, named.Name, TUnknownValueTexts::Unknown(), FDesign.ValueWidth,
                                        Qt::AlignCenter);
            // If two blocks show the same value, the member points to the later label, while
            // FValues holds both and so both are refreshed.
            this->*named.Member = text;
            FValues.emplace_back(text, value);
            return text;
        }
    // Only a value absent from the table gets here; AddBlock uses the result without a check, so
    // each block's value must be listed.
    return nullptr;
}

void TControlDiagram::AddBlock(QGridLayout& grid, const TDiagramBlock& block)
{
    auto* frame = new QFrame(Panel);
    frame->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(frame);
    auto* caption = new QLabel(QString::fromLatin1(block.Caption), frame);
    caption->setAlignment(Qt::AlignCenter);
    QWidget* value = NewBlockValue(block);
    if (FDesign.Look == TDiagramLook::Compact) {
        layout->setContentsMargins(4, 2, 4, 2);
        // With a buddy set, Qt reads an ampersand in the caption as a shortcut mark that moves the
        // focus to the value.
        caption->setBuddy(value);
    } else {
        caption->setWordWrap(true);
    }
    // The value was made without a parent; from here on the frame owns it.
    value->setParent(frame);
    layout->addWidget(caption);
    layout->addWidget(value, 0, Qt::AlignHCenter);
    PlaceInCell(grid, frame, block.Cell);
    if (block.Value == TSummaryValue::BatteryTemperature)
        BatteryTempLabel = caption;
}

void TControlDiagram::AddButtons(QGridLayout& grid)
{
    // Made top to bottom, so that Tab walks the column as it is drawn.
    std::vector<size_t> drawn(FDesign.Buttons.size());
    // Sorts indices instead of the definitions, so the design's order is still known. With buttons
    // in rows 4, 2 and 2, drawn becomes 1, 2, 0: button 1 is made first, yet each lands in its own
    // slot of ProcessButtons.
    for (size_t i = 0; i < drawn.size(); ++i)
        drawn[i] = i;
    // The sort is stable, so buttons sharing a row keep the design's order.
    std::stable_sort(drawn.begin(), drawn.end(), [this](size_t a, size_t b) {
        return FDesign.Buttons[a].Cell.Row < FDesign.Buttons[b].Cell.Row;
    });
    // Sized in advance because the loop fills the slots out of order.
    ProcessButtons.resize(drawn.size());
    for (size_t i : drawn) {
        const TDiagramButton& def = FDesign.Buttons[i];
        QWidget* parent = Panel;
        QFrame* wrapper = nullptr;
        // Without a panel name the button goes into the grid directly, and its Help is not
        // applied, since SetHelpContexts looks panels up by name.
        if (def.PanelName)
            parent = wrapper = NewWrapper(Panel, def.PanelName);
        TOurSpeedButton* button = NewProcessButton(FForm, parent, def.Name, def.Caption, def.Target,
                                                   FDesign.ButtonLook, FDesign.ButtonClick);
        if (wrapper)
            wrapper->layout()->addWidget(button);
        PlaceInCell(grid, wrapper ? static_cast<QWidget*>(wrapper) : button, def.Cell);
        ProcessButtons[i] = button;
    }
}

void TControlDiagram::AddActiveVoltageControl(QGridLayout& grid)
{
    auto* frame = new QFrame(Panel);
    frame->setObjectName(QString::fromLatin1(FDesign.ActiveVoltageControl.Name));
    auto* layout = new QHBoxLayout(frame);
    AVCStateImage = new QLabel(frame);
    AVCStateImage->setObjectName(QStringLiteral("AVCStateImage"));
    // The Compact look fixes the image's size, so the frame does not shift when the image is
    // blank.
    if (FDesign.Look == TDiagramLook::Compact)
        AVCStateImage->setFixedSize(16, 16);
    else
        frame->setFrameShape(QFrame::Box);
    layout->addWidget(AVCStateImage);
    layout->addWidget(new QLabel(QStringLiteral("Active Voltage Control"), frame));
    PlaceInCell(grid, frame, FDesign.ActiveVoltageControl.Cell);
}

void TControlDiagram::AddGoTo(QGridLayout& grid)
{
    // The frame is made only when the design names it; otherwise the button itself takes the cell.
    QFrame* wrapper = FDesign.GoTo.Name ? NewWrapper(Panel, FDesign.GoTo.Name) : nullptr;
    GoToSystemSummary = NewGoToParentButton(FForm, wrapper ? static_cast<QWidget*>(wrapper) : Panel,
                                            "System Schematic", "GoToSystemSummary", FDesign.GoToClick);
    if (wrapper)
        wrapper->layout()->addWidget(GoToSystemSummary);
    PlaceInCell(grid, wrapper ? static_cast<QWidget*>(wrapper) : GoToSystemSummary, FDesign.GoTo.Cell);
    // The minimum applies to the whole grid row, including anything else placed in it.
    if (FDesign.GoToRowHeight > 0)
        grid.setRowMinimumHeight(FDesign.GoTo.Cell.Row, FDesign.GoToRowHeight);
}

void TControlDiagram::FixDegreeSigns()
{
    // The label exists only if the design has a battery temperature block. The current text is
    // rewritten in place, so a second call works on the result of the first.
    if (BatteryTempLabel)
        BatteryTempLabel->setText(WithTemperatureUnit(BatteryTempLabel->text()));
}

void TControlDiagram::SetHelpContexts()
{
    // Skips missing widgets and topic 0, which lets the calls below pass optional parts without
    // checking them.
    const auto help = [](QWidget* widget, int context) {
        if (widget && context)
            SetHelpContext(widget, context);
    };
    help(&FForm, FDesign.Help);
    help(Panel, FDesign.Help);
    for (const TDiagramBlock& block : FDesign.Blocks) {
        // FValues does not hold the float voltage, so its field is the starting choice and is
        // replaced when a label for the block's value is found.
        QWidget* value = FloatVoltageValue;
        for (const auto& [label, shown] : FValues)
            if (shown == block.Value)
                value = label;
        help(value, block.Help);
    }
    const auto panel = [&](const char* name, int context) {
        if (name)
            help(Panel->findChild<QWidget*>(QString::fromLatin1(name)), context);
    };
    for (const TDiagramButton& button : FDesign.Buttons)
        panel(button.PanelName, button.Help);
    panel(FDesign.ActiveVoltageControl.Name, FDesign.ActiveVoltageControl.Help);
    panel(FDesign.GoTo.Name, FDesign.GoTo.Help);
}

// Redraws the active voltage control image only when its state changes, except that each
// unregistered update draws it again. After construction the count is 1; a registered update with
// state 3 makes it 2, a repeat leaves it at 2, and an unregistered update makes it 3.
void TControlDiagram::UpdateDisplay(bool registered)
{
    std::uint8_t avc = 0;
    if (registered) {
        const TControlSummaryPanel::TObjects objects = FReads.Objects();
        if (auto* floatVoltage = dynamic_cast<TEditableMibObject*>(objects.FloatVoltage); floatVoltage && FloatVoltageValue)
            FForm.ShowMibObjectInEdit(FloatVoltageValue, *floatVoltage);
        // A missing object reaches Text as a null pointer, so the supplied function has to accept
        // null.
        for (const auto& [label, value] : FValues)
            FForm.SetStaticText(label, FReads.Text(objects.*ObjectOf(value)));
        for (size_t i = 0; i < FLeds.size(); ++i)
            FLeds[i]->SetState(static_cast<std::uint8_t>(FReads.ButtonState(i)));
        avc = static_cast<std::uint8_t>(FReads.ActiveVoltageControlState());
    } else {
        for (const auto& value : FValues)
            FForm.SetStaticText(value.first, TUnknownValueTexts::Unknown());
        if (FloatVoltageValue && FForm.CanUpdateControl(FloatVoltageValue))
            FloatVoltageValue->setText(TUnknownValueTexts::Unknown());
        for (const auto& led : FLeds)
            led->SetState(0);
        // Forgetting the state makes the next registration draw the image again.
        FAvcState = 0;
        DrawAvcState();
    }
    // After the unregistered branch both sides are 0, so the image is not drawn a second time.
    if (avc != FAvcState) {
        FAvcState = avc;
        DrawAvcState();
    }
    if (FloatVoltageValue)
        FloatVoltageValue->setEnabled(FForm.CanEdit());
}

void TControlDiagram::DrawAvcState()
{
    // Counts calls, including those that leave the image blank.
    ++FAvcDrawCount;
    AVCStateImage->clear();
    // The index is checked against the form's list after the cast, so a state without an image
    // there leaves the label cleared; a negative index would turn into a huge number and fail the
    // same check.
    const auto led = static_cast<size_t>(GetStateAppearance(FAvcState).LedImage);
    if (led < FForm.LedImageList.size())
        AVCStateImage->setPixmap(FForm.LedImageList[led]);
}

TEditableMibObject* TControlDiagram::EditedObject() const
{
    // The null check comes first because an absent field would otherwise match an edit control
    // that is null too.
    if (!FloatVoltageValue || FForm.EditControl() != FloatVoltageValue)
        return nullptr;
    return dynamic_cast<TEditableMibObject*>(FReads.Objects().FloatVoltage);
}

}  // namespace ovd
