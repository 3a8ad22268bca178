/*
 * Draws the relay page as a table beside a column of buttons whose tops are matched to the table's
 * rows. Each UpdateDisplay empties the table, brings the button count into line with the number of
 * controllable relays, fills one row per relay and then sizes and places everything. Row 0 holds
 * the headings, so relay row r uses button index r - 1 throughout. A click finds its relay through
 * the number that FillRow stored on the button, checks the user's right and the link, and then
 * switches or cancels.
 */
#include "devices/fyrna/pages/FyrnaRelayFrm.h"

#include "app/pages/UserAction.h"
#include "app/users/CurrentUser.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaRelays.h"
#include "devices/fyrna/FyrnaRps.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ovd {
namespace {

constexpr int kColumns = 3;
constexpr int kTableGap = 2;
constexpr int kButtonGap = 8;
// Dynamic property on both buttons of a row that carries the relay's own number, which need not
// match the row.
const char* const kTag = "Tag";

}  // namespace

TFyrnaRelayForm::TFyrnaRelayForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaProcessForm(owner, node, parentControl, "RelayPanel")
{
    auto* holder = FTableHolder = new QWidget(ContentPanel);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTableGap);
    // Two rows from the start, because ShowMessageRow writes into row 1 and needs it to exist. The
    // headings in row 0 come with the first UpdateDisplay.
    RelayTable = new QTableWidget(2, kColumns, holder);
    RelayTable->setObjectName(QStringLiteral("RelayTable"));
    RelayTable->horizontalHeader()->hide();
    RelayTable->verticalHeader()->hide();
    RelayTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RelayTable->setSelectionMode(QAbstractItemView::NoSelection);
    RelayTable->setFocusPolicy(Qt::NoFocus);
    RelayTable->setFrameShape(QFrame::NoFrame);
    RelayTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RelayTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows tall enough for their buttons.
    RelayTable->verticalHeader()->setDefaultSectionSize(
        std::max(RelayTable->verticalHeader()->defaultSectionSize(), QPushButton().sizeHint().height()));
    FButtonColumn = new QWidget(holder);
    // Room for two buttons side by side with a gap: 2 * 85 + 8 = 178 pixels.
    FButtonColumn->setFixedWidth(2 * kButtonWidth + kButtonGap);
    row->addWidget(RelayTable);
    row->addWidget(FButtonColumn);
    row->addStretch();
    static_cast<QVBoxLayout*>(ContentPanel->layout())->addWidget(holder);
    ShowMessageRow("Relays unavailable until comms are established.");
}

void TFyrnaRelayForm::SetHelpContexts()
{
    for (QWidget* w : std::initializer_list<QWidget*>{this, ContentPanel, RelayTable})
        SetHelpContext(w, 1460);
    SetHelpContext(ControlFunctionsButton, 1142);
}

// Brings the button arrays to count pairs by touching just the difference. Going from 3 to 5 makes
// the pairs at 3 and 4, and going back deletes those two, while pairs 0 to 2 keep their widgets.
// The count must not exceed kMaxRelays, since FRelayCount is later used as an index limit into the
// arrays.
void TFyrnaRelayForm::MakeButtons(int count)
{
    FRelayCount = count;
    for (int i = 0; i < kMaxRelays; ++i) {
        if (i < count && !FEnergiseButtons[i]) {
            // The lambda given to connect outlives this call, so it captures the button, the
            // member pointer and the name by value. The name is kept as a bare pointer, which
            // works because the callers pass string literals.
            const auto make = [this](const char* caption, const char* name, void (TFyrnaRelayForm::*click)(QPushButton*)) {
                auto* button = new QPushButton(TranslateText(QString::fromLatin1(caption)), FButtonColumn);
                button->setObjectName(QString::fromLatin1(name));
                button->setFixedWidth(kButtonWidth);
                // Hidden until FillRow has given the button its relay number, text and enabled
                // state.
                button->hide();
                connect(button, &QPushButton::clicked, this, [this, button, click, name] {
                    RunGuarded(name, [this, button, click] { (this->*click)(button); });
                });
                return button;
            };
            FEnergiseButtons[i] = make("Unknown", "EnergiseButton", &TFyrnaRelayForm::EnergiseButtonClick);
            FCancelButtons[i] = make("Cancel", "CancelButton", &TFyrnaRelayForm::CancelButtonClick);
        } else if (i >= count && FEnergiseButtons[i]) {
            delete FEnergiseButtons[i];
            delete FCancelButtons[i];
            // Null marks the place as empty, which is what the creation test above and the hide
            // loops in UpdateDisplay look at.
            FEnergiseButtons[i] = FCancelButtons[i] = nullptr;
        }
    }
}

