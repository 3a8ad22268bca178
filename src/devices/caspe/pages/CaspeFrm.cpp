/*
 * Hands its arguments to TModelFormOf, which binds the page to the device.
 */
#include "devices/caspe/pages/CaspeFrm.h"

#include "devices/caspe/CaspeRps.h"

namespace ovd {

TCaspeForm::TCaspeForm(QWidget* owner, TNode& node, QWidget* parentControl) : TModelFormOf(owner, node, parentControl) {}

}  // namespace ovd
