/*
 * Keeps a channel's label and group objects in step with the Pontal group the channel is in.
 * Config2Changed drives this, renaming the objects of a grouped channel and passing them the group
 * number. The number is read from the group object each time and not cached.
 */
#include "devices/mini/MiniChannel.h"

#include "app/model/GroupNameList.h"
#include "core/Translations.h"
#include "devices/mini/MiniPontal.h"
#include "mib/EditableMibObject.h"

namespace ovd {

TMiniChannel::TMiniChannel(TMiniPontal& rps, int channelNumber) : TMiniPontalElement(rps), ChannelNumber(channelNumber)
{
}

int TMiniChannel::GroupNumber() const
{
    // A missing or unread group object counts as 0, which IsGrouped takes as no group.
    return GroupObject && GroupObject->GetValueIsSet() ? GroupObject->GetIntegerValue() : 0;
}

bool TMiniChannel::IsGrouped() const
{
    return Member.SupportsChannels() && IsFitted() && GroupNumber() != 0;
}

void TMiniChannel::ApplyGroupToObject(TMibObject* obj) const
{
    if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
        editable->SetGroupId(GroupNumber());
}

void TMiniChannel::UpdateObjectLabels()
{
    const QString label =
        AlphaLabelObject && AlphaLabelObject->GetValueIsSet() ? AlphaLabelObject->GetStringValue() : QString();
    const QString typeName = TranslateText(ChannelTypeName(GetChannelType()));
    const QString groupName = GetGroupNameList().GetDisplayGroupName(GroupNumber());
    // The order must match the placeholders in both formats, giving for example "Alpha Label of
    // Door(Input[3]) in group Site".
    const FormatArgs args{label, typeName, ChannelNumber, groupName};
    if (auto* editable = dynamic_cast<TEditableMibObject*>(AlphaLabelObject))
        editable->SetVariableName(TranslateFormat(QStringLiteral("Alpha Label of %s(%s[%d]) in group %s"), args));
    if (auto* editable = dynamic_cast<TEditableMibObject*>(GroupObject))
        editable->SetVariableName(TranslateFormat(QStringLiteral("Group Value of %s(%s[%d]) in group %s"), args));
}

void TMiniChannel::BindLabelObjects()
{
    // A null object fails the cast and is skipped.
    for (TMibObject* obj : {GroupObject, AlphaLabelObject})
        if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
            BindEditableObject(*editable);
}

void TMiniChannel::Config2Changed()
{
    if (IsGrouped())
        UpdateObjectLabels();
    // Done for group 0 as well, so a channel that leaves its group doesn't keep the old group id
    // on its objects.
    if (Member.SupportsChannels()) {
        ApplyGroupToObject(AlphaLabelObject);
        ApplyGroupToObject(GroupObject);
    }
}

int TMiniChannel::GetRpsId() const
{
    return Member.RpsId;
}

bool TMiniChannel::IsRpsRegistered() const
{
    return Member.Registered;
}

}  // namespace ovd
