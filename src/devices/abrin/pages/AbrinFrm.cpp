/*
 * Hands the constructor arguments to TModelFormOf, which does the binding.
 */
#include "devices/abrin/pages/AbrinFrm.h"

#include "devices/abrin/AbrinRps.h"

namespace ovd {

TAbrinForm::TAbrinForm(QWidget* owner, TNode& node, QWidget* parentControl) : TModelFormOf(owner, node, parentControl) {}

}  // namespace ovd
