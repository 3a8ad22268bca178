#pragma once
// The link to Firebird's client library for the access classes: the master interface and the
// translation of its status errors into EIBInterBaseError. Only the db library's own sources use it.

#include "db/IBError.h"

#include <firebird/Interface.h>

#include <QString>

namespace ovd::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// The text the client library makes of an error status, lines joined by "\n".
QString StatusText(const Firebird::IStatus* status);

// A parameter word as the tables hold it: trimmed, lower case, without its prefix ("isc_dpb_").
QString ParameterWord(const QString& word, QLatin1String prefix);

// The calling thread's status object, cleared for each call: one made and disposed of per call cost
// an allocation on every statement run. A nested call clears it too, which is safe: an error leaves
// at once as an exception holding a copy of it.
Firebird::IStatus* ThreadStatus();

// Runs body with a throwing status wrapper; a Firebird error leaves it as EIBInterBaseError.
template <class F>
auto Call(F&& body)
{
    Firebird::IStatus* cleared = ThreadStatus();
    cleared->init();
    Firebird::ThrowStatusWrapper status(cleared);
    try {
        return body(&status);
    } catch (const Firebird::FbException& e) {
        const intptr_t* errors = e.getStatus()->getErrors();
        const long code = (errors[0] == isc_arg_gds) ? static_cast<long>(errors[1]) : 0;
        throw EIBInterBaseError(StatusText(e.getStatus()), code);
    }
}

// Releases a Firebird interface object when it goes out of scope.
template <class T>
struct Releaser {
    void operator()(T* object) const
    {
        if (object)
            object->release();
    }
};

}  // namespace ovd::fb
