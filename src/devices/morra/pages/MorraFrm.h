#pragma once
// The base of every Morra page: binds the page to the Morra of its node, so that the pages reach
// the Morra's strings, blocs and elements directly. It has no controls of its own.

#include "app/pages/ModelForm.h"
#include "core/Exception.h"

namespace ovd {

class TMorra;

// A Morra page opened on a node that is no Morra device's.
class EMorraPageError : public Exception {
public:
    using Exception::Exception;
};

class TMorraForm : public TModelFormOf<TMorra, EMorraPageError> {
    Q_OBJECT
public:
    // Raises EMorraPageError unless node is a device node of a Morra.
    TMorraForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
