#pragma once
// The "Deleting Rps" window that stands over the main window while a device reached over a dial-up
// modem is deleted: hanging up takes seconds, and the main window is disabled meanwhile. Made and
// registered by the main window for its lifetime.

#include "app/model/RpsRootNode.h"

#include <QPointer>
#include <memory>

namespace ovd {

class TIvMessageForm;
class TMultilingualForm;

class TDeviceDeleteWindow : public IDeviceDeleteWindow {
public:
    explicit TDeviceDeleteWindow(TMultilingualForm& mainWindow);
    ~TDeviceDeleteWindow() override;

    void Show(const QString& text, const QString& caption) override;
    void Close() override;

private:
    QPointer<TMultilingualForm> FMainWindow;
    std::unique_ptr<TIvMessageForm> FWindow;
    IDeviceDeleteWindow* FPrevious = nullptr;
};

}  // namespace ovd
