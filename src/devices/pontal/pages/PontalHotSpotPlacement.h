#pragma once
// Where a Pontal's new group hot spots go on its page: down the columns of a grid from the top-left
// corner, clear of the hot spots and labels already there, and at random heights along the left
// edge once the grid is full. Map coordinates: 0 to 1000, the second counted from the bottom.

#include <QPoint>
#include <functional>
#include <vector>

namespace ovd {

// A hot spot that has not been placed yet.
inline constexpr QPoint kUnplacedHotSpot{-1, -1};

// A number from 0 to bound - 1.
using TPlacementRandom = std::function<int(int bound)>;

// positions: every hot spot of the page; groups: the indexes of the group hot spots in group order,
// of which those at kUnplacedHotSpot are placed.
void PlaceNewHotSpots(std::vector<QPoint>& positions, const std::vector<int>& groups, const std::vector<QPoint>& labels,
                      const TPlacementRandom& random);

// The program's generator, seeded once; tests put their own in (an empty one brings it back).
TPlacementRandom& PlacementRandom();
void SetPlacementRandom(TPlacementRandom random);

}  // namespace ovd
