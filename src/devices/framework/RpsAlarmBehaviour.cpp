/*
 * Passes creation of an alarm behaviour, default or streamed, on to the factory pair held in one
 * static slot, so a class must be registered before either is called.
 */
#include "devices/framework/RpsAlarmBehaviour.h"

#include "core/Filer.h"
#include "core/Translations.h"

namespace ovd {
namespace {

TRpsAlarmBehaviourClass& Registered()
{
    static TRpsAlarmBehaviourClass behaviourClass;
    return behaviourClass;
}

[[noreturn]] void NoBehaviourClass()
{
    throw EStreamError(TranslateText(QStringLiteral("No alarm behaviour class is registered.")));
}

}  // namespace

void RegisterRpsAlarmBehaviourClass(TRpsAlarmBehaviourClass behaviourClass)
{
    Registered() = std::move(behaviourClass);
}

std::unique_ptr<TRpsAlarmBehaviour> TRpsAlarmBehaviour::Create()
{
    if (!Registered().Create)
        NoBehaviourClass();
    return Registered().Create();
}

std::unique_ptr<TRpsAlarmBehaviour> TRpsAlarmBehaviour::CreateFromStream(TReader& reader, int version)
{
    // Checked separately from Create: a class registered without this factory raises EStreamError
    // before anything is read.
    if (!Registered().CreateFromStream)
        NoBehaviourClass();
    return Registered().CreateFromStream(reader, version);
}

}  // namespace ovd
