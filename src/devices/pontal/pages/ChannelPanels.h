/*
 * Declares one panel class per kind of channel, each adding labels and edits to the common row and
 * overriding the steps that fill, enable or show them. Variants for particular devices derive from
 * the plain panel of their kind and hide, replace or extend its controls, inheriting its help
 * page. A panel with an edit of its own must override both GetMibObjectForControl, so the edit
 * reaches an object, and UpdateEnabledState. The control pointers are set in the constructors and
 * stay the same afterwards.
 */
#pragma once
// The channel panels of the inputs, states, outputs' analogue kind and alarms; the digital output
// has its own file. Each adds its captions and values to the row of TChannelPanel.

#include "devices/pontal/pages/ChannelPanel.h"

namespace ovd {

// The input is read-only here: its value and units are labels, so it needs no control lookup of
// its own.
class TAnalogInputPanel : public TChannelPanel {
public:
    TAnalogInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);
    int HelpContext() const override { return 6108; }

    QLabel* UnitsCaption = nullptr;
    // Configuration view's units, framed; UnitsLabel holds the same units, unframed, behind the
    // realtime value.
    QLabel* UnitsText = nullptr;
    QLabel* ValueText = nullptr;
    QLabel* UnitsLabel = nullptr;

protected:
    // Overridden because the units pair depends on the live channel as well as on the view.
    void UpdateVisibility() override;
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;
};

// An input whose units come from its value's item: the label is the device's own, shown read-only.
class TDumarAnalogInputPanel : public TAnalogInputPanel {
public:
    TDumarAnalogInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);

    // Stands in the row where the hidden AlphaLabelEdit would be and repeats its text.
    QLabel* ReadOnlyLabel = nullptr;

protected:
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;
};

// The one panel here whose realtime value is an edit, so the output can be set from that view.
class TAnalogOutputPanel : public TChannelPanel {
public:
    TAnalogOutputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);
    int HelpContext() const override { return 6107; }
    TMibObject* GetMibObjectForControl(const QWidget* control) const override;

    QLabel* UnitsCaption = nullptr;
    QLabel* UnitsText = nullptr;
    QLineEdit* ValueEdit = nullptr;
    QLabel* UnitsLabel = nullptr;

protected:
    // Enables ValueEdit only once a numeric value has been read.
    void UpdateEnabledState() override;
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;
};

// Offers the threshold as an edit in the configuration view; the state itself is only shown.
class TAnalogStatePanel : public TChannelPanel {
public:
    TAnalogStatePanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);
    int HelpContext() const override { return 6105; }
    TMibObject* GetMibObjectForControl(const QWidget* control) const override;

    QLabel* ThresholdCaption = nullptr;
    QLineEdit* ThresholdEdit = nullptr;
    QLabel* ThresholdTypeCaption = nullptr;
    QLabel* ThresholdTypeText = nullptr;
    // Shows "Active" or "Inactive", translated, for a boolean value, and the value's own text
    // otherwise.
    QLabel* StateText = nullptr;

protected:
    void UpdateEnabledState() override;
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;
};

// A Mini model's analogue state: an alarm with its severity and bell; its label is the device's.
class TMiniAnalogStatePanel : public TAnalogStatePanel {
public:
    TMiniAnalogStatePanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);

    QLabel* ReadOnlyLabel = nullptr;
    QLabel* SeverityCaption = nullptr;
    QLabel* SeverityText = nullptr;
    QLabel* Bell = nullptr;

protected:
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;
};

// Adds no edits, so lookup and enabling are left to the base class.
class TDigitalStatePanel : public TChannelPanel {
public:
    TDigitalStatePanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);
    int HelpContext() const override { return 6104; }

    QLabel* InputStateCaption = nullptr;
    QLabel* InputStateText = nullptr;
    QLabel* StateText = nullptr;

protected:
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;
};

class TDigitalInputPanel : public TChannelPanel {
public:
    TDigitalInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);
    int HelpContext() const override { return 6101; }

    QLabel* ActiveStateCaption = nullptr;
    // Text supplied by the channel itself, not read from an object.
    QLabel* ActiveStateText = nullptr;
    QLabel* StateText = nullptr;

protected:
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;
};

// A Mini model's digital input: an alarm with its severity and bell.
class TMiniDigitalInputPanel : public TDigitalInputPanel {
public:
    TMiniDigitalInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);

    QLabel* SeverityCaption = nullptr;
    QLabel* SeverityText = nullptr;
    QLabel* Bell = nullptr;

protected:
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;
};

// Has no configuration controls beyond those of the base class.
class TFrequencyInputPanel : public TChannelPanel {
public:
    TFrequencyInputPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);
    int HelpContext() const override { return 6106; }

    QLabel* ValueText = nullptr;
    QLabel* UnitsLabel = nullptr;

protected:
    void ShowRealtimeView() override;
};

class TAlarmChannelPanel : public TChannelPanel {
public:
    TAlarmChannelPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);
    int HelpContext() const override { return 6103; }

    QLabel* SeverityCaption = nullptr;
    QLabel* SeverityText = nullptr;
    // Reduced to active, inactive or "?", whatever wording the device uses for its state.
    QLabel* StateText = nullptr;
    QLabel* Bell = nullptr;

protected:
    void ShowConfigurationView() override;
    void ShowRealtimeView() override;
};

}  // namespace ovd
