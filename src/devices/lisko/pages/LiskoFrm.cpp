/*
 * Passes owner, node and parent control on to the binding base.
 */
#include "devices/lisko/pages/LiskoFrm.h"

#include "devices/lisko/LiskoRps.h"

namespace ovd {

TLiskoForm::TLiskoForm(QWidget* owner, TNode& node, QWidget* parentControl) : TModelFormOf(owner, node, parentControl)
{
}

}  // namespace ovd
