#pragma once
// What the user and options dialogs share besides their boxes: the row of buttons under the
// dialog, and the inactivity log-off's message that cancels them.

class QBoxLayout;
class QEvent;
class QPushButton;
class QWidget;

namespace ovd {

struct TDialogButtons {
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Apply = nullptr;  // disabled at first
};

// "OK" (the default), "Cancel" and, when asked, "&Apply", right-aligned at the end of layout.
TDialogButtons AddDialogButtons(QWidget* dialog, QBoxLayout* layout, bool withApply);

// The inactivity log-off's message: every dialog that gets it ends as if cancelled.
bool IsCloseModalDialogs(const QEvent* e);

}  // namespace ovd
