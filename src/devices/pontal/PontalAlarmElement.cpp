/*
 * Owns the alarm list and reduces one channel group to a single state image by scanning the whole
 * list on every call, with nothing cached.
 */
#include "devices/pontal/PontalAlarmElement.h"

#include "alarms/RpsAlarmList.h"

#include <algorithm>

namespace ovd {

TPontalAlarmElement::TPontalAlarmElement(TPontalParts& pontal)
    : TPontalElement(pontal), AlarmList(std::make_unique<TRpsAlarmList>())
{
}

// Defined here because unique_ptr needs the complete TRpsAlarmList, which the header only
// forward-declares.
TPontalAlarmElement::~TPontalAlarmElement() = default;

std::uint8_t TPontalAlarmElement::GetGroupAlarmImage(int groupNumber) const
{
    std::uint8_t image = 0;
    for (int i = 0; i < AlarmList->GetCount(); ++i) {
        const TAlarm* alarm = AlarmList->GetAlarm(i);
        if (alarm->GroupId() == groupNumber)
            image = std::max(image, alarm->GetStateImageIndex());
    }
    return image;
}

}  // namespace ovd
