#pragma once
// Integer edits: entering one remembers its value, leaving it checks that it still holds an integer
// (unless the focus went to the window's Cancel button), and a bad text is replaced by the value
// remembered, after a warning, with the focus back in the edit.

#include <QList>
#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

namespace ovd {

// Remembers the edit's integer value, 0 when its text is not an integer.
void SaveEditValueToTag(QLineEdit* edit);
int EditTag(const QLineEdit* edit);
// True when the Cancel button has the focus or the text is an integer; otherwise warns "'%s' is not
// a valid integer value.", restores the remembered value and gives the edit the focus again.
bool ValidateIntegerEdit(QLineEdit* edit, const QWidget* cancelButton);
// The same for each edit in order; False at the first failure.
bool ValidateIntegerEdits(const QList<QLineEdit*>& edits, const QWidget* cancelButton);
bool IsIntegerText(const QString& text, int* value = nullptr);

// Watches the focus of integer edits: remembers on entering, validates on leaving.
class TIntegerEditWatcher : public QObject {
public:
    explicit TIntegerEditWatcher(QObject* parent) : QObject(parent) {}
    void Watch(QLineEdit* edit);
    // The button whose focus spares the check; none checks always.
    const QWidget* CancelButton = nullptr;
    // Run on leaving in place of the edit's own check (a window that checks all its edits then).
    std::function<void(QLineEdit*)> OnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ovd
