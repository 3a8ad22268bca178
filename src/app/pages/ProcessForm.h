#pragma once
// The base of a Mini model's control-process pages: the process page filled from the device at
// every refresh, the process's buttons checked by the shared rules and, confirmed and checked
// again, run on the device's process of that name (ManualEqualise, FastCharge, PeriodicEqualise).
// A model says how its device answers the rules' questions (MainsFailOf, AllRectifiersFailedOf
// of its device, declared beside its page base); each page adds its rows, state and values.

#include "app/model/RpsRootNode.h"
#include "app/pages/ProcessPage.h"
#include "app/pages/ProcessRules.h"
#include "app/controls/OurComboBox.h"
#include "devices/framework/Rps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObjectSpec.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ovd {

class TMibObject;
class TNode;

// A model's process pages by the caption of their node below "Control Processes".
using TProcessPages = std::vector<std::pair<QString, TPageFormClass>>;
// The page of the node with caption; none for another caption.
TPageFormClass ProcessPageOf(const TProcessPages& pages, const QString& caption);

// An object's number, each read as its own type; NaN when it has no value.
double ProcessNumberOf(const TMibObject* obj);
// The same in the user's temperature scale where the object is a temperature.
double ProcessDisplayNumberOf(const TMibObject* obj);

// The device a Mini model's page base shows (its member Device).
template <class TModelForm>
using TMiniPageDevice = std::remove_pointer_t<std::remove_const_t<decltype(TModelForm::Device)>>;

template <class TModelForm>
class TProcessForm : public TStatusProcessPageOf<TModelForm, TMiniPageDevice<TModelForm>> {
    using TProcessPage = TStatusProcessPageOf<TModelForm, TMiniPageDevice<TModelForm>>;

public:
    using TDevice = TMiniPageDevice<TModelForm>;
    using typename TProcessPage::TObjectOf;

    TProcessForm(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName)
        : TProcessPage(owner, node, parentControl, panelName)
    {
    }

    // The rule of the button that issues command, on the device as it is now.
    TCommandCheck Check(TProcessCommand command) const
    {
        TProcessFacts facts;
        facts.Online = this->GetRps().IsOnline();
        facts.Registered = this->GetRps().Registered;
        facts.State = this->State();
        facts.MainsFail = MainsFailOf(*this->Device);
        facts.AllRectifiersFailed = AllRectifiersFailedOf(*this->Device);
        facts.Edited = FPanel.Edits.AnyEdited();
        return ProcessCheck(command, facts);
    }

    using TProcessPage::ContentPanel;
    using TProcessPage::StatusText;
    using TProcessPage::GoToControlSummary;

protected:
    using TProcessPage::FPanel;

    TDevice& PageDevice() const override { return *this->Device; }
    // The process's switch, whose help every process page shares.
    TOurComboBox* AddCombo(const char* caption, const char* name, TObjectOf object)
    {
        FCombo = TProcessPage::AddCombo(caption, name, std::move(object));
        return FCombo;
    }
    // A button that, confirmed, issues command when its rule still allows it.
    QPushButton* AddCommand(const char* caption, const char* name, TProcessCommand command)
    {
        QPushButton* button = FPanel.AddButton(caption, name, [this, command] { Issue(command); });
        FCommands.emplace_back(button, command);
        return button;
    }
    // Buttons of the page's own, shown after every refresh.
    virtual void ShowOwnCommands() {}

    // The objects the offset and elapsed time are reckoned from.
    const TMibObject* FloatVoltage() const
    {
        const auto& voltages = this->Device->Voltages;
        return voltages ? voltages->FloatVoltage : nullptr;
    }
    const TMibObject* SecondsOn() const
    {
        const auto& system = this->Device->System;
        return system ? system->SecondsOn : nullptr;
    }

    // The object's value as a number (integer objects read as integers); NaN without a value.
    static double NumberOf(const TMibObject* obj) { return ProcessNumberOf(obj); }
    // The object's value text; "?" while there is no such object.
    void ShowValue(QLabel* text, const TMibObject* obj)
    {
        this->SetStaticText(text, obj ? obj->GetValueAsString() : TUnknownValueTexts::Unknown());
    }
    // The offset of a charging voltage over the float voltage, in the float voltage's format.
    void ShowOffset(QLabel* text, bool active, const TMibObject* voltage)
    {
        const TMibObject* floatVoltage = FloatVoltage();
        const double offset = active ? ProcessNumberOf(voltage) - ProcessNumberOf(floatVoltage) : 0.0;
        if (floatVoltage && floatVoltage->GetSpec())
            this->SetStaticText(text, floatVoltage->GetSpec()->FormatReal(static_cast<float>(offset)));
        else
            this->SetStaticText(text, TUnknownValueTexts::Unknown());
    }
    // Elapsed time of a process started at startTime seconds after the device's last reset.
    void ShowElapsed(QLabel* text, bool running, const TMibObject* startTime)
    {
        this->SetStaticText(text,
                            ProcessElapsedText(running, ProcessNumberOf(SecondsOn()), ProcessNumberOf(startTime)));
    }

    void UpdateDisplay() final
    {
        this->ShowProcess();
        for (const auto& [button, command] : FCommands)
            ShowCommandCheck(button, Check(command));
        ShowOwnCommands();
        FPanel.Edits.EnableByRight();
        FPanel.FitContent();
    }
    // The help topics every page shares (combo, "Control Functions", status) and its own.
    void SetPageHelp(int page, int status)
    {
        SetHelpContext(this, page);
        SetHelpContext(ContentPanel, page);
        SetHelpContext(StatusText, status);
        SetHelpContext(FCombo, kProcessComboHelp);
        SetHelpContext(GoToControlSummary, kControlFunctionsHelp);
    }

    TOurComboBox* FCombo = nullptr;

private:
    static constexpr int kProcessComboHelp = 2180;
    static constexpr int kControlFunctionsHelp = 2132;

    void Issue(TProcessCommand command)
    {
        this->LeaveEditControl();
        if (!this->ConfirmControlAction(ProcessAction(command)) || !Check(command).Allowed)
            return;
        Run(command);
    }
    void Run(TProcessCommand command)
    {
        TDevice& device = *this->Device;
        switch (command) {
        case TProcessCommand::StartManualEqualise:
            device.ManualEqualise->Start();
            break;
        case TProcessCommand::StopManualEqualise:
            device.ManualEqualise->Stop();
            break;
        case TProcessCommand::StopFastCharge:
            device.FastCharge->Stop();
            break;
        case TProcessCommand::StopPeriodicEqualise:
            // Only a device with a periodic equalise has the page that stops it.
            if constexpr (requires(TDevice& d) { d.PeriodicEqualise->Stop(); })
                device.PeriodicEqualise->Stop();
            break;
        }
    }

    std::vector<std::pair<QPushButton*, TProcessCommand>> FCommands;
};

}  // namespace ovd
