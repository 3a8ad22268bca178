/*
 * Converts between map coordinates and pixels and lays out a map page's items by plain arithmetic,
 * with no state kept between calls. PictureArea gives the rectangle that the layout functions take
 * as their area: map positions become pixels inside it, items are pushed back from its edges, and
 * its corner is added last to reach page coordinates. A drop runs the other way through PixelToMap
 * and is then clamped.
 */
#include "app/maps/MapGeometry.h"

#include "app/model/MapModel.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace ovd {
namespace {

// The alarm frame around a caption without picture, and around a picture.
constexpr int kCaptionFrameX = 3;
constexpr int kCaptionFrameY = 2;
constexpr int kPictureFrame = 1;

}  // namespace

int RoundHalfEven(double value)
{
    // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    const int mode = std::fegetround();
    // Ties go to the even neighbour, 2.5 to 2 and 3.5 to 4, and the caller's rounding mode is put
    // back afterwards.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<int>(rounded);
}

bool ShowsHourglass(int itemCount)
{
    return itemCount >= kHourglassItemCount;
}

QRect PictureArea(QSize clientSize, QSize pictureSize, bool preserveAspect)
{
    if (!preserveAspect || pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return QRect(QPoint(0, 0), clientSize);
    // The smaller ratio fits both sides: a 400x200 picture on an 800x600 page scales by 2 to
    // 800x400 and sits at (0, 100).
    const double scale = std::min(static_cast<double>(clientSize.width()) / pictureSize.width(),
                                  static_cast<double>(clientSize.height()) / pictureSize.height());
    const int w = RoundHalfEven(pictureSize.width() * scale);
    const int h = RoundHalfEven(pictureSize.height() * scale);
    return QRect(RoundHalfEven((clientSize.width() - w) / 2.0), RoundHalfEven((clientSize.height() - h) / 2.0), w, h);
}

QPoint MapToPixel(QSize area, int x, int y)
{
    // Map Y grows upwards, so it is flipped: in a 500x400 area, map (250, 250) becomes pixel (125,
    // 300). The division truncates, so a round trip can be slightly off.
    return QPoint(area.width() * x / kMapCoordinateMax, (kMapCoordinateMax - y) * area.height() / kMapCoordinateMax);
}

QPoint PixelToMap(QSize area, int x, int y)
{
    // A page not laid out yet has no extent to divide by.
    const int mapX = area.width() > 0 ? x * kMapCoordinateMax / area.width() : 0;
    const int mapY = area.height() > 0 ? kMapCoordinateMax - y * kMapCoordinateMax / area.height() : 0;
    return QPoint(mapX, mapY);
}

int ClampMapCoordinate(int value)
{
    return std::clamp(value, 0, kMapCoordinateMax);
}

QPoint DropPosition(const QRect& area, QPoint pos)
{
    const QPoint map = PixelToMap(area.size(), pos.x() - area.left(), pos.y() - area.top());
    return QPoint(ClampMapCoordinate(map.x()), ClampMapCoordinate(map.y()));
}

QPoint MenuPosition(const QRect& area, QPoint pos)
{
    // std::clamp needs an upper bound not below the lower one, hence the maximum with 0.
    return QPoint(std::clamp(pos.x() - area.left(), 0, std::max(area.width(), 0)),
                  std::clamp(pos.y() - area.top(), 0, std::max(area.height(), 0)));
}

QSize ScaledPictureSize(QSize pictureSize, double scale)
{
    if (pictureSize.isEmpty())
        return QSize(0, 0);
    return QSize(std::max(0, RoundHalfEven(pictureSize.width() * scale)),
                 std::max(0, RoundHalfEven(pictureSize.height() * scale)));
}

THotSpotGeometry LayoutHotSpot(const QRect& area, int x, int y, QSize captionSize, QSize pictureSize, double scale)
{
    const bool hasPicture = !pictureSize.isEmpty();
    const QSize picture = ScaledPictureSize(pictureSize, scale);
    const int pw = picture.width();
    const int ph = picture.height();
    const int lw = captionSize.width();
    const int lh = captionSize.height();
    const QPoint c = MapToPixel(area.size(), x, y);

    int left = 0;
    int shift = 0;
    // With a picture wider than the caption, half is its overhang on each side. Caption 40 and
    // picture 100 give 30: in a 500-wide area, x 480 is shifted by -50 to 430 so that the picture
    // ends at 500, and x 10 moves to 30.
    if (lw < pw) {
        const int half = (pw - lw) / 2;
        if (c.x() >= half) {
            left = c.x();
            shift = std::min(0, area.width() - c.x() - lw - half);
        } else {
            left = half;
        }
    } else if (c.x() >= 0) {
        left = c.x();
        shift = std::min(0, area.width() - c.x() - lw);
    }
    int top = 0;
    int vshift = 0;
    // The picture and its gap need room above the caption: with a picture 32 high, a y below 35 is
    // moved down to 35.
    if (c.y() >= ph + kPictureCaptionGap) {
        top = c.y();
        vshift = std::min(0, area.height() - c.y() - lh);
    } else {
        top = ph + kPictureCaptionGap;
    }

    THotSpotGeometry g;
    g.Caption = QRect(area.left() + left + shift, area.top() + top + vshift, lw, lh);
    if (!hasPicture) {
        g.Frame = g.Caption.adjusted(-kCaptionFrameX, -kCaptionFrameY, kCaptionFrameX, kCaptionFrameY);
    } else {
        g.Picture = QRect(g.Caption.left() + lw / 2 - pw / 2, g.Caption.top() - ph - kPictureCaptionGap, pw, ph);
        g.Frame = g.Picture.adjusted(-kPictureFrame, -kPictureFrame, kPictureFrame, kPictureFrame);
    }
    return g;
}

QPoint LayoutLabel(const QRect& area, int x, int y, QSize labelSize)
{
    const QPoint c = MapToPixel(area.size(), x, y);
    // The outer maximum wins for a label wider than the area, which then starts at the left edge.
    const int cx = std::max(0, std::min(c.x(), area.width() - labelSize.width()));
    const int cy = std::max(0, std::min(c.y(), area.height() - labelSize.height()));
    return QPoint(area.left() + cx, area.top() + cy);
}

}  // namespace ovd
