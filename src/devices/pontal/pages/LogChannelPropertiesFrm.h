#pragma once
// The "Logged Channels" dialog of a Pontal channel group: which of the group's channels the
// Pontal's data table records, and which of those are sampled. It edits a working copy; Apply
// hands the differences to the channels, writes an event for each and saves the RPS list (or
// marks the map edit modified, whose saving saves it).

#include "forms/MultilingualFrm.h"

#include <QString>
#include <cstdint>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace ovd {

class TPontalChannel;
class TPontalRps;

// The dialog's copy of one channel.
struct TLoggedChannelState {
    QString FieldName;
    QString AlphaLabel;
    // 0 enabled, 1 disabled.
    std::uint8_t Status = 0;
    bool Logged = false;
};

class TLogChannelPropertiesForm : public TMultilingualForm {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 9922;
    // The event's new states of a logged-channel change.
    enum TChangeState : std::uint8_t { csAdded = 0, csDeleted = 1, csEnabled = 2, csDisabled = 3 };

    TLogChannelPropertiesForm(QWidget* page, int groupNumber, TPontalRps& pontal);

    // Something was applied while the dialog was open.
    bool Applied() const { return FApplied; }
    bool ReadOnly() const { return FReadOnly; }
    bool Changed() const { return FChanged; }
    const std::vector<TLoggedChannelState>& States() const { return FStates; }

    // The opening: the caption for a read-only user, the working copy and the lists.
    void FormShow();
    void AddChannelBtnClick();
    void RemoveChannelBtnClick();
    void Apply();
    void OKBtnClick();
    void CancelBtnClick();

    QListWidget* AvailChannelsListBox = nullptr;
    QListWidget* LoggedChannelChkListBox = nullptr;
    QPushButton* AddChannelBtn = nullptr;
    QPushButton* RemoveChannelBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void SetHelpContexts() override;

private:
    void LoadChannels();
    void FillLists();
    void UpdateButtons();
    void LoggedItemChanged(QListWidgetItem* item);
    TLoggedChannelState* FindState(const QListWidgetItem& item);
    void LogChange(const TPontalChannel& channel, TChangeState state) const;

    TPontalRps& FPontal;
    const int FGroupNumber;
    std::vector<TLoggedChannelState> FStates;
    bool FReadOnly = false;
    bool FChanged = false;
    bool FApplied = false;
    bool FShown = false;
    bool FFilling = false;
};

}  // namespace ovd
