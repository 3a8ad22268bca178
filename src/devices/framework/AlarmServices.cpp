/*
 * Holds the one registered alarm list and hands it out by reference, so callers need no null
 * check: with none registered they get a list whose batches do nothing and whose CreateSystemAlarm
 * returns null.
 */
#include "devices/framework/AlarmServices.h"

namespace ovd {
namespace {

class TNoAlarmList : public IAlarmList {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    std::unique_ptr<ISystemAlarm> CreateSystemAlarm(TRps&, int) override { return nullptr; }
};

IAlarmList*& Registered()
{
    static IAlarmList* list = nullptr;
    return list;
}

}  // namespace

IAlarmList* SetAlarmList(IAlarmList* list)
{
    IAlarmList* previous = Registered();
    Registered() = list;
    return previous;
}

IAlarmList& GetAlarmList()
{
    static TNoAlarmList none;
    return Registered() ? *Registered() : none;
}

}  // namespace ovd
