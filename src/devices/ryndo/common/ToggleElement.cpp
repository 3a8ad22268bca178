/*
 * Queues a toggle command for an element and passes its outcome back while the element exists.
 * Queue stores the handle that makes IsBusy true, and the destructor uses it to cancel.
 */
#include "devices/ryndo/common/ToggleElement.h"

#include "core/Translations.h"
#include "core/UserMessages.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibTypes.h"

#include <algorithm>

namespace ovd {

std::unique_ptr<TMibObject> CreateToggleValue(const TMibObject& toggleObject)
{
    std::unique_ptr<TMibObject> value = TMibObject::CreateClone(toggleObject);
    if (!value->GetValueIsSet()) {
        // At least one byte, so a type with a MaxSize of 0 still gets a value.
        const QByteArray zeros(std::max(toggleObject.GetSpec()->MibType->MaxSize, 1), '\0');
        value->SetRawValue(zeros.constData(), static_cast<int>(zeros.size()));
    }
    return value;
}

void ShowActionFailedMessage(const QString& actionText, const QString& errorText)
{
    // "\n\r" as the stored text has it: a line feed, then a carriage return.
    ShowNonModalUserMessage(TranslateFormat(QStringLiteral("Failed to %s.\n\r%s"), {actionText, errorText}),
                            TranslateText(QStringLiteral("Information")), TUserMessageKind::Information);
}

TToggleElement::~TToggleElement()
{
    if (CommandHandle != 0)
        Rps.CancelCommand(CommandHandle);
}

void TToggleElement::Queue(std::unique_ptr<TOvdCommand> command, std::function<void(TCommandHandle)> success,
                           std::function<void(TCommandHandle, const QString&)> failure)
{
    // The handlers may be called after the element has gone, so they test a weak pointer before
    // touching it.
    const std::weak_ptr<int> alive = FLife.Watch();
    command->SetOnSuccess([alive, success = std::move(success)](TCommandHandle handle) {
        if (!alive.expired())
            success(handle);
    });
    command->SetOnFailure([alive, failure = std::move(failure)](TCommandHandle handle, const QString& text) {
        if (!alive.expired())
            failure(handle, text);
    });
    // Call Queue only when not busy, as a single handle is kept. The wrappers above do not reset
    // it, so the handlers passed in have to.
    CommandHandle = Rps.AddCommand(std::move(command));
}

}  // namespace ovd
