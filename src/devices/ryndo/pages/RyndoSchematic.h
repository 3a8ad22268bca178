#pragma once
// The schematic that every Gelvo, Hesta, Kemba and Jarol root page draws: the power system as a
// one-line diagram (AC supply, rectifiers, DC bus, load, battery) with the polled values beside
// its parts, a triangle for the direction of the battery current, the device's alarm summary as
// lamps that flash while an alarm is unacknowledged, and links to the rectifier page, the
// control processes and the device's web page. The models differ only in what their layout
// says and in the objects they show; each page says those and shares the rest.

#include "app/pages/SchematicForm.h"
#include "devices/ryndo/pages/RyndoFrm.h"

#include <QLabel>
#include <QLine>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QPushButton;

namespace ovd {

class TMibObject;
class TRpsAlarmList;

// Lamp colours as the device pages store them: red in the low byte, blue in the high byte.
inline constexpr unsigned kRyndoCriticalColour = 0xFF00FF;
inline constexpr unsigned kRyndoUrgentColour = 0x0000FF;
inline constexpr unsigned kRyndoNonUrgentColour = 0x00FFFF;
inline constexpr unsigned kRyndoLampOffColour = 0x808080;
inline constexpr int kRyndoLampFlashMs = 500;

// The direction of the battery current the triangle shows: +1 charging (point down, towards
// the battery), -1 discharging (point up), none when it is hidden: a device not registered, a
// value not yet polled, not a number, or too small to show at the object's decimals.
std::optional<int> BatteryCurrentDirection(const TMibObject* batteryCurrent, bool registered);
// The one-pixel rows that draw the triangle in a box of that size.
std::vector<QLine> BatteryTriangleRows(int width, int height, int direction);

// What the page of one model lays out.
struct TRyndoSchematicLayout {
    int PanelHeight = 409;
    int BatteryTemperatureTop = 189;
    bool HasAhDischarged = true;
    bool HasAuxTemperature = true;
    // The aux temperature value is written while its controls are hidden.
    bool AuxTemperatureSetWhileHidden = false;
    bool HasCriticalLamp = true;
    // The critical lamp is shown at the start (the Hesta shows it once it knows the interface).
    bool CriticalLampShown = true;
    // The urgent and non-urgent lamps are captioned "Major" and "Minor".
    bool SeverityCaptions = false;
    bool HasWebView = false;
    int HelpContext = 10008001;
};

// The model's objects behind the value fields (null: the interface has none), read at each redraw.
struct TRyndoSchematicObjects {
    const TMibObject* ACVoltsIn = nullptr;
    const TMibObject* BusVoltage = nullptr;
    const TMibObject* RectifierCurrent = nullptr;
    const TMibObject* LoadCurrent = nullptr;
    const TMibObject* SystemPower = nullptr;
    const TMibObject* BatteryCurrent = nullptr;
    const TMibObject* BatteryTemperature = nullptr;
    const TMibObject* AhDischarged = nullptr;
    const TMibObject* AuxTemperature = nullptr;
    bool AuxTemperatureVisible = false;
};

// A label that runs a handler when clicked (the diagram's rectifier image, the web-view link).
class TRyndoClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// The box the battery-current triangle is painted in.
class TRyndoTriangleBox : public QWidget {
public:
    using QWidget::QWidget;
    // +1 or -1; the box repaints when it changes.
    int Direction() const { return FDirection; }
    void SetDirection(int direction);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int FDirection = 0;
};

// One alarm lamp with its label: lit in its colour while its state is not 0, flashing with the
// timer while the state is its unacknowledged value.
struct TRyndoLamp {
    QLabel* Label = nullptr;
    QLabel* Lamp = nullptr;
    unsigned Colour = kRyndoLampOffColour;
    std::uint8_t Unacknowledged = 0;
    std::uint8_t State = 0;
    int LabelLeft = 0;
    int LampLeft = 0;
};

class TRyndoSchematic {
public:
    TRyndoSchematic(TRyndoForm& page, const TRyndoSchematicLayout& layout);
    ~TRyndoSchematic();
    TRyndoSchematic(const TRyndoSchematic&) = delete;
    TRyndoSchematic& operator=(const TRyndoSchematic&) = delete;

    // After the page is translated: sizes the texts, lays out the lamps, hides what is not shown.
    void FormCreate();
    void SetHelpContexts();
    void FixDegreeSigns();
    void SetScrollPanel();
    void PropertiesChanged();
    void UpdateDisplay(const TRyndoSchematicObjects& objects);
    void UpdateAlarmIndicators();
    // The lamps with the critical lamp or without it.
    void LayOutLamps(bool critical);
    // The urgent and non-urgent lamps captioned "Major" and "Minor", or "Urgent" and "Non-Urgent".
    void SetSeverityCaptions(bool severities);
    bool CriticalLampShown() const { return FCriticalShown; }
    bool SeverityCaptions() const { return FSeverityCaptions; }
    // The lamp's colour as shown now.
    QColor LampColour(const TRyndoLamp& lamp) const;

    // Handlers.
    void AlarmFlashTimerTimer();
    void GoToControlSummaryClick();
    void RectImageClick();
    void OpenWebViewLabelClick();

