#pragma once
// Round scale steps and the numbers written on a scale, shared by the gauges.

#include <QString>

namespace ovd {

// The step is the largest of 1, 2 or 5 times a power of ten not above |Max - Min| / NrTicks, with
// the sign of Max - Min; FirstTick the first multiple of it not below Min. Max = Min gives a zero
// step and one subdivision; bounds that are not finite give a step that is not finite, which
// callers treat as no scale.
void CalcScaleTicks(int NrTicks, double Max, double Min, double& FirstTick, double& Step, int& Subdivisions);

// Decimals 0 or more: fixed-point text with at least Width characters. Decimals below 0:
// scientific text with at least Width + 2 characters and a two-digit exponent; an exponent that
// needs more digits turns every character into "*".
QString FormatScaleNumber(int Width, int Decimals, double X);

}  // namespace ovd
