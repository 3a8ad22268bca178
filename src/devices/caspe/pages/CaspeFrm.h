#pragma once
// The base of every Caspe page: binds the page to the Caspe of its node, so that the pages reach
// the Caspe's elements directly. It has no controls of its own.

#include "app/pages/ModelForm.h"
#include "core/Exception.h"

namespace ovd {

class TCaspe;

// A Caspe page opened on a node that is no Caspe device's.
class ECaspePageError : public Exception {
public:
    using Exception::Exception;
};

class TCaspeForm : public TModelFormOf<TCaspe, ECaspePageError> {
    Q_OBJECT
public:
    // Raises ECaspePageError unless node is a device node of a Caspe.
    TCaspeForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
