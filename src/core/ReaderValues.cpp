/*
 * Tells from the tag alone whether TReader::ReadString would accept the next value; exhausted
 * input raises EReadError.
 */
#include "core/ReaderValues.h"

#include "core/Reader.h"

namespace ovd {

bool NextIsString(TReader& reader)
{
    switch (reader.NextValue()) {
    case svString:
    case svLString:
    case svWString:
    case svUTF8String:
        return true;
    default:
        return false;
    }
}

}  // namespace ovd
