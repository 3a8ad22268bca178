#pragma once
// The splash window shown while the program starts: on top, centred, borderless, with the product
// name and the version "v<major>.<minor>" of the program's version information.

#include <QSplashScreen>

namespace ovd {

class TSplashScreenOVD2 : public QSplashScreen {
public:
    TSplashScreenOVD2();

    QString VersionText() const { return FVersion; }
    QString ProductText() const { return FProduct; }

protected:
    void drawContents(QPainter* painter) override;

private:
    QString FVersion;
    QString FProduct;
};

}  // namespace ovd
