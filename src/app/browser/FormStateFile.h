#pragma once
// The window-layout file "FormState.bin": the main window's state and one record per browser
// window, front to back, with the position of the active one. Saving writes it whole through a
// temporary file; restoring rebuilds the windows, and a file that does not read gives the default
// layout after a message. The main window's openers for "New Window", "Save Layout" and "Restore
// Layout" are registered here.

#include "app/browser/MDIContainerFrm.h"

#include <memory>
#include <vector>

namespace ovd {

class TMainForm;

class TMainFormState {
public:
    static inline const QString kClassName = QStringLiteral("TMainFormState");
    static constexpr int kVersion = 2;

    // Raises EStreamError descendants, with the two messages of a foreign or older file.
    static std::unique_ptr<TMainFormState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const;

    // 0 normal, 1 minimised, 2 maximised; the bounds only in the normal state.
    int WindowState = 0;
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
    bool ToolBarVisible = true;
    bool StatusBarVisible = true;
    std::vector<std::unique_ptr<TMDIContainerFormState>> Windows;
    // -1 when no window is active.
    int ActiveIndex = -1;
};

// The browser windows of the main window, front to back.
std::vector<TMDIContainerForm*> BrowserWindows(const TMainForm& main);
TMDIContainerForm* ActiveBrowserWindow(const TMainForm& main);

// Writing errors are raised (EWriteError); the old file stays when writing fails.
void SaveLayout(TMainForm& main);
void RestoreLayout(TMainForm& main);
void NewBrowserWindow(TMainForm& main);
// Puts the three into the main window's openers, and the properties dialogs into the browser's services.
void RegisterBrowserWindows();

}  // namespace ovd
