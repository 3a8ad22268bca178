#pragma once
// Object ids are dotted decimal texts ("1.3.6.1.4.1.32473.2.1.5"); these compare and take them apart.

#include <QString>

namespace ovd {

class TMibComponentSpec;

// Numerically, component by component; a prefix sorts before the ids that extend it. A component
// that is not a number raises EConvertError.
int CompareObjectIdTexts(const QString& a, const QString& b);
// The sort order of components by their object ids.
int CompareObjectIds(const TMibComponentSpec* a, const TMibComponentSpec* b);
// Removes the leading number and its "." from objectId and gives the number's text.
QString TakeObjectIdComponent(QString& objectId);
// The text before the last "."; false and an empty parent when there is none.
bool GetParentObjectId(const QString& objectId, QString& parent);
int CountObjectIdDots(const QString& objectId);

}  // namespace ovd
