/*
 * Picks and builds the row widget for one Pontal channel and gives such rows their shared
 * behaviour. The kind comes from the interfaces a live channel offers, or from its stored type and
 * the member's model when it is away, and then indexes a table of factories. The base panel keeps
 * its controls in FRow, each with the view it belongs to. UpdatePanel drives the rest: it shows
 * the controls of the current view, enables the edits, fills in the texts and then lays out the
 * row.
 */
#include "devices/pontal/pages/ChannelPanel.h"

#include "app/pages/RPSFrm.h"
#include "app/shell/AppGlobals.h"
#include "core/Translations.h"
#include "devices/framework/PontalChannels.h"
#include "devices/framework/RpsList.h"
#include "devices/pontal/PontalChannel.h"
#include "devices/pontal/PontalChannelTypes.h"
#include "devices/pontal/pages/ChannelPanels.h"
#include "devices/pontal/pages/DigitalOutputPanel.h"
#include "mib/EditableMibObject.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <functional>

namespace ovd {
namespace {

const QColor kCaptionColour = QColor(0x00, 0x00, 0x80);

// The stored channel types that name a Mini member's kind only with the member's model.
constexpr std::uint8_t kStoredAnalogInputWithUnits = 1;
constexpr std::uint8_t kStoredAnalogState = 4;

// A member whose Identity is null counts as Fyrna, so KindOfStoredChannel gives it the plain
// panels and not the Mini ones.
TMonitorType ModelOf(const TRps& rps)
{
    return rps.Identity ? rps.Identity->MonitorType : TMonitorType::Fyrna;
}

bool IsFixedLabelModel(TMonitorType model)
{
    using enum TMonitorType;
    return model == Dumar || model == Eskel || model == Hesta || model == Jarol || model == Eskel_00c;
}

// The first match wins, so a kind that needs two interfaces is tested before the kind that needs
// just one of them. A channel with both IDigitalInputChannel and IDigitalInputAlarmChannel would
// otherwise end as plain DigitalInput. The same goes for analog states with alarms and analog
// inputs with units.
TChannelPanelKind KindOfLiveChannel(IChannel& live, TChannelPanelKind stored)
{
    using enum TChannelPanelKind;
    // The fold is true only when the channel offers every interface named.
    const auto offers = [&live]<class... TKinds>() { return (... && (dynamic_cast<TKinds*>(&live) != nullptr)); };
    if (offers.operator()<IDigitalInputChannel, IDigitalInputAlarmChannel>())
        return MiniDigitalInput;
    if (offers.operator()<IDigitalInputChannel>())
        return DigitalInput;
    if (offers.operator()<IDigitalOutputChannel>())
        return DigitalOutput;
    if (offers.operator()<IDigitalStateChannel>())
        return DigitalState;
    if (offers.operator()<IAlarmChannel>())
        return AlarmChannel;
    if (offers.operator()<IAnalogStateChannel, IAnalogStateAlarmChannel>())
        return MiniAnalogState;
    if (offers.operator()<IAnalogStateChannel>())
        return AnalogState;
    if (offers.operator()<IAnalogInputChannel, IAnalogInputUnitsChannel>())
        return DumarAnalogInput;
    if (offers.operator()<IFrequencyInputChannel>())
        return FrequencyInput;
    if (offers.operator()<IAnalogOutputChannel>())
        return AnalogOutput;
    if (offers.operator()<IAnalogInputChannel>())
        return AnalogInput;
    // A channel of no known kind shows as its stored type says.
    return stored;
}

// Used while the channel cannot be asked itself. The type alone does not settle the kind: type 6
// gives MiniDigitalInput for a member of any model but Fyrna, and DigitalInput for a Fyrna or when
// the member is not found. Types without a case show as AnalogInput.
TChannelPanelKind KindOfStoredChannel(std::uint8_t type, const TRps* member)
{
    using enum TChannelPanelKind;
    const bool mini = member && ModelOf(*member) != TMonitorType::Fyrna;
    switch (type) {
    case kStoredAnalogInputWithUnits:
        return member && IsFixedLabelModel(ModelOf(*member)) ? DumarAnalogInput : AnalogInput;
    case 3:
        return AnalogOutput;
    case kStoredAnalogState:
        return mini ? MiniAnalogState : AnalogState;
    case 5:
        return DigitalState;
    case 6:
    case 7:
        return mini ? MiniDigitalInput : DigitalInput;
    case 8:
        return FrequencyInput;
    case 9:
    case 10:
        return DigitalOutput;
    case 11:
        return AlarmChannel;
    default:
        return AnalogInput;
    }
}

using TPanelFactory = std::function<std::unique_ptr<TChannelPanel>(TPontalChannel&, IChannelPanelPage&, QWidget*)>;

// Returns the panel as its base class, so that the factories of all panel classes fit one table.
template <class TPanel>
TPanelFactory PanelOf()
{
    return [](TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent) {
        return std::unique_ptr<TChannelPanel>(std::make_unique<TPanel>(channel, page, parent));
    };
}

// By TChannelPanelKind.
const std::array<TPanelFactory, 11>& PanelFactories()
{
    // The position is the numeric value of the kind. A new kind needs its factory at the same
    // place and a larger array, or CreateChannelPanel builds the wrong panel or reads past the
    // end.
    static const std::array<TPanelFactory, 11> factories = {
        PanelOf<TAnalogInputPanel>(),    PanelOf<TDumarAnalogInputPanel>(), PanelOf<TAnalogOutputPanel>(),
        PanelOf<TAnalogStatePanel>(),    PanelOf<TMiniAnalogStatePanel>(),  PanelOf<TDigitalStatePanel>(),
        PanelOf<TDigitalInputPanel>(),   PanelOf<TMiniDigitalInputPanel>(), PanelOf<TFrequencyInputPanel>(),
        PanelOf<TDigitalOutputPanel>(),  PanelOf<TAlarmChannelPanel>(),
    };
    return factories;
}

// A lookup that throws is treated like a device that is not in the list, so callers have only null
// to handle.
TRps* FindMember(int rpsId)
{
    try {
        return GetRpsList().FindRps(rpsId);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

// Severity counts only while the alarm is active: 8 gives picture 3, 7 gives 2, 5 gives 1, and
// anything outside 4 to 8 gives 0.
int BellImageIndex(bool active, int severity)
{
    if (!active)
        return kBellInactive;
    switch (severity) {
    case 8:
        return 3;
    case 6:
    case 7:
        return 2;
    case 4:
    case 5:
        return 1;
    default:
        return 0;
    }
}

TChannelPanelKind SelectChannelPanelKind(const TPontalChannel& channel)
{
    const TRps* member = FindMember(channel.GetRpsId());
    const TChannelPanelKind stored = KindOfStoredChannel(channel.GetChannelType(), member);
    IChannel* live = channel.GetLiveChannel();
    // The live channel is trusted over the stored type only when the channel is both available and
    // present.
    return channel.IsAvailable() && live ? KindOfLiveChannel(*live, stored) : stored;
}

std::unique_ptr<TChannelPanel> CreateChannelPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
{
    return PanelFactories()[static_cast<std::size_t>(SelectChannelPanelKind(channel))](channel, page, parent);
}

// ---- TChannelPanel ----

TChannelPanel::TChannelPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : QWidget(parent), FChannel(channel), FPage(page)
{
    // The base controls are made before those of a derived panel. A derived class that wants its
    // own control between them uses MoveInRow.
    setAutoFillBackground(true);
    resize(parent ? parent->width() : 0, kRowHeight);
    LabelCaption = NewCaption("Label", voConfiguration);
    LabelCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AlphaLabelEdit = NewEdit(voConfiguration, kAlphaLabelEditWidth);
    GroupCaption = NewCaption("Group", voConfiguration);
    GroupEdit = NewEdit(voConfiguration, kGroupEditWidth);
    DisplayLabel = AddToRow(new QLabel(this), voRealtime, 0);
    DisplayLabel->setFixedSize(kDisplayLabelWidth, kValueTextHeight);
    DisplayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TChannelPanel::~TChannelPanel() = default;

bool TChannelPanel::Available() const
{
    return FChannel.IsAvailable();
}

IChannel* TChannelPanel::LiveChannel() const
{
    return FChannel.GetLiveChannel();
}

TRps* TChannelPanel::Member() const
{
    return FindMember(FChannel.GetRpsId());
}

// Editing needs an available channel, a member that is found and online, and a form that allows
// it.
bool TChannelPanel::CanEditChannel() const
{
    if (!Available())
        return false;
    const TRps* member = Member();
    return member && member->IsOnline() && Form().CanEdit();
}

// The steps build on each other: LayoutRow skips hidden controls and sizes labels by their text,
// so visibility and texts must be settled before it runs.
void TChannelPanel::UpdatePanel()
{
    if (ApplicationShuttingDown())
        return;
    UpdateVisibility();
    UpdateEnabledState();
    if (ConfigurationView)
        ShowConfigurationView();
    else
        ShowRealtimeView();
    LayoutRow();
    const TRps* member = Member();
    setToolTip(TranslateFormat(QStringLiteral("%s %d from %s"),
                               {ChannelTypeDisplayName(FChannel.GetChannelType()), FChannel.GetChannelNumber(),
                                member ? member->Name : QString()}));
}

// Null means that there is nothing to edit behind the control, either because the channel is away
// or because the control is not one of the two base edits.
TMibObject* TChannelPanel::GetMibObjectForControl(const QWidget* control) const
{
    const IChannel* live = Available() ? LiveChannel() : nullptr;
    if (!live)
        return nullptr;
    if (control == GroupEdit)
        return live->GetGroupObject();
    if (control == AlphaLabelEdit)
        return live->GetAlphaLabelObject();
    return nullptr;
}

void TChannelPanel::UpdateVisibility()
{
    // Each control belongs to one view, so switching views hides one set and shows the other.
    for (const TRowEntry& entry : FRow)
        entry.Control->setVisible(entry.View == (ConfigurationView ? voConfiguration : voRealtime));
}

void TChannelPanel::UpdateEnabledState()
{
    const bool editable = CanEditChannel();
    AlphaLabelEdit->setEnabled(editable);
    GroupEdit->setEnabled(editable);
}

void TChannelPanel::ShowConfigurationView()
{
    if (const IChannel* live = Available() ? LiveChannel() : nullptr) {
        ShowObjectInEdit(AlphaLabelEdit, live->GetAlphaLabelObject());
        ShowObjectInEdit(GroupEdit, live->GetGroupObject());
    } else {
        // The label is kept with the Pontal's channel and can be shown while the device is away;
        // the group is shown as unknown.
        AlphaLabelEdit->setText(FChannel.GetAlphaLabel());
        GroupEdit->setText(QStringLiteral("?"));
    }
}

void TChannelPanel::ShowRealtimeView()
{
    const IChannel* live = Available() ? LiveChannel() : nullptr;
    const TMibObject* label = live ? live->GetAlphaLabelObject() : nullptr;
    // A label object implies a live channel, so live is not null in the first branch. Without one
    // the Pontal's own record supplies the text.
    DisplayLabel->setText(label ? ChannelShownLabel(label->GetValueAsString(), live->GetChannelType(), live->GetChannelNumber())
                                : FChannel.GetShownLabel());
}

// New entries go to the end of the row. Edits and combo boxes are also wired to the form; labels
// take no input and are not.
void TChannelPanel::AddRowEntry(QWidget* control, TViewOf view, int gap)
{
    FRow.push_back({control, view, gap});
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control))
        Form().WireEditControl(control);
}

void TChannelPanel::SetViewOf(QWidget* control, TViewOf view)
{
    for (TRowEntry& entry : FRow)
        if (entry.Control == control)
            entry.View = view;
}

// The entry keeps its view and gap when it moves. If either control is not in the row, nothing
// changes.
void TChannelPanel::MoveInRow(QWidget* control, QWidget* after)
{
    const auto at = [this](const QWidget* w) {
        return std::find_if(FRow.begin(), FRow.end(), [w](const TRowEntry& e) { return e.Control == w; });
    };
    const auto from = at(control);
    if (from == FRow.end() || at(after) == FRow.end())
        return;
    const TRowEntry entry = *from;
    FRow.erase(from);
    // The place is looked up again because the erase invalidates iterators from the erased entry
    // on.
    FRow.insert(std::next(at(after)), entry);
}

QLabel* TChannelPanel::NewCaption(const char* text, TViewOf view)
{
    auto* caption = AddToRow(new QLabel(TranslateText(QString::fromLatin1(text)), this), view, kCaptionGap);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, kCaptionColour);
    caption->setPalette(palette);
    caption->adjustSize();
    return caption;
}

// A width of 0 or less leaves the width open, and LayoutRow then fits it to the text.
QLabel* TChannelPanel::NewValueText(TViewOf view, int width, int gap)
{
    auto* text = AddToRow(new QLabel(this), view, gap);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    text->setAlignment(Qt::AlignCenter);
    if (width > 0)
        text->setFixedSize(width, kValueTextHeight);
    else
        text->setFixedHeight(kValueTextHeight);
    return text;
}

QLineEdit* TChannelPanel::NewEdit(TViewOf view, int width, int gap)
{
    auto* edit = AddToRow(new QLineEdit(this), view, gap);
    edit->setFixedWidth(width);
    return edit;
}

QLabel* TChannelPanel::NewBell()
{
    // 5 pixels right of the state text before it.
    auto* bell = AddToRow(new QLabel(this), voRealtime, 5);
    ShowBell(bell, kBellInactive);
    return bell;
}

// The index is also kept as a property, since the picture alone does not tell which bell is shown.
// The fixed size makes LayoutRow leave the label's size alone.
void TChannelPanel::ShowBell(QLabel* bell, int index)
{
    const QPixmap picture = Page().BellImage(index);
    bell->setPixmap(picture);
    bell->setFixedSize(picture.size());
    bell->setProperty("ovdBell", index);
}

// Places the shown controls from the left, centred in height. The gap belongs to the control on
// its right and is dropped for the first one shown: a 40 pixel text followed by a bell with gap 5
// puts them at 0 and 45.
void TChannelPanel::LayoutRow()
{
    int x = 0;
    bool first = true;
    for (const TRowEntry& entry : FRow) {
        QWidget* control = entry.Control;
        // isHidden looks at the control's own flag, so the layout also works before the panel
        // itself is on screen, when isVisible would be false for all of them.
        if (control->isHidden())
            continue;
        // A minimum width of 0 marks a label without a fixed width; the others keep the width they
        // were given.
        if (qobject_cast<QLabel*>(control) && control->minimumWidth() == 0)
            control->adjustSize();
        if (!first)
            x += entry.Gap;
        control->move(x, (kRowHeight - control->height()) / 2);
        x += control->width();
        first = false;
    }
}

// A missing object and one whose value has not been set both read as a question mark.
QString TChannelPanel::ObjectText(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetValueAsString() : QStringLiteral("?");
}

// An editable object is left to the form to show. For others, null included, the text is replaced
// only if the form lets the control be updated.
void TChannelPanel::ShowObjectInEdit(QLineEdit* edit, TMibObject* obj)
{
    if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
        Form().ShowMibObjectInEdit(edit, *editable);
    else if (Form().CanUpdateControl(edit))
        edit->setText(ObjectText(obj));
}

}  // namespace ovd
