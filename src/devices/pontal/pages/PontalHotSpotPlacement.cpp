/*
 * Gives positions to hot spots that have none, walking a grid from the bottom left upwards, column
 * by column, and skipping places near an existing item or label. When the grid is used up, the
 * rest go to random heights at the left edge.
 */
#include "devices/pontal/pages/PontalHotSpotPlacement.h"

#include <cstdlib>
#include <random>

namespace ovd {
namespace {

constexpr QPoint kGridStart{60, 940};
constexpr int kRowStep = 60;
constexpr int kColumnStep = 220;
// Rows run from y = 940 up to 100, 15 to a column, and columns from x = 60 to 940, which makes 5.
constexpr int kLastRowAbove = 101;
constexpr int kLastColumnUpTo = 749;
// Closer than this on both axes, two items overlap.
constexpr int kClearWidth = 210;
constexpr int kClearHeight = 50;
constexpr int kEdgeX = 20;
constexpr int kEdgeBottom = 10;
constexpr int kEdgeHeights = 950;

// Both distances must be too small. Grid steps of 220 and 60 exceed the limits, so neighbouring
// places stay clear.
bool Near(QPoint a, QPoint b)
{
    return std::abs(a.x() - b.x()) < kClearWidth && std::abs(a.y() - b.y()) < kClearHeight;
}

TPlacementRandom DefaultRandom()
{
    // Mutable because each call advances the engine; bound must be at least 1.
    return [engine = std::mt19937(std::random_device()())](int bound) mutable {
        return std::uniform_int_distribution<int>(0, bound - 1)(engine);
    };
}

}  // namespace

// The numbers in groups are indexes into positions and must be valid.
void PlaceNewHotSpots(std::vector<QPoint>& positions, const std::vector<int>& groups, const std::vector<QPoint>& labels,
                      const TPlacementRandom& random)
{
    QPoint at = kGridStart;
    bool exhausted = false;
    const auto collides = [&](std::size_t self) {
        for (std::size_t i = 0; i < positions.size(); ++i)
            if (i != self && Near(positions[i], at))
                return true;
        for (const QPoint& label : labels)
            if (Near(label, at))
                return true;
        return false;
    };
    for (int group : groups) {
        const auto self = static_cast<std::size_t>(group);
        if (positions[self] != kUnplacedHotSpot)
            continue;
        // The walk resumes at the last place used, which now collides and moves on.
        while (!exhausted) {
            positions[self] = at;
            if (!collides(self))
                break;
            if (at.y() >= kLastRowAbove) {
                at.ry() -= kRowStep;
            } else if (at.x() <= kLastColumnUpTo) {
                at = QPoint(at.x() + kColumnStep, kGridStart.y());
            } else {
                exhausted = true;
            }
        }
        // Heights 10 to 959, without a collision check.
        if (exhausted)
            positions[self] = QPoint(kEdgeX, kEdgeBottom + random(kEdgeHeights));
    }
}

TPlacementRandom& PlacementRandom()
{
    static TPlacementRandom random = DefaultRandom();
    return random;
}

void SetPlacementRandom(TPlacementRandom random)
{
    // An empty function brings the default back.
    PlacementRandom() = random ? std::move(random) : DefaultRandom();
}

}  // namespace ovd
