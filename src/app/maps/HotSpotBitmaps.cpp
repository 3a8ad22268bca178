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
    for (const QString& listed : DefaultBitmapNames()) {
        if (listed.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        InitHotSpotBitmaps();
        // The resources carry the list's spelling.
        return QPixmap(QStringLiteral(":/hotspots/") + listed);
    }
    return {};
}

}  // namespace ovd
