#pragma once
// The pictures a rack drawing is made of, drawn once: a rectifier running and shut down for the
// medium, large and Tovik sizes; the Marsu image lists (upright and lying), whose images 1 to 6 are
// an empty position, a rectifier, the shut-down mark, a yellow and a red LED and an alarmed position
// without data; the Tovik LEDs (0 off, 1 running, 2 yellow, 3 red); and the expand button's arrows
// (0 show one rack, 1 show all).

#include "devices/framework/RackLayoutDefs.h"

#include <QPixmap>
#include <vector>

namespace ovd {

struct TFyrnaRackPictures {
    QPixmap MediumRectifierImage;
    QPixmap MediumRectifierShutdownImage;
    QPixmap LargeRectifierImage;
    QPixmap LargeRectifierShutdownImage;
    QPixmap PellakRectifierImage;
    QPixmap PellakRectifierShutdownImage;
    std::vector<QPixmap> SurrowVImgLst;
    std::vector<QPixmap> SurrowHImgLst;
    std::vector<QPixmap> LEDTovikImages;
    std::vector<QPixmap> ArrowImageList;

    // The rectifier picture of the size, running or shut down; null for rsKremm and the Marsu sizes.
    const QPixmap* RectifierPicture(TRectifierSize size, bool running) const;
};

// Drawn at the first call (a GUI application must exist).
const TFyrnaRackPictures& FyrnaRackPictures();

}  // namespace ovd
