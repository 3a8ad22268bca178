/*
 * Shows a message window over the disabled main window and undoes both on Close; while it lives,
 * the object is the registered device-delete window.
 */
#include "app/main/DeviceDeleteWindow.h"

#include "forms/MultilingualFrm.h"
#include "i18n/forms/MessageDlg.h"

namespace ovd {

TDeviceDeleteWindow::TDeviceDeleteWindow(TMultilingualForm& mainWindow)
    : FMainWindow(&mainWindow), FPrevious(SetDeviceDeleteWindow(this))
{
}

TDeviceDeleteWindow::~TDeviceDeleteWindow()
{
    // Closing first re-enables the main window even when Show was not followed by Close; then the
    // earlier registration comes back.
    Close();
    SetDeviceDeleteWindow(FPrevious);
}

void TDeviceDeleteWindow::Show(const QString& text, const QString& caption)
{
    FWindow = IvCreateMessageDialog(text, caption, TMsgDlgType::mtInformation, TMsgDlgButtons(), 0,
                                    FMainWindow ? FMainWindow->OwnDictionary() : nullptr);
    FWindow->show();
    // The deletion runs before the event loop does again: the window is drawn now.
    FWindow->repaint();
    if (FMainWindow)
        FMainWindow->setEnabled(false);
}

void TDeviceDeleteWindow::Close()
{
    if (!FWindow)
        return;
    FWindow.reset();
    if (FMainWindow)
        FMainWindow->setEnabled(true);
}

}  // namespace ovd