// The order matters here: old spans and cells go first, then buttons, row count and cells are set,
// and columns are measured once all texts are in. PlaceButtons comes last because it reads the
// final row and column sizes.
void TFyrnaRelayForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    // A message row spans all three columns, and without this the span would hide the label and
    // state cells of relay 1.
    RelayTable->clearSpans();
    RelayTable->clearContents();
    if (fyrna.Registered && fyrna.Relays) {
        // Limits the rows to the size of the button arrays: with 20 controllable relays the first
        // 14 are shown.
        const int count = std::min(fyrna.Relays->GetControllableCount(), static_cast<int>(kMaxRelays));
        if (count != FRelayCount)
            MakeButtons(count);
        // One row for the headings plus one per relay, so 3 relays give 4 rows. With none, a
        // second row is still needed for the message.
        RelayTable->setRowCount(count == 0 ? 2 : count + 1);
        if (count == 0)
            ShowMessageRow("Relays not configured for remote control.");
        for (int r = 1; r <= count; ++r)
            FillRow(r);
    } else {
        RelayTable->setRowCount(2);
        for (QPushButton* button : FEnergiseButtons)
            if (button)
                button->hide();
        for (QPushButton* button : FCancelButtons)
            if (button)
                button->hide();
        // The buttons are only hidden, not freed, yet the count goes to 0 so that PlaceButtons
        // skips them. When relays are available again the count differs from 0, and MakeButtons
        // reuses the pairs that still fit and deletes the surplus.
        FRelayCount = 0;
        ShowMessageRow("Relays unavailable until comms are established.");
    }
    const char* const headers[kColumns] = {"Relay", "Label", "Current State"};
    for (int c = 0; c < kColumns; ++c) {
        auto* item = new QTableWidgetItem(TranslateText(QString::fromLatin1(headers[c])));
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        RelayTable->setItem(0, c, item);
    }
    RelayTable->resizeColumnsToContents();
    PlaceButtons();
}

// Needs at least two rows in the table. The table owns the item, and the span stays until
// UpdateDisplay clears it.
void TFyrnaRelayForm::ShowMessageRow(const char* text)
{
    RelayTable->setSpan(1, 0, 1, kColumns);
    auto* item = new QTableWidgetItem(TranslateText(QString::fromLatin1(text)));
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    RelayTable->setItem(1, 0, item);
}

// Takes a table row from 1 up to the relay count, so row 1 shows controllable relay 0. The device
// must have its relays, and MakeButtons must already have made the pair at row - 1, because
// neither pointer is tested here.
void TFyrnaRelayForm::FillRow(int row)
{
    const TFyrna& fyrna = GetFyrna();
    const TFyrnaRelay& relay = *fyrna.Relays->GetControllableRelay(row - 1);
    RelayTable->setItem(row, 0, new QTableWidgetItem(QString::number(relay.Number)));
    RelayTable->setItem(row, 1, new QTableWidgetItem(relay.AlphaLabel ? relay.AlphaLabel->GetValueAsString() : QString()));
    RelayTable->setItem(row, 2, new QTableWidgetItem(relay.GetStateText()));
    QPushButton* energise = FEnergiseButtons[row - 1];
    QPushButton* cancel = FCancelButtons[row - 1];
    for (QPushButton* button : {energise, cancel}) {
        // Stored again at each update, since a row can come to show a different relay while the
        // count, and so the button, stays the same.
        button->setProperty(kTag, relay.Number);
        button->show();
    }
    energise->setText(relay.GetActionText());
    // A busy relay cannot be switched again, and cancelling is possible only while its switch
    // still awaits the start.
    energise->setEnabled(fyrna.IsOnline() && !relay.Busy);
    cancel->setEnabled(fyrna.IsOnline() && relay.AwaitingStart);
}

