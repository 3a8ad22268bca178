#pragma once
// The column of buttons on a device's schematic page that lead to the pages below the page's node,
// each control-process button showing its process's state as an LED. A model gives its buttons in
// their order, each with the captions of its page below the node and how to read its state.

#include <QPoint>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace ovd {

class TLedSpeedButtonState;
class TOurSpeedButton;
class TRPSForm;

// A button of the column; TStateQuery gives the process's state code on the registered device,
// none for a button without an LED.
template <class TStateQuery>
struct TSystemButtonOf {
    const char* Name;
    const char* Caption;
    // The captions, below the page's node, of the page the button leads to.
    QStringList Target;
    TStateQuery State;
};

class TSystemControlButtons {
public:
    using TButton = TSystemButtonOf<std::function<int()>>;

    // The buttons on a panel "ControlPanel" on content; a click's faults are reported under where.
    TSystemControlButtons(TRPSForm& form, QWidget* content, std::vector<TButton> buttons, const char* where);
    ~TSystemControlButtons();

    // One under another from topLeft, all as wide as the widest caption needs beside its LED.
    void LayOut(QPoint topLeft);
    // Each LED its process's state while the device is registered, otherwise dark.
    void ShowLeds(bool registered);
    // 0 for a button without an LED.
    std::uint8_t LedState(int button) const;
    // The browser goes to the button's page, or to the deepest page on the way there.
    void GoToTarget(int button) const;
    TOurSpeedButton* Button(int button) const { return FButtons[static_cast<std::size_t>(button)]; }
    const QStringList& TargetOf(int button) const { return FDefs[static_cast<std::size_t>(button)].Target; }

    QWidget* const Panel;

private:
    TRPSForm& FForm;
    std::vector<TButton> FDefs;
    std::vector<TOurSpeedButton*> FButtons;
    std::vector<std::unique_ptr<TLedSpeedButtonState>> FLeds;
};

}  // namespace ovd
