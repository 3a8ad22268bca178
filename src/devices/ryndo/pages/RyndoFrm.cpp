/*
 * Holds the checks that the Ryndo device pages share. DeviceOf vets the node before a page is
 * built on it, and CanRunAction decides whether a control button may act, asking the virtual hooks
 * that model and control pages override.
 */
#include "devices/ryndo/pages/RyndoFrm.h"

#include "core/Translations.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// The serial access level of a Gelvo that may only be read over its serial port.
constexpr std::int32_t kReadOnlySerialAccess = 80;

}  // namespace

// The order of the tests matters, as isOfModel needs a device to look at. The caller casts the
// result statically to its model, which is valid only because isOfModel has confirmed that type.
TRps& TRyndoForm::DeviceOf(TNode& node, bool (*isOfModel)(const TRps&))
{
    auto* deviceNode = dynamic_cast<TRpsNode*>(&node);
    if (!deviceNode || !deviceNode->Rps || !isOfModel(*deviceNode->Rps))
        throw ERyndoPageError(TranslateText(QStringLiteral("Invalid class typecast")));
    return *deviceNode->Rps;
}

// The array is static so that the returned span stays valid after the call.
std::span<const TSettingWord> HestaSwitchWords()
{
    static constexpr TSettingWord kWords[] = {{kHestaEnabled, "Enabled"}, {kHestaDisabled, "Disabled"}};
    return kWords;
}

// The first obstacle found gives the hint, so an offline device with edited settings reports only
// the missing comms. On success reason is left untouched.
bool TRyndoForm::CanRunAction(const QString& action, QString& reason) const
{
    if (!GetRps().IsOnline()) {
        reason = TranslateFormat(QStringLiteral("Cannot %s until comms are established."), {action});
        return false;
    }
    if (HasReadOnlySerialAccess()) {
        reason = TranslateFormat(QStringLiteral("Cannot %s because this Gelvo has read-only serial access."), {action});
        return false;
    }
    if (HasEditedConfigItems()) {
        reason = TranslateFormat(
            QStringLiteral("Cannot %s because some of it's configuration items have been edited."), {action});
        return false;
    }
    return true;
}

// A missing system element or access level counts as not read-only.
bool TGelvoForm::HasReadOnlySerialAccess() const
{
    const TGelvo& gelvo = Device();
    if (gelvo.SupportsPasswordSecurity() || !gelvo.System || !gelvo.System->SerialAccessLevel)
        return false;
    return gelvo.System->SerialAccessLevel->GetIntegerValue() == kReadOnlySerialAccess;
}

}  // namespace ovd
