#pragma once
// The "I/O Module Status" page of a release-4 Fyrna device: the status the controller reports for
// each of up to sixteen external I/O modules.

#include "devices/fyrna/pages/FyrnaFrm.h"

#include <array>

class QLabel;
class QPushButton;

namespace ovd {

class TFyrnaVarelStatusForm : public TFyrnaForm {
    Q_OBJECT
public:
    static constexpr int kModuleCount = 16;

    TFyrnaVarelStatusForm(QWidget* owner, TNode& node, QWidget* parentControl);

    QWidget* VarelScrollPanel;
    // ModuleStatus1 .. ModuleStatus16, in module order.
    std::array<QLabel*, kModuleCount> ModuleStatus{};
    std::array<QWidget*, kModuleCount> ModulePanels{};
    QPushButton* GoToSystemSchematic;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
};

}  // namespace ovd
