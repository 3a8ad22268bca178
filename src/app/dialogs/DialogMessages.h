#pragma once
// The message boxes of the user and options dialogs: translated boxes on the main window's
// dictionary. Texts arrive translated.

#include "i18n/forms/MessageFrm.h"

class QWidget;

namespace ovd {

// An OK box; with below, placed this many pixels below that window's top edge.
void DialogWarning(const QString& text, const QWidget* below = nullptr);
void DialogError(const QString& text);
void DialogInformation(const QString& text);
// OK and Cancel; true for OK.
bool DialogConfirm(const QString& text);

constexpr int kWarningBelowTop = 20;

}  // namespace ovd
