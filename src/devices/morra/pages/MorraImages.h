#pragma once
// The pictures of the Morra pages, by the index each page names: the bloc (0), a bloc or string
// in urgent (10) or non-urgent (11) alarm, the urgent (12) and non-urgent (13) marks of a table
// cell, and the marker under the bloc of lowest voltage.

#include <QPixmap>

namespace ovd {

constexpr int kMorraBlocImage = 0;
constexpr int kMorraUrgentImage = 10;
constexpr int kMorraNonUrgentImage = 11;
constexpr int kMorraUrgentMark = 12;
constexpr int kMorraNonUrgentMark = 13;

// A null picture for an index outside those above.
QPixmap MorraImage(int index);
QPixmap MorraLowestVoltageMarker();

// The picture for a worst alarm state: 2 urgent, 1 non-urgent, anything else none (-1).
int MorraAlarmImageIndex(int state);

}  // namespace ovd
