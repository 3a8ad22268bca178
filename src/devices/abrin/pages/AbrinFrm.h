#pragma once
// The base of every Abrin page: binds the page to the Abrin of its node, so that the pages reach
// the Abrin's elements directly. It has no controls of its own.

#include "app/pages/ModelForm.h"
#include "core/Exception.h"

namespace ovd {

class TAbrin;

// An Abrin page opened on a node that is no Abrin device's.
class EAbrinPageError : public Exception {
public:
    using Exception::Exception;
};

class TAbrinForm : public TModelFormOf<TAbrin, EAbrinPageError> {
    Q_OBJECT
public:
    // Raises EAbrinPageError unless node is a device node of an Abrin.
    TAbrinForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
