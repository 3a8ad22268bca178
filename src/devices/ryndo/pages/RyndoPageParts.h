#pragma once
// What the identity, battery and control summary pages of the Gelvo, Hesta, Kemba and Jarol read
// from their device: the elements the four models share under their own classes, and the battery's
// time-remaining estimate.

#include <QString>
#include <optional>

namespace ovd {

class TGelvo;
class THesta;
class TJarol;
class TKemba;
class TMibObject;
class TRyndoBatteries;
class TRyndoControlElement;
class TRyndoVoltages;

// The device's elements as their shared classes; each null until the interface is bound.
struct TRyndoPageParts {
    TRyndoVoltages* Voltages = nullptr;
    TRyndoBatteries* Batteries = nullptr;
    TRyndoControlElement* Equalise = nullptr;
    TRyndoControlElement* BatteryTest = nullptr;
    TRyndoControlElement* FastCharge = nullptr;
    TRyndoControlElement* TC = nullptr;
    TRyndoControlElement* BCL = nullptr;
    TRyndoControlElement* AVC = nullptr;
};

TRyndoPageParts RyndoPagePartsOf(const TGelvo& device);
TRyndoPageParts RyndoPagePartsOf(const THesta& device);
TRyndoPageParts RyndoPagePartsOf(const TKemba& device);
TRyndoPageParts RyndoPagePartsOf(const TJarol& device);

// The display text of obj; "N/A" while the interface has no such object or it holds no value yet.
QString RyndoObjectText(const TMibObject* obj);

// The value of a numeric object as a real, whether the object holds an integer or a real.
double RyndoNumericValue(const TMibObject& obj);

// The Hesta estimates while the battery discharges at more than 3 % of 5 % of its largest shunt
// rating, and at least 5 A; a current that is no number never qualifies.
bool HestaBatteryDischarging(double current, int shuntRating);

// Hours and minutes the battery still carries the load: capacity less the ampere-hours already
// discharged, over the current, less correctionPercent when it is above 0 and below 100. Nothing
// when it cannot be worked out (a zero or non-finite current, a result beyond the clock's range).
std::optional<QString> BatteryTimeRemaining(int capacity, double ahDischarged, double current,
                                            int correctionPercent);

}  // namespace ovd
