/*
 * Passes construction on to the shared model form, which binds the device.
 */
#include "devices/belko/pages/BelkoFrm.h"

#include "devices/belko/BelkoRps.h"

namespace ovd {

TBelkoForm::TBelkoForm(QWidget* owner, TNode& node, QWidget* parentControl) : TModelFormOf(owner, node, parentControl) {}

}  // namespace ovd
