#pragma once
// The base of most Morra elements: the device they belong to, whether a string or bloc position
// is installed by the polled configuration, and the hook over which the strings reconcile their
// alarms.

#include "devices/mini/MiniElement.h"

#include <initializer_list>
#include <utility>

namespace ovd {

class TMorraParts;

// The unit watches at most this many strings of at most this many blocs.
constexpr int kMorraMaxStrings = 4;
constexpr int kMorraMaxBlocs = 25;

class TMorraElement : public TMiniElement {
public:
    explicit TMorraElement(TMorraParts& morra);

    // The strings element brings its strings' and blocs' alarms in step with the unit.
    virtual void ReconcileAlarms() {}

    // The polled "csp-Number-of-Strings" is at least number; False before the configuration was read.
    bool StringInstalled(int number) const;
    // The polled "csp-Blocs-Per-String" is at least number.
    bool BlocInstalled(int number) const;

    TMorraParts& Morra;
};

// Each object made (an item, or the cell of its column at indexes) and put in real-time list 2.
void MakeRealTime2Objects(TMiniElement& element, std::initializer_list<std::pair<TMibObject**, QString>> objects,
                          const QList<int>& indexes = {});
// Each bound object taken out of its list and released; null ones are passed over.
void ReleaseRealTime2Objects(TMiniElement& element, std::initializer_list<TMibObject**> objects);
void ReleaseConfig2Objects(TMiniElement& element, std::initializer_list<TMibObject**> objects);

}  // namespace ovd
