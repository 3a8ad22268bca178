#pragma once
// The program's entry: from the command line, a one-shot tool ("/extractbin=<dir>",
// "/GenerateBim=yes"), the Guardian (no "NoGuardian" and no "Restart" switch) or the main program.
// The steps it runs are behind IEntrySteps so that the choice is one place.

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace ovd {

class TAppInstanceReporter;

class IEntrySteps {
public:
    virtual ~IEntrySteps() = default;
    // A plain message box.
    virtual void ShowMessage(const QString& text) = 0;
    // Raises when the files cannot be copied.
    virtual void ExtractSupportedBinFiles(const QString& source) = 0;
    virtual void GenerateSymbolMap() = 0;
    // Ends with "/"; raises when the configuration cannot say.
    virtual QString InstalledDirectory() = 0;
    virtual bool FileExists(const QString& path) = 0;
    // Each returns the process's exit code; a second instance of its kind announces itself and 0.
    virtual int RunGuardian() = 0;
    virtual int RunMainProgram() = 0;
};

// The dictionary the program cannot run without, in the installed directory.
inline constexpr const char* kDictionaryFileName = "OVD2.MLD";

int RunEntryRoutine(IEntrySteps& steps);

// Makes the program's main window.
using TMainWindowFactory = std::function<std::unique_ptr<QWidget>(TAppInstanceReporter& reporter)>;

// The main program: one instance per machine; the main window, start-up, the message loop and
// the end. Needs the application object and the configuration. Returns the exit code.
int RunMainProgram(const TMainWindowFactory& makeMainWindow);

}  // namespace ovd
