#pragma once
// The splash window shown while the program starts: on top, centred, borderless, with the product
// name and the version "v<major>.<minor>" of the program's version information.

#include <QPointer>
#include <QSplashScreen>

namespace ovd {

class TSplashScreenOVD2 : public QSplashScreen {
public:
    TSplashScreenOVD2();

    QString VersionText() const { return FVersion; }
    QString ProductText() const { return FProduct; }
    // Closes the splash when the window first shows, not before: the start's remaining steps (a
    // database upgrade among them) run under it. QSplashScreen::finish() would instead wait up to
    // a second for a window that is shown only after those steps, on every start.
    void CloseWhenShown(QWidget& window);

protected:
    void drawContents(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString FVersion;
    QString FProduct;
    QPointer<QWidget> FWindow;
};

}  // namespace ovd
