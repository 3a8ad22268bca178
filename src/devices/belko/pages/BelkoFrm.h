#pragma once
// The base of every Belko page: binds the page to the Belko of its node, so that the pages reach
// the Belko's elements directly. It has no controls of its own.

#include "app/pages/ModelForm.h"
#include "core/Exception.h"

namespace ovd {

class TBelko;

// A Belko page opened on a node that is no Belko device's.
class EBelkoPageError : public Exception {
public:
    using Exception::Exception;
};

class TBelkoForm : public TModelFormOf<TBelko, EBelkoPageError> {
    Q_OBJECT
public:
    // Raises EBelkoPageError unless node is a device node of a Belko.
    TBelkoForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