    QWidget* SchematicPanel = nullptr;
    QLabel* ACDistributionImage = nullptr;
    TRyndoClickLabel* RectImage = nullptr;
    QLabel* DCDistributionImage = nullptr;
    TRyndoTriangleBox* BattCurPaintBox = nullptr;
    QLabel* ACVoltsIn = nullptr;
    QLabel* BusVoltage = nullptr;
    QLabel* RectifierCurrent = nullptr;
    QLabel* LoadCurrent = nullptr;
    QLabel* SystemPower = nullptr;
    QLabel* BatteryCurrent = nullptr;
    QLabel* BatteryTemperature = nullptr;
    QLabel* BatteryTemperatureUnit = nullptr;
    QLabel* AhDischarged = nullptr;
    QLabel* AuxTempImage = nullptr;
    QLabel* AuxTempValue = nullptr;
    QLabel* AuxTempUnit = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* GoToControlSummary = nullptr;
    QWidget* AlarmPanel = nullptr;
    QLabel* AlarmsCaption = nullptr;
    QFrame* AlarmBevel = nullptr;
    TRyndoLamp CriticalLamp;
    TRyndoLamp UrgentLamp;
    TRyndoLamp NonUrgentLamp;
    TRyndoClickLabel* OpenWebViewLabel = nullptr;
    QTimer AlarmFlashTimer;

private:
    // The units of the values on the DC bus and where their wire ends.
    std::vector<std::pair<QLabel*, int>> FWireUnits;
    QLabel* NewValue(const char* name, int left, int top, int width, const char* hint, const char* unit,
                     QLabel** unitLabel = nullptr);
    // A value that sits on the DC bus: its unit takes the wire from the box to the next part of the
    // drawing (at wireEnd), clear of both.
    QLabel* NewWireValue(const char* name, int left, int top, int width, const char* hint, const char* unit, int wireEnd);
    // Each wire value's unit over its wire, at its text's size (once translated) or wider.
    void SpanWireUnits();
    void NewLamp(TRyndoLamp& lamp, const char* name, const char* caption, unsigned colour, std::uint8_t unacknowledged);
    void ShowAuxTemperature(bool visible);
    bool WebViewAvailable() const;
    void PaintLamp(const TRyndoLamp& lamp, bool lit);
    void GoToPage(const char* caption);
    // The panel as wide as its widest part (a long translated text) needs.
    void FitPanelWidth();

    TRyndoForm& FPage;
    const TRyndoSchematicLayout FLayout;
    bool FCriticalShown = false;
    bool FSeverityCaptions = false;
    bool FFlashLit = true;
};

// What the four schematic pages have in common for those who hold one of them.
class IRyndoSchematicPage {
public:
    virtual ~IRyndoSchematicPage() = default;
    virtual TRyndoSchematic& GetSchematic() = 0;
};

// The page base of the four schematics on the kit's schematic kind: TBase is the model's base form;
// TState, when given, the page's saved view state, which holds a choice the page does not use.
template <class TBase, class TState = void>
class TRyndoSchematicFormOf : public TSchematicFormOf<TBase, TState>, public IRyndoSchematicPage {
public:
    TRyndoSchematicFormOf(QWidget* owner, TNode& node, QWidget* parentControl, const TRyndoSchematicLayout& layout)
        : TSchematicFormOf<TBase, TState>(owner, node, parentControl), Schematic(*this, layout)
    {
    }

    TRyndoSchematic& GetSchematic() override { return Schematic; }
    void FixDegreeSigns() override { Schematic.FixDegreeSigns(); }
    void PropertiesChanged() override { Schematic.PropertiesChanged(); }
    void UpdateAlarmIndicators() override { Schematic.UpdateAlarmIndicators(); }

    TRyndoSchematic Schematic;

protected:
    void FormCreate() override { Schematic.FormCreate(); }
    void SetHelpContexts() override { Schematic.SetHelpContexts(); }
    void SetScrollPanel() override { Schematic.SetScrollPanel(); }
    void UpdateDisplay() override { Schematic.UpdateDisplay(Objects()); }
    // The model's objects as the device is bound now.
    virtual TRyndoSchematicObjects Objects() const = 0;
};

// The saved view state of the Gelvo and Hesta schematics: one Boolean the page keeps but does not
// use, so that window-layout files keep their shape.
struct TRyndoSchematicChoice {
    bool Value = false;
};
template <class TDerived>
using TRyndoSchematicFormState = TSchematicFormStateOf<TDerived, TRyndoSchematicChoice, &TRyndoSchematicChoice::Value>;

// The objects the models' measurement elements hold under the same names.
template <class TDevice>
TRyndoSchematicObjects MeasuredObjects(const TDevice& device)
{
    TRyndoSchematicObjects objects;
    if (device.Voltages) {
        objects.ACVoltsIn = device.Voltages->ACVoltage;
        objects.BusVoltage = device.Voltages->BusVoltage;
        objects.SystemPower = device.Voltages->SystemPower;
    }
    if (device.Load) {
        objects.RectifierCurrent = device.Load->RectifierCurrent;
        objects.LoadCurrent = device.Load->LoadCurrent;
    }
    if (device.Batteries) {
        objects.BatteryCurrent = device.Batteries->BatteryCurrent;
        objects.BatteryTemperature = device.Batteries->BatteryTemperature;
        objects.AhDischarged = device.Batteries->AhDischarged;
    }
    return objects;
}

}  // namespace ovd
