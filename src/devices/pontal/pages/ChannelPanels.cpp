/*
 * Builds the rows for the channel kinds and fills them from the live channel. Each constructor
 * appends its controls to the base class's row, so the order of the calls is the order on screen,
 * and names the view each control shows in. The show methods keep no channel state: on every call
 * they ask Live for the interface they need, get null while the channel is unavailable or of
 * another kind, and then fall back to question marks or blanks. Most overrides run their parent
 * first and then write their own controls; the realtime views of the two Mini panels go through a
 * shared helper instead.
 */
#include "devices/pontal/pages/ChannelPanels.h"

#include "app/pages/RPSFrm.h"
#include "core/Translations.h"
#include "devices/framework/PontalChannels.h"
#include "devices/pontal/PontalChannel.h"
#include "devices/pontal/PontalChannelTypes.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <functional>

namespace ovd {
namespace {

// The same text that ObjectText gives for a missing or unset object, so a row reads alike whether
// a text comes from an object or from a channel method.
const QString kUnknown = QStringLiteral("?");

// A framed units text: the units with a blank either side.
QString FramedUnits(const QString& units)
{
    // "mA" becomes " mA " and an unknown unit " ? ". The label that shows it is sized to its text,
    // so the blanks are what keeps the units off the frame.
    return QLatin1Char(' ') + units + QLatin1Char(' ');
}

// Takes a pointer to any type with GetAlarmState, so the analogue state and digital input alarm
// interfaces can share it. A null pointer gives "?".
QString SeverityOf(const auto* alarm)
{
    return alarm ? AlarmPriorityName(alarm->GetAlarmState()) : kUnknown;
}

// The states that count as an active alarm channel, compared without regard to case.
constexpr const char* kActiveAlarmStates[] = {"alarm-active", "Active-Major", "Active-Minor", "Active-Critical",
                                              "Active-Warning"};

// Anything not listed counts as inactive, the empty string included, so a caller has to sort out
// unset values before asking.
bool IsActiveAlarmState(const QString& state)
{
    // The whole text has to match, not a prefix: "ACTIVE-MAJOR" is found, while "Active" alone is
    // not.
    for (const char* active : kActiveAlarmStates)
        if (state.compare(QLatin1String(active), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A Mini alarm channel's realtime row: its label, state text and bell while its state is known.
template <class TAlarm>
void ShowMiniAlarmRow(const TPontalChannel& channel, const IChannel* live, const TAlarm* alarm,
                      const TMibObject* value, QLabel* displayLabel, QLabel* stateText,
                      const std::function<void(int)>& showBell)
{
    // A label object exists only when live does, so the branch below may use live freely. Without
    // one the label stored for the channel is shown.
    const TMibObject* label = live ? live->GetAlphaLabelObject() : nullptr;
    displayLabel->setText(label ? ChannelShownLabel(label->GetValueAsString(), live->GetChannelType(), live->GetChannelNumber())
                                : channel.GetShownLabel());
    // The value is only tested for having arrived, its content is not shown: text and bell both
    // come from the alarm interface. Either one missing gives "?" and the inactive bell.
    if (alarm && value && value->GetValueIsSet()) {
        QString text;
        alarm->GetActiveText(text);
        stateText->setText(text);
        showBell(BellImageIndex(alarm->IsActive(), alarm->GetAlarmState()));
    } else {
        stateText->setText(kUnknown);
        showBell(kBellInactive);
    }
}

}  // namespace

// ---- analogue input ----

TAnalogInputPanel::TAnalogInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TChannelPanel(channel, page, parent)
{
    // Width 0 lets the frame fit the units text, whereas the value keeps a fixed width. The
    // realtime units are a plain label without a frame, which is why they are added through
    // AddToRow directly.
    UnitsCaption = NewCaption("Units", voConfiguration);
    UnitsText = NewValueText(voConfiguration, 0);
    ValueText = NewValueText(voRealtime, kValueTextWidth, kValueGap);
    UnitsLabel = AddToRow(new QLabel(this), voRealtime, kValueGap);
}

void TAnalogInputPanel::UpdateVisibility()
{
    // The parent goes first so that the two calls at the end have the last word on the units
    // controls.
    TChannelPanel::UpdateVisibility();
    // An input without a units object has no units to configure.
    const auto* input = Live<IAnalogInputChannel>();
    // While no live input is known the caption stays, with "?" beside it; only a live input that
    // lacks the object hides the pair. In the realtime view the result is false in any case.
    const bool units = ConfigurationView && (!input || input->GetUnitsObject());
    UnitsCaption->setVisible(units);
    UnitsText->setVisible(units);
}

void TAnalogInputPanel::ShowConfigurationView()
{
    TChannelPanel::ShowConfigurationView();
    const auto* input = Live<IAnalogInputChannel>();
    // Both a missing input and a missing units object end as null here, which ObjectText turns
    // into "?".
    const TMibObject* units = input ? input->GetUnitsObject() : nullptr;
    UnitsText->setText(FramedUnits(ObjectText(units)));
}

void TAnalogInputPanel::ShowRealtimeView()
{
    TChannelPanel::ShowRealtimeView();
    const auto* input = Live<IAnalogInputChannel>();
    ValueText->setText(ObjectText(input ? input->GetValueObject() : nullptr));
    const TMibObject* units = input ? input->GetUnitsObject() : nullptr;
    // Units that are missing or not yet read leave the label blank, unlike the value before it,
    // which shows "?".
    UnitsLabel->setText(units && units->GetValueIsSet() ? units->GetValueAsString() : QString());
}

TDumarAnalogInputPanel::TDumarAnalogInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TAnalogInputPanel(channel, page, parent)
{
    // The edit is hidden but stays in use: the configuration view still reads its text. The
    // read-only label is appended last, after the units, so it has to be moved to the edit's place
    // in the row.
    SetViewOf(AlphaLabelEdit, voNever);
    ReadOnlyLabel = NewValueText(voConfiguration, kAlphaLabelEditWidth);
    MoveInRow(ReadOnlyLabel, AlphaLabelEdit);
}

void TDumarAnalogInputPanel::ShowConfigurationView()
{
    TAnalogInputPanel::ShowConfigurationView();
    // Copies from the hidden edit, so it must follow the parent call, which brings the edit up to
    // date.
    ReadOnlyLabel->setText(AlphaLabelEdit->text());
}

void TDumarAnalogInputPanel::ShowRealtimeView()
{
    TAnalogInputPanel::ShowRealtimeView();
    // Replaces what the parent put in the units label. A channel without this interface keeps the
    // parent's text.
    if (const auto* units = Live<IAnalogInputUnitsChannel>()) {
        QString text;
        units->GetUnitsText(text);
        UnitsLabel->setText(text);
    }
}

// ---- analogue output ----

TAnalogOutputPanel::TAnalogOutputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TChannelPanel(channel, page, parent)
{
    UnitsCaption = NewCaption("Units", voConfiguration);
    UnitsText = NewValueText(voConfiguration, 0);
    ValueEdit = NewEdit(voRealtime, kValueTextWidth);
    UnitsLabel = AddToRow(new QLabel(this), voRealtime, kValueGap);
}

// The edit flow finds the object to change through this method, so each edit a panel adds needs a
// branch here. The object is looked up anew on each call and is null while the channel is
// unavailable; other controls are left to the parent.
TMibObject* TAnalogOutputPanel::GetMibObjectForControl(const QWidget* control) const
{
    if (control == ValueEdit) {
        const auto* output = Live<IAnalogOutputChannel>();
        return output ? output->GetValueObject() : nullptr;
    }
    return TChannelPanel::GetMibObjectForControl(control);
}

void TAnalogOutputPanel::UpdateEnabledState()
{
    TChannelPanel::UpdateEnabledState();
    const auto* output = Live<IAnalogOutputChannel>();
    // The cast accepts a null pointer, so a missing value object and one that cannot be edited
    // both give null and leave the edit disabled.
    const auto* value = output ? dynamic_cast<const TEditableMibObject*>(output->GetValueObject()) : nullptr;
    // Besides the right to edit, the output must have delivered a value that is a number. NaN is
    // tested on the polled value, not on what the edit holds.
    ValueEdit->setEnabled(CanEditChannel() && value && value->GetValueIsSet()
                          && !std::isnan(value->GetPolledRealValue()));
}

void TAnalogOutputPanel::ShowConfigurationView()
{
    TChannelPanel::ShowConfigurationView();
    const auto* output = Live<IAnalogOutputChannel>();
    UnitsText->setText(FramedUnits(ObjectText(output ? output->GetUnitsObject() : nullptr)));
}

void TAnalogOutputPanel::ShowRealtimeView()
{
    TChannelPanel::ShowRealtimeView();
    const auto* output = Live<IAnalogOutputChannel>();
    // Goes through ShowObjectInEdit rather than ObjectText because this value can be edited and
    // may have a pending change to show.
    ShowObjectInEdit(ValueEdit, output ? output->GetValueObject() : nullptr);
    const TMibObject* units = output ? output->GetUnitsObject() : nullptr;
    UnitsLabel->setText(units && units->GetValueIsSet() ? units->GetValueAsString() : QString());
}

// ---- analogue states ----

TAnalogStatePanel::TAnalogStatePanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TChannelPanel(channel, page, parent)
{
    // The threshold can be edited while its type is only shown as text.
    ThresholdCaption = NewCaption("Threshold", voConfiguration);
    ThresholdEdit = NewEdit(voConfiguration, kValueTextWidth);
    ThresholdTypeCaption = NewCaption("Threshold Type", voConfiguration);
    ThresholdTypeText = NewValueText(voConfiguration);
    StateText = NewValueText(voRealtime);
}

TMibObject* TAnalogStatePanel::GetMibObjectForControl(const QWidget* control) const
{
    // The same lookup as for the analogue output's value, here for the threshold.
    if (control == ThresholdEdit) {
        const auto* state = Live<IAnalogStateChannel>();
        return state ? state->GetThresholdObject() : nullptr;
    }
    return TChannelPanel::GetMibObjectForControl(control);
}

void TAnalogStatePanel::UpdateEnabledState()
{
    TChannelPanel::UpdateEnabledState();
    // Needs no value read beforehand, unlike the edit of the analogue output.
    ThresholdEdit->setEnabled(CanEditChannel());
}

void TAnalogStatePanel::ShowConfigurationView()
{
    TChannelPanel::ShowConfigurationView();
    const auto* state = Live<IAnalogStateChannel>();
    ShowObjectInEdit(ThresholdEdit, state ? state->GetThresholdObject() : nullptr);
    // Set first so that "?" remains when there is no live channel to supply the type.
    QString type = kUnknown;
    if (state)
        state->GetThresholdTypeText(type);
    ThresholdTypeText->setText(type);
}

void TAnalogStatePanel::ShowRealtimeView()
{
    TChannelPanel::ShowRealtimeView();
    const auto* state = Live<IAnalogStateChannel>();
    // An unset value or one without a spec must not be read as a flag; it takes the last branch,
    // where ObjectText gives "?" for null or unset.
    const TMibObject* value = state ? state->GetValueObject() : nullptr;
    // A state a member keeps as a flag reads in the words of the group's data log.
    if (value && value->GetValueIsSet() && value->GetSpec() && value->GetSpec()->GetSysType() == TSysType::stBoolean)
        StateText->setText(TranslateText(value->GetBooleanValue() ? QStringLiteral("Active") : QStringLiteral("Inactive")));
    else
        StateText->setText(ObjectText(value));
}

TMiniAnalogStatePanel::TMiniAnalogStatePanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TAnalogStatePanel(channel, page, parent)
{
    // Hidden for good, yet the parent's show methods go on writing to these controls, so they must
    // exist. The threshold edit stays visible and editable.
    SetViewOf(AlphaLabelEdit, voNever);
    SetViewOf(ThresholdTypeCaption, voNever);
    SetViewOf(ThresholdTypeText, voNever);
    ReadOnlyLabel = NewValueText(voConfiguration, kAlphaLabelEditWidth);
    MoveInRow(ReadOnlyLabel, AlphaLabelEdit);
    SeverityCaption = NewCaption("Severity", voConfiguration);
    SeverityText = NewValueText(voConfiguration);
    Bell = NewBell();
}

void TMiniAnalogStatePanel::ShowConfigurationView()
{
    TAnalogStatePanel::ShowConfigurationView();
    SeverityText->setText(SeverityOf(Live<IAnalogStateAlarmChannel>()));
    // Must come after the parent call, since it copies the text of the hidden label edit.
    ReadOnlyLabel->setText(AlphaLabelEdit->text());
}

void TMiniAnalogStatePanel::ShowRealtimeView()
{
    // The parent's realtime view is not called, so a change made there does not reach this row;
    // the helper writes the display label, state and bell itself. The bell is passed as a callback
    // because ShowBell is a protected member that a free function cannot call. The callback is
    // used only during the call, so capturing this is enough.
    const auto* state = Live<IAnalogStateChannel>();
    ShowMiniAlarmRow(Channel(), Live<IChannel>(), Live<IAnalogStateAlarmChannel>(),
                     state ? state->GetValueObject() : nullptr, DisplayLabel, StateText,
                     [this](int index) { ShowBell(Bell, index); });
}

// ---- digital states and inputs ----

TDigitalStatePanel::TDigitalStatePanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TChannelPanel(channel, page, parent)
{
    InputStateCaption = NewCaption("Input State", voConfiguration);
    InputStateText = NewValueText(voConfiguration);
    StateText = NewValueText(voRealtime);
}

void TDigitalStatePanel::ShowConfigurationView()
{
    TChannelPanel::ShowConfigurationView();
    const auto* state = Live<IDigitalStateChannel>();
    // The two views read different objects: the configured input state here, the current value in
    // the realtime view.
    InputStateText->setText(ObjectText(state ? state->GetInputStateObject() : nullptr));
}

void TDigitalStatePanel::ShowRealtimeView()
{
    TChannelPanel::ShowRealtimeView();
    const auto* state = Live<IDigitalStateChannel>();
    StateText->setText(ObjectText(state ? state->GetValueObject() : nullptr));
}

TDigitalInputPanel::TDigitalInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TChannelPanel(channel, page, parent)
{
    ActiveStateCaption = NewCaption("Active State", voConfiguration);
    ActiveStateText = NewValueText(voConfiguration);
    StateText = NewValueText(voRealtime);
}

void TDigitalInputPanel::ShowConfigurationView()
{
    TChannelPanel::ShowConfigurationView();
    // Keeps "?" when no live digital input is there to fill in the text.
    QString text = kUnknown;
    if (const auto* input = Live<IDigitalInputChannel>())
        input->GetActiveStateText(text);
    ActiveStateText->setText(text);
}

void TDigitalInputPanel::ShowRealtimeView()
{
    TChannelPanel::ShowRealtimeView();
    const auto* input = Live<IDigitalInputChannel>();
    StateText->setText(ObjectText(input ? input->GetValueObject() : nullptr));
}

TMiniDigitalInputPanel::TMiniDigitalInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TDigitalInputPanel(channel, page, parent)
{
    // The label edit is left in place, so unlike the Mini analogue state this channel's label can
    // still be edited.
    SeverityCaption = NewCaption("Severity", voConfiguration);
    SeverityText = NewValueText(voConfiguration);
    Bell = NewBell();
}

void TMiniDigitalInputPanel::ShowConfigurationView()
{
    TDigitalInputPanel::ShowConfigurationView();
    SeverityText->setText(SeverityOf(Live<IDigitalInputAlarmChannel>()));
}

void TMiniDigitalInputPanel::ShowRealtimeView()
{
    // As with the Mini analogue state, the helper replaces the parent's realtime view. The three
    // Live calls ask the same channel for three interfaces, and each may be null on its own.
    const auto* input = Live<IDigitalInputChannel>();
    ShowMiniAlarmRow(Channel(), Live<IChannel>(), Live<IDigitalInputAlarmChannel>(),
                     input ? input->GetValueObject() : nullptr, DisplayLabel, StateText,
                     [this](int index) { ShowBell(Bell, index); });
}

// ---- frequency and alarm channels ----

TFrequencyInputPanel::TFrequencyInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TChannelPanel(channel, page, parent)
{
    // Both controls belong to the realtime view; the configuration row is that of the base class
    // alone.
    ValueText = NewValueText(voRealtime);
    UnitsLabel = AddToRow(new QLabel(this), voRealtime, kValueGap);
}

void TFrequencyInputPanel::ShowRealtimeView()
{
    TChannelPanel::ShowRealtimeView();
    const auto* input = Live<IFrequencyInputChannel>();
    const TMibObject* value = input ? input->GetValueObject() : nullptr;
    // A non-null value implies a non-null input, so the units can be asked for without another
    // test.
    if (value && value->GetValueIsSet()) {
        ValueText->setText(value->GetValueAsString());
        QString units;
        input->GetUnitsText(units);
        UnitsLabel->setText(units);
    } else {
        ValueText->setText(kUnknown);
        // The units stay readable while the frequency is unknown: the row then shows "?" followed
        // by "Hz".
        UnitsLabel->setText(QStringLiteral("Hz"));
    }
}

TAlarmChannelPanel::TAlarmChannelPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent)
    : TChannelPanel(channel, page, parent)
{
    SeverityCaption = NewCaption("Severity", voConfiguration);
    SeverityText = NewValueText(voConfiguration);
    StateText = NewValueText(voRealtime);
    Bell = NewBell();
}

void TAlarmChannelPanel::ShowConfigurationView()
{
    TChannelPanel::ShowConfigurationView();
    const auto* alarm = Live<IAlarmChannel>();
    // This interface reports its severity through GetSeverity rather than GetAlarmState, so
    // SeverityOf does not fit.
    SeverityText->setText(alarm ? AlarmPriorityName(alarm->GetSeverity()) : kUnknown);
}

void TAlarmChannelPanel::ShowRealtimeView()
{
    TChannelPanel::ShowRealtimeView();
    const auto* alarm = Live<IAlarmChannel>();
    // Null whenever alarm is null, so the branches after the first test may use alarm unchecked.
    const TMibObject* value = alarm ? alarm->GetValueObject() : nullptr;
    if (!value || !value->GetValueIsSet()) {
        StateText->setText(kUnknown);
        ShowBell(Bell, kBellInactive);
    } else if (IsActiveAlarmState(value->GetStringValue())) {
        StateText->setText(TranslateText(QStringLiteral("Active")));
        // The state text only decides between active and inactive; the bell is graded by the
        // channel's severity. "Active-Minor" on a channel of severity 3 therefore gets the bell
        // for 3.
        ShowBell(Bell, BellImageIndex(true, alarm->GetSeverity()));
    } else {
        StateText->setText(TranslateText(QStringLiteral("Inactive")));
        ShowBell(Bell, kBellInactive);
    }
}

}  // namespace ovd
