/*
 * Hands owner, node and parent control unchanged to the template base class.
 */
#include "devices/morra/pages/MorraFrm.h"

#include "devices/morra/MorraRps.h"

namespace ovd {

TMorraForm::TMorraForm(QWidget* owner, TNode& node, QWidget* parentControl) : TModelFormOf(owner, node, parentControl)
{
}

}  // namespace ovd
