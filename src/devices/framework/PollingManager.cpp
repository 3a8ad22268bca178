#include "devices/framework/PollingManager.h"

#include "core/FaultReporter.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "devices/framework/PolledValueFile.h"

namespace ovd {

QString UnsupportedInterfaceText(const QString& modelName, int version)
{
    const bool vowel = !modelName.isEmpty() && QStringLiteral("AEIOU").contains(modelName.front().toUpper());
    return vowel ? TranslateFormat(QStringLiteral("OvidaneII does not support an %s of interface version %d, please "
                                                  "contact Velmark."),
                                   {modelName, version})
                 : TranslateFormat(QStringLiteral("OvidaneII does not support a %s of interface version %d, please "
                                                  "contact Velmark."),
                                   {modelName, version});
}

TPollingManager::TPollingManager()
    : InterfaceVersionsList(std::make_shared<TMibObjectList>()),
      SerialNumberList(std::make_shared<TMibObjectList>()),
      CommsEnableList(std::make_shared<TMibObjectList>()),
      AlarmStateList(std::make_shared<TMibObjectList>()),
      Config1List(std::make_shared<TMibObjectList>()),
      Config2List(std::make_shared<TMibObjectList>()),
      RealTime1List(std::make_shared<TMibObjectList>()),
      RealTime2List(std::make_shared<TMibObjectList>())
{
}

TPollingManager::~TPollingManager()
{
    TPollingManager::FreeMibObjects();
}

void TPollingManager::FreeMibObjects()
{
    AlarmStateList->Clear();
    Config1List->Clear();
    Config2List->Clear();
    RealTime1List->Clear();
    RealTime2List->Clear();
    CommsEnableList->Clear();
    SetAlarmReportFlagObject(nullptr);
}

void TPollingManager::SavePolledValues(const TMibObjectList& objects, int cacheIndex)
{
    TPolledValueFile(*this).SaveValuesToFile(objects, cacheIndex);
}

void TPollingManager::AppendPolledValues(const TMibObjectList& objects, int cacheIndex)
{
    TPolledValueFile(*this).AppendValuesToFile(objects, cacheIndex);
}

void TPollingManager::LoadPolledValues(TMibObjectList& objects, int cacheIndex, TMibObjectList& toFetch)
{
    TPolledValueFile(*this).LoadValuesFromFile(objects, cacheIndex, toFetch);
}

std::unique_ptr<TMibObject> TPollingManager::GetAlarmReportFlagObject()
{
    std::uint64_t stamp = 0;
    return GetAlarmReportFlagObject(stamp);
}

std::unique_ptr<TMibObject> TPollingManager::GetAlarmReportFlagObject(std::uint64_t& stamp)
{
    const std::lock_guard guard(FLock);
    stamp = FAlarmReportFlagStamp;
    return FAlarmReportFlagObject ? TMibObject::CreateClone(*FAlarmReportFlagObject) : nullptr;
}

void TPollingManager::ClearAlarmReportFlagObject(std::uint64_t stamp)
{
    std::unique_ptr<TMibObject> old;
    {
        const std::lock_guard guard(FLock);
        if (stamp == FAlarmReportFlagStamp)
            old = std::move(FAlarmReportFlagObject);
    }
}

void TPollingManager::SetAlarmReportFlagObject(std::unique_ptr<TMibObject> obj)
{
    std::unique_ptr<TMibObject> old;
    {
        const std::lock_guard guard(FLock);
        old = std::exchange(FAlarmReportFlagObject, std::move(obj));
        ++FAlarmReportFlagStamp;
    }
    // The old object is freed outside the lock: nothing else runs under it.
}

TMibObjectList* TPollingManager::PollList(std::uint8_t pollKind) const
{
    switch (pollKind & 0x7F) {
    case kPollAlarmState:
        return AlarmStateList.get();
    case kPollConfig1:
        return Config1List.get();
    case kPollConfig2:
        return Config2List.get();
    case kPollRealTime1:
        return RealTime1List.get();
    case kPollRealTime2:
        return RealTime2List.get();
    default:
        return nullptr;
    }
}

void TPollingManager::RegisterPolledObject(std::uint8_t pollKind, TMibObject* obj)
{
    if (TMibObjectList* list = PollList(pollKind))
        list->Add(obj);
}

std::array<TMibObjectList*, 8> TPollingManager::AllLists() const
{
    return {InterfaceVersionsList.get(), SerialNumberList.get(), CommsEnableList.get(), AlarmStateList.get(),
            Config1List.get(),           Config2List.get(),      RealTime1List.get(),   RealTime2List.get()};
}

void TPollingManager::SqueezeLists()
{
    for (TMibObjectList* list : AllLists())
        list->Squeeze();
}

void TPollingManager::ForgetPolledObject(const TMibObject& obj)
{
    for (TMibObjectList* list : AllLists()) {
        int index = 0;
        while (list->FindMibObject(obj, index) && list->GetMibObject(index) == &obj)
            list->Release(&obj);
    }
}

void TPollingManager::UnregisterPolledObject(std::uint8_t pollKind, TMibObject* obj)
{
    if (TMibObjectList* list = PollList(pollKind))
        list->Release(obj);
}

void TPollingManager::CallRpsHandler(const QString& name, const std::function<void(TRps&)>& handler, TRps& rps)
{
    try {
        handler(rps);
    } catch (const std::exception& e) {
        ReportCurrentException();
        ShowNonModalUserMessage(
            TranslateFormat(QStringLiteral("Unhandled exception, %s, %s"), {name, ExceptionText(e)}));
    }
}

}  // namespace ovd
