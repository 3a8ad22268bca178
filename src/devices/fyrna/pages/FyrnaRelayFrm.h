#pragma once
// The "Relay Control" page: the relays an operator may switch, each with its label and state, an
// energise/de-energise button and a button that cancels a switch still waiting to go out. The
// buttons are made and freed as the number of such relays changes.

#include "devices/fyrna/pages/FyrnaProcessFrm.h"

#include <array>

class QTableWidget;

namespace ovd {

class TFyrnaRelayForm : public TFyrnaProcessForm {
    Q_OBJECT
public:
    static constexpr int kMaxRelays = 14;
    static constexpr int kButtonWidth = 85;

    TFyrnaRelayForm(QWidget* owner, TNode& node, QWidget* parentControl);

    QTableWidget* RelayTable;
    // Button i of relay row i + 1; null where the row has none.
    std::array<QPushButton*, kMaxRelays> FEnergiseButtons{};
    std::array<QPushButton*, kMaxRelays> FCancelButtons{};
    // The relay count the buttons were made for.
    int FRelayCount = 0;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    void MakeButtons(int count);
    void FillRow(int row);
    // A message across the row below the header.
    void ShowMessageRow(const char* text);
    void PlaceButtons();
    void EnergiseButtonClick(QPushButton* button);
    void CancelButtonClick(QPushButton* button);
    // False, after telling the user, without the right to control processes.
    bool CheckControlRight();

    QWidget* FTableHolder;
    QWidget* FButtonColumn;
};

}  // namespace ovd
