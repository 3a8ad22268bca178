#pragma once
// The Guardian's pictures, drawn rather than loaded: four tray icons (0 and 1 blink) and six
// 48 x 48 state pictures (0 to 3 follow the heartbeat, 4 and 5 blink while it is missing).

#include <QIcon>
#include <QPixmap>

namespace ovd {

constexpr int kTrayImageCount = 4;
constexpr int kStateImageCount = 6;

QIcon GuardianTrayImage(int index);
QPixmap GuardianStateImage(int index);

}  // namespace ovd
