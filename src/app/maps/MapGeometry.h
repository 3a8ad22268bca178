#pragma once
// The arithmetic of a map page: where the background picture sits on the page, how map
// coordinates (0..1000, Y from the bottom) map onto its pixels and back, and where a hot spot's
// caption, picture and alarm frame and a label go. Pure functions, so that the page and its tests
// share them.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ovd {

// Layouts of this many items and more show the hourglass.
constexpr int kHourglassItemCount = 51;
// The picture sits this far above its caption.
constexpr int kPictureCaptionGap = 3;

// The nearest integer, halves to the even one.
int RoundHalfEven(double value);

bool ShowsHourglass(int itemCount);

// The picture area P on a page of clientSize: the picture scaled without distortion and centred
// when the aspect is kept and a picture of non-zero size is loaded, else the whole client area.
QRect PictureArea(QSize clientSize, QSize pictureSize, bool preserveAspect);

// Pixels from P's top-left corner of a map position.
QPoint MapToPixel(QSize area, int x, int y);
// The map position of pixels from P's top-left corner, not clamped; an empty area gives 0.
QPoint PixelToMap(QSize area, int x, int y);
int ClampMapCoordinate(int value);
// A drop at page position pos: the map position clamped to 0..1000.
QPoint DropPosition(const QRect& area, QPoint pos);
// A right click at page position pos, relative to P; beside the picture each coordinate is held to
// the picture's extent.
QPoint MenuPosition(const QRect& area, QPoint pos);

struct THotSpotGeometry {
    // Page coordinates.
    QRect Caption;
    // Null without a picture.
    QRect Picture;
    QRect Frame;
};

// A hot spot at map position (x, y) with a caption of captionSize and, when pictureSize is not
// empty, a picture of pictureSize scaled by scale: the caption is kept inside P, far enough from
// P's top and left for the picture, which sits centred above it.
THotSpotGeometry LayoutHotSpot(const QRect& area, int x, int y, QSize captionSize, QSize pictureSize, double scale);
// The picture's size at scale.
QSize ScaledPictureSize(QSize pictureSize, double scale);

// A label's top-left corner in page coordinates, moved inside P.
QPoint LayoutLabel(const QRect& area, int x, int y, QSize labelSize);

}  // namespace ovd
