#pragma once
// How an item's value meets the user's temperature scale: temperatures and per-degree values are
// shown in it, except a whole number per degree Celsius, which has no whole number per degree
// Fahrenheit and is shown as the device keeps it.

#include <QString>

namespace ovd {

class TMibObjectSpec;

// The item's text is in the user's scale. Needs a resolved type.
bool ShowsInUsersScale(const TMibObjectSpec& spec);
// "°C" or "°F": the degree unit the item's text is in.
QString DegreeUnitText(const TMibObjectSpec& spec);
// A value in the user's scale as figures are drawn and computed from it: unrounded, and a
// per-degree value converted even where its text is not.
double ToUsersScale(const TMibObjectSpec& spec, double value);

}  // namespace ovd
