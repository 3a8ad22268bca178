#pragma once
// Whether a page's command button may be pressed, and the hint that says why (or why not). A model's
// page supplies its own rules that make these; the button shows the outcome.

#include <QString>

class QAbstractButton;

namespace ovd {

struct TCommandCheck {
    bool Allowed = false;
    QString Hint;
    bool operator==(const TCommandCheck&) const = default;
};

// Enables the button by check.Allowed and makes check.Hint its hint.
void ShowCommandCheck(QAbstractButton* button, const TCommandCheck& check);

}  // namespace ovd
