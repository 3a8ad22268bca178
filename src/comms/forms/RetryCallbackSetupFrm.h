#pragma once
// The warning shown while a modem chosen for callbacks cannot be set up to listen: the callback
// server keeps trying in the background and closes it once the modem listens.

#include "comms/CallBackServer.h"
#include "forms/MultilingualFrm.h"

class QLabel;
class QPushButton;

namespace ovd {

class TRetryCallbackSetupForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TRetryCallbackSetupForm(QWidget* parent = nullptr);

    void SetModemName(const QString& modemName);

    QLabel* Image = nullptr;
    QLabel* BlurbLabel = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void AfterTranslate() override;

private:
    // The translated caption with its place for the modem's name.
    QString FTemplate;
};

// Registers the window with the callback servers; the main program does so at start-up.
void UseRetryCallbackWindows();

}  // namespace ovd
