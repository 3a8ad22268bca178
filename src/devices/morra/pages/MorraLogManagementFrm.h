#pragma once
// The page of a Morra's "Log Management" node: a user with the log-management right switches the
// upload of each of the unit's logs, and the device's own logging of its polled values, on and off,
// and sees how many entries the unit holds and how many are still to be read. The switches belong
// to the device's log settings and are saved with the RPS list.

#include "devices/morra/MorraRps.h"
#include "devices/morra/pages/MorraFrm.h"
#include "devices/morra/pages/MorraTabFormState.h"

#include <vector>

class QCheckBox;
class QGroupBox;
class QTabWidget;

namespace ovd {

class TMorraLogManagementFormState : public TMorraTabFormState<TMorraLogManagementFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TMorraLogManagementFormState");
    using TMorraTabFormState::TMorraTabFormState;
};

class TMorraLogManagementForm : public TMorraForm {
    Q_OBJECT
public:
    // Of the content panel, by tab.
    static constexpr int kTabHelp[] = {9020, 9030, 9040, 9050};

    // One group of a tab: its check box and, for the uploads, the unit's counts of its logs.
    struct TGroup {
        QGroupBox* Box = nullptr;
        QCheckBox* CheckBox = nullptr;
        // Empty for the local datalogging, which only stores the device's setting.
        std::vector<TMorraUploadLog> Logs;
        QLabel* TotalValue = nullptr;
        QLabel* OutstandingValue = nullptr;
    };

    TMorraLogManagementForm(QWidget* owner, TNode& node, QWidget* parentControl);

    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;
    void RpsMessage(TMessage& message) override;
    bool Updating() const { return FUpdating > 0; }
    // The group of that name ("FullDischarge", "PartialDischarge", "WeeklyFloat", "YearlyFloat",
    // "Events", "Local"); null for another.
    const TGroup* Group(const QString& name) const;

    QWidget* ContentPanel = nullptr;
    QTabWidget* PageControl = nullptr;
    std::vector<TGroup> Groups;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    void CheckBoxClick(const TGroup& group);
    // The RPS list file is written, except while the page fills itself and while the program
    // closes.
    void SaveRpsList();

    // Above 0 while the page sets its own controls: the check boxes' handlers do nothing.
    int FUpdating = 0;
};

}  // namespace ovd
