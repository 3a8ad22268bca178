/*
 * Lets a Mini device share its life with a Pontal: registration, value and configuration events go
 * to the Pontal and to the base class, and to the base class alone when Pontal is null. Attaching
 * and detaching swap the pointer first, so PontalChanged finds the new Pontal in the field and the
 * old one in its argument.
 */
#include "devices/mini/MiniPontal.h"

#include "devices/framework/ShellState.h"
#include "devices/mini/MiniPontalPendingChangeElement.h"

namespace ovd {

TMiniPontal::~TMiniPontal()
{
    if (Pontal)
        Pontal->MemberDestroyed(*this);
}

void TMiniPontal::DestroyMember()
{
    if (Pontal) {
        Pontal->MemberDestroyed(*this);
        // Cleared so that ~TMiniPontal, which runs later, does not report the departure a second
        // time.
        Pontal = nullptr;
    }
    // Pure virtual here, so it can only be called while the model's own part of the object still
    // exists.
    DestroyElements();
}

void TMiniPontal::AttachToPontal(IPontal* pontal)
{
    IPontal* old = Pontal;
    Pontal = pontal;
    PontalChanged(old);
}

void TMiniPontal::DetachFromPontal()
{
    IPontal* old = Pontal;
    Pontal = nullptr;
    if (!IsApplicationClosing())
        PontalChanged(old);
}

void TMiniPontal::ReleasePontalChannels()
{
    if (!IsApplicationClosing() && Pontal)
        Pontal->ReleaseMemberChannels(*this);
}

void TMiniPontal::RpsRegistered()
{
    if (Pontal)
        Pontal->MemberRegistered(*this);
    TMiniRps::RpsRegistered();
}

void TMiniPontal::NotifyValuesChanged()
{
    if (Pontal)
        Pontal->NotifyValuesChanged();
    TMiniRps::NotifyValuesChanged();
}

void TMiniPontal::Config2Changed()
{
    if (IsOnline() && Pontal)
        Pontal->SyncMemberChannels(*this);
    TMiniRps::Config2Changed();
}

void TMiniPontal::RealTime2Changed()
{
    // The elements take in the new values before the Pontal logs them.
    TMiniRps::RealTime2Changed();
    if (Pontal)
        Pontal->LogMemberChannelValues(*this);
}

void TMiniPontal::CreatePendingChangeElement()
{
    PendingChangeElement = std::make_unique<TMiniPontalPendingChangeElement>(*this);
    AddElement(PendingChangeElement.get());
}

TMiniPontalPendingChangeElement* TMiniPontal::PontalPendingChange() const
{
    return dynamic_cast<TMiniPontalPendingChangeElement*>(PendingChangeElement.get());
}

void TMiniPontal::AddPendingChanges(TMibObjectList& changes)
{
    if (TMiniPontalPendingChangeElement* element = PontalPendingChange())
        element->WriteChannelChanges(changes);
}

}  // namespace ovd
