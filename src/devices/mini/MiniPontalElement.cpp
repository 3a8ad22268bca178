#include "devices/mini/MiniPontalElement.h"

#include "devices/mini/MiniPontal.h"
#include "mib/EditableMibObject.h"

namespace ovd {

TMiniPontalElement::TMiniPontalElement(TMiniPontal& rps) : TMiniElement(rps), Member(rps) {}

void TMiniPontalElement::BindEditableObject(TEditableMibObject& obj)
{
    if (Member.Pontal)
        obj.SetRps(Member.Pontal->GetEditableOwner());
    else
        obj.SetRps(&Member);
    obj.SetRpsId(Member.RpsId);
}

}  // namespace ovd
