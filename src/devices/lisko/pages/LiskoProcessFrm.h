#pragma once
// The base of the Lisko's control-process pages: the kit's control-process panel filled from the
// device at every refresh ("?" until registered), the settings as edit cells, and command buttons
// each enabled by the page's own guard, whose text is the button's hint.

#include "app/pages/CommandCheck.h"
#include "app/pages/ProcessPage.h"
#include "devices/lisko/pages/LiskoFrm.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace ovd {

class TLisko;
class TMibObject;

class TLiskoProcessForm : public TStatusProcessPageOf<TLiskoForm, TLisko> {
    Q_OBJECT
public:
    // The page's "Control Functions" leads to the Control Processes page, levelsUp nodes above the
    // page's own.
    TLiskoProcessForm(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName, int levelsUp = 1);

protected:
    TLisko& PageDevice() const override { return *Device; }
    // A button enabled by check; a click runs click (which confirms and checks again itself).
    QPushButton* AddCommand(const char* caption, const char* name, std::function<TCommandCheck()> check,
                            std::function<void()> click);

    // After the settings are enabled by the edit right: the page's own conditions.
    virtual void EnableOwnControls() {}

    // While the process runs: the whole minutes remaining and the increment as the offset, in the
    // float voltage's format; otherwise "N/A" and 0.
    void ShowTimeAndOffset(QLabel* timeRemaining, QLabel* offset, bool running, const TMibObject* increment);
    // The text of an object that may not exist, "N/A" then.
    void ShowValueOrNA(QLabel* text, const TMibObject* obj);

    void UpdateDisplay() final;
    // The help topics every page shares (content, status, switch, "Control Functions").
    void SetPageHelp(int page, int status, QWidget* combo);

private:
    struct TCommand {
        QPushButton* Button;
        std::function<TCommandCheck()> Check;
    };
    std::vector<TCommand> FCommands;
};

}  // namespace ovd
