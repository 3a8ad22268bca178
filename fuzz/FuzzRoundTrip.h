#pragma once
// The property of a reader with a writer beside it: what it read from any bytes, written and read
// again, writes the same bytes; the stream's own error is the reader's one allowed failure.

#include "FuzzSupport.h"

#include "core/Filer.h"

#include <QByteArray>
#include <memory>

namespace ovd::fuzz {

// read: the bytes to a value, or null for bytes that are not of its kind; write: a value's bytes.
template <class TRead, class TWrite>
void CheckRoundTrip(const QByteArray& input, TRead read, TWrite write, const char* unreadable, const char* unstable)
{
    decltype(read(input)) value;
    try {
        value = read(input);
    } catch (const EStreamError&) {
        return;
    }
    if (!value)
        return;
    const QByteArray written = write(*value);
    decltype(read(input)) again;
    try {
        again = read(written);
    } catch (const EStreamError& e) {
        Fail(unreadable, e.Text());
    }
    Check(again && write(*again) == written, unstable);
}

}  // namespace ovd::fuzz
