/*
 * Runs two writers side by side: the inherited one for the device's own changes and Download for
 * the channel changes a Pontal hands back. The write states are true when either is busy, and
 * cancelling or disabling reaches both. Channel objects are listed here without being owned, so a
 * channel must have them forgotten before it frees them.
 */
#include "devices/mini/MiniPontalPendingChangeElement.h"

#include "app/model/GroupNameList.h"
#include "devices/mini/MiniPontal.h"
#include "mib/MibObject.h"

namespace ovd {

TMiniPontalPendingChangeElement::TMiniPontalPendingChangeElement(TMiniPontal& rps)
    : TMiniPendingChangeElement(rps),
      Member(rps),
      Download(rps, [this] { return Member.Services.Timers; },
               {nullptr, [](int group) { return GetGroupNameList().GetGroupName(group); },
                [this] {
                    Writer.CheckRules();
                    Member.Config2Changed();
                },
                [this] {
                    if (Member.Pontal)
                        Member.Pontal->LogMemberChannelValues(Member);
                },
                true})
{
}

void TMiniPontalPendingChangeElement::AddChannelObject(TMibObject& obj)
{
    int index = 0;
    // The lookup goes by name: a second object of a listed name is not added, yet it still goes
    // through AddEditableObject below.
    if (!ChannelObjects.FindMibObject(obj, index))
        ChannelObjects.Add(&obj);
    AddEditableObject(obj);
}

void TMiniPontalPendingChangeElement::ForgetChannelObject(TMibObject& obj, bool ownObject)
{
    int index = 0;
    // Releases until the list gives the object up or the name no longer finds it. The pointer
    // comparison protects a different object of the same name, which the lookup would also find.
    while (ChannelObjects.FindMibObject(obj, index) && ChannelObjects.GetMibObject(index) == &obj
           && !ChannelObjects.Release(&obj)) {
    }
    if (ownObject)
        Writer.ForgetMibObject(obj);
}

bool TMiniPontalPendingChangeElement::IsWriting() const
{
    return TMiniPendingChangeElement::IsWriting() || Download.IsWriting();
}

bool TMiniPontalPendingChangeElement::IsWriteStarted() const
{
    return TMiniPendingChangeElement::IsWriteStarted() || Download.IsWriteStarted();
}

void TMiniPontalPendingChangeElement::CancelWrite()
{
    TMiniPendingChangeElement::CancelWrite();
    Download.CancelWrite();
}

void TMiniPontalPendingChangeElement::PollingDisabled()
{
    Download.PollingDisabled();
    TMiniPendingChangeElement::PollingDisabled();
}

void TMiniPontalPendingChangeElement::CancelPendingChanges()
{
    TMiniPendingChangeElement::CancelPendingChanges();
    TChannelDownload::CancelPontalChanges(Member.Pontal, Member.RpsId);
}

void TMiniPontalPendingChangeElement::RpsRegistered()
{
    TMiniPendingChangeElement::RpsRegistered();
    ChannelObjects.Squeeze();
}

void TMiniPontalPendingChangeElement::DestroyMibObjects()
{
    TMiniPendingChangeElement::DestroyMibObjects();
    // While the writer is being destroyed the list and the pairs are left alone; otherwise both
    // are emptied, because the channels' objects are about to go.
    if (!Writer.Destroying) {
        ChannelObjects.Clear();
        Download.Pairs.clear();
    }
}

}  // namespace ovd
