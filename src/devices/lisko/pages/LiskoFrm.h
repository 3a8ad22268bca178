#pragma once
// The base of every Lisko page: binds the page to the Lisko of its node, so that the pages reach
// the Lisko's elements directly. It has no controls of its own.

#include "app/pages/ModelForm.h"
#include "core/Exception.h"

namespace ovd {

class TLisko;

// A Lisko page opened on a node that is no Lisko device's.
class ELiskoPageError : public Exception {
public:
    using Exception::Exception;
};

class TLiskoForm : public TModelFormOf<TLisko, ELiskoPageError> {
    Q_OBJECT
public:
    // Raises ELiskoPageError unless node is a device node of a Lisko.
    TLiskoForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
