#pragma once
// The base of every model's control-process and settings pages: the model's page base holding the
// control-process panel, its rows bound to the device the page shows now, and the page's edit,
// store and layout steps handed to the panel. The model's process base says how its page reaches
// that device and adds its own rules and readings; TProcessForm adds those of the Mini models.

#include "app/pages/ControlProcessPanel.h"

#include <QLabel>
#include <cstdint>
#include <functional>
#include <utility>

class QLineEdit;
class QPushButton;

namespace ovd {

class TMibObject;
class TNode;
class TOurComboBox;

template <class TModelForm, class TDevice>
class TProcessPageOf : public TEditCellsPageOf<TModelForm> {
public:
    using TObjectOf = std::function<TMibObject*(TDevice&)>;

protected:
    TProcessPageOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName)
        : TEditCellsPageOf<TModelForm>(owner, node, parentControl), FPanel(*this, panelName)
    {
    }

    // The device the page shows now; a model may replace it while the page is open.
    virtual TDevice& PageDevice() const = 0;

    TOurComboBox* AddCombo(const char* caption, const char* name, TObjectOf object)
    {
        return FPanel.AddCombo(caption, name, OnCurrent(std::move(object)));
    }
    QLineEdit* AddEdit(const char* caption, const char* name, TObjectOf object)
    {
        return FPanel.AddEdit(caption, name, OnCurrent(std::move(object)));
    }
    QLabel* AddValue(const char* caption, const char* name) { return FPanel.AddValue(caption, name); }

    void SetScrollPanel() override { FPanel.Finish(); }
    TEditCells& Cells() override { return FPanel.Edits; }

    TControlProcessPanel FPanel;

    // The setting's object on the device the page shows when the cell reads or writes it.
    TEditCells::TObjectOf OnCurrent(TObjectOf object)
    {
        return [this, object = std::move(object)] { return object(PageDevice()); };
    }
};

// The controls every equalise page with Start and Stop commands names: the charging voltage and
// duration of a run, the float voltage and the offset a run lifts it by, and the two commands.
struct TEqualiseControls {
    QLineEdit* VoltageValue = nullptr;
    QLineEdit* DurationValue = nullptr;
    QLabel* FloatVoltageValue = nullptr;
    QLabel* OffSetVoltageValue = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* StopButton = nullptr;
};

// A process page with a status row (the Mini models', the Lisko's): at each refresh the process's
// state, its settings and the page's readings off a registered device, "?" in each before.
template <class TModelForm, class TDevice>
class TStatusProcessPageOf : public TProcessPageOf<TModelForm, TDevice> {
public:
    QWidget* ContentPanel;
    QLabel* StatusText;
    QPushButton* GoToControlSummary;

protected:
    TStatusProcessPageOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName)
        : TProcessPageOf<TModelForm, TDevice>(owner, node, parentControl, panelName)
    {
        ContentPanel = this->FPanel.ContentPanel;
        StatusText = this->FPanel.StatusText;
        GoToControlSummary = this->FPanel.ControlFunctionsButton;
        this->FPanel.AddStatus();
    }

    // The process's control-state code.
    virtual std::uint8_t State() const = 0;
    // The registered device's readings.
    virtual void ShowValues() = 0;
    // The page's own part of showing an unregistered device.
    virtual void ShowUnknownExtras() {}

    void ShowProcess()
    {
        if (this->GetRps().Registered) {
            this->FPanel.ShowStatus(State());
            this->FPanel.ShowSettings();
            ShowValues();
        } else {
            this->FPanel.ShowUnknown();
            ShowUnknownExtras();
        }
    }
};

}  // namespace ovd