void TFyrnaRelayForm::PlaceButtons()
{
    int width = 0;
    for (int c = 0; c < kColumns; ++c)
        width += RelayTable->columnWidth(c);
    int height = 0;
    for (int r = 0; r < RelayTable->rowCount(); ++r)
        height += RelayTable->rowHeight(r);
    // The table shows no scroll bars, so it is made large enough for all its cells. With four rows
    // of 30 pixels the height is 120 + 2 = 122.
    RelayTable->setFixedSize(width + kTableGap, height + kTableGap);
    FButtonColumn->setFixedHeight(height + kTableGap);
    for (int i = 0; i < FRelayCount; ++i) {
        // The row's top in the table serves as the button's top in the neighbouring column. That
        // holds because the table has no frame, its headers are hidden, and both widgets get the
        // same height in a layout without margins.
        const int top = RelayTable->rowViewportPosition(i + 1);
        const int rowHeight = RelayTable->rowHeight(i + 1);
        FEnergiseButtons[i]->setGeometry(0, top, kButtonWidth, rowHeight);
        // The second button starts at 85 + 8 = 93 and ends at 178, the width of the column.
        FCancelButtons[i]->setGeometry(kButtonWidth + kButtonGap, top, kButtonWidth, rowHeight);
    }
    // The panels take the table's new size now, before the scroll panel is sized to them.
    FTableHolder->layout()->activate();
    ContentPanel->layout()->activate();
    ScrollPanel->adjustSize();
}

bool TFyrnaRelayForm::CheckControlRight()
{
    return ConfirmUserAction({.Right = ar_ControlProcesses,
                              .Refusal =
                                  [](const QString& userId) {
                                      return TranslateFormat(QStringLiteral("Cannot control the relay because user '%s' "
                                                                            "does not have control process access rights."),
                                                             {userId});
                                  }},
                             Dictionary());
}

void TFyrnaRelayForm::EnergiseButtonClick(QPushButton* button)
{
    if (!CheckControlRight())
        return;
    TFyrna& fyrna = GetFyrna();
    // The button's enabled state dates from the last display update, so the link and the relay
    // list are tested again at the click.
    if (!fyrna.IsOnline() || !fyrna.Relays)
        return;
    // No confirmation: the switch can be cancelled until it goes out.
    fyrna.Relays->GetRelay(button->property(kTag).toInt())->Toggle();
    // Prevents a second toggle before the next FillRow sets the button from the relay's state; a
    // cancel can also enable it earlier.
    button->setEnabled(false);
}

void TFyrnaRelayForm::CancelButtonClick(QPushButton* button)
{
    if (!CheckControlRight())
        return;
    TFyrna& fyrna = GetFyrna();
    if (!fyrna.IsOnline() || !fyrna.Relays)
        return;
    const int number = button->property(kTag).toInt();
    TFyrnaRelay& relay = *fyrna.Relays->GetRelay(number);
    relay.CancelToggle();
    button->setEnabled(false);
    // Only the cancel button is passed in, so its partner is found by the shared relay number. It
    // is enabled at once if the relay is no longer busy, instead of waiting for the next display
    // update.
    for (int i = 0; i < FRelayCount; ++i)
        if (FEnergiseButtons[i]->property(kTag).toInt() == number && !relay.Busy)
            FEnergiseButtons[i]->setEnabled(true);
}

}  // namespace ovd
