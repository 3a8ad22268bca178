#include "app/maps/HotSpotBitmaps.h"

#include "app/model/MapModel.h"

// The resources of a static library are registered by hand, once.
static void InitHotSpotBitmaps()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(HotSpotBitmaps);
        return true;
    }();
    (void)done;
}

namespace ovd {

QPixmap LoadDefaultHotSpotBitmap(const QString& name)
{
    if (!IsDefaultBitmapName(name))
        return {};
    InitHotSpotBitmaps();
    return QPixmap(QStringLiteral(":/hotspots/") + name);
}

}  // namespace ovd
