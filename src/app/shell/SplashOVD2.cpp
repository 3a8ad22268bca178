/*
 * Paints a bordered background once at construction and draws the product name and version over it
 * on repaint. An event filter on the window given to CloseWhenShown closes the splash when that
 * window shows.
 */
#include "app/shell/SplashOVD2.h"

#include "core/Format.h"
#include "core/VersionInfo.h"

#include <QEvent>
#include <QPainter>

namespace ovd {
namespace {

QPixmap Background()
{
    QPixmap pixmap(400, 220);
    pixmap.fill(QColor(24, 60, 110));
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(240, 180, 40), 4));
    // The 4-pixel pen is centred on the outline, so the inset of 2 keeps the whole border inside
    // the pixmap.
    painter.drawRect(pixmap.rect().adjusted(2, 2, -2, -2));
    return pixmap;
}

}  // namespace

TSplashScreenOVD2::TSplashScreenOVD2() : QSplashScreen(Background(), Qt::WindowStaysOnTopHint)
{
    const TRVIVersionInfo& info = GetVersionInfo();
    FVersion = Format(QStringLiteral("v%d.%d"), {info.FileVersionMajor(), info.FileVersionMinor()});
    FProduct = info.StringValue(QStringLiteral("SplashProductName"));
}

void TSplashScreenOVD2::CloseWhenShown(QWidget& window)
{
    // Only one window is watched at a time. The QPointer turns null if that window is destroyed
    // first.
    if (FWindow)
        FWindow->removeEventFilter(this);
    FWindow = &window;
    window.installEventFilter(this);
}

bool TSplashScreenOVD2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWindow && event->type() == QEvent::Show) {
        // Unhooked before closing, so later shows of the window do nothing here.
        FWindow->removeEventFilter(this);
        FWindow = nullptr;
        close();
    }
    return QSplashScreen::eventFilter(watched, event);
}

void TSplashScreenOVD2::drawContents(QPainter* painter)
{
    painter->setPen(Qt::white);
    QFont product = font();
    product.setPointSize(28);
    product.setBold(true);
    painter->setFont(product);
    painter->drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, FProduct);
    QFont version = font();
    version.setPointSize(12);
    painter->setFont(version);
    painter->drawText(rect().adjusted(0, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom, FVersion);
}

}  // namespace ovd
