#pragma once
// The Pontal's alarm list: the alarms its members raise on it for their grouped channels, each
// carrying the number of its channel group.

#include "devices/pontal/PontalElement.h"

#include <cstdint>
#include <memory>

namespace ovd {

class TRpsAlarmList;

class TPontalAlarmElement : public TPontalElement {
public:
    explicit TPontalAlarmElement(TPontalParts& pontal);
    ~TPontalAlarmElement() override;

    TRpsAlarmList& GetAlarmList() const { return *AlarmList; }
    // The highest state image among the group's alarms, 0 when it has none.
    std::uint8_t GetGroupAlarmImage(int groupNumber) const;

private:
    std::unique_ptr<TRpsAlarmList> AlarmList;
};

}  // namespace ovd
