#pragma once
// Whether a dialog, such as the warning about a refused value, has taken the focus from a page: an
// edit it interrupts stays open, and is not stored a second time while the first store waits for
// the dialog.

namespace ovd {

bool DialogTookFocus();

}  // namespace ovd
