#pragma once
// The readable source of an interface file that only the object-stream form (".bin") can hold: a
// file of the XML interface form, read as such, whose elements may carry attributes that the XML
// reader passes over and that this reader then applies to the specification:
//   DataItem name="N"        the data item's items go by N instead of its id, so that two data items
//                            (two values, two object ids) can share a name under two prefixes or tables;
//   DataItem default="V"     the default value of its items, by their type: integer, real or text;
//   Table indexType2="T"     a second index column of type T (the table's object id + ".2"), with
//     minIndex2, maxIndex2   its range; the row count becomes the product of both ranges;
//   Table rowCount="N"       the table's row count.

#include "mib/MibSpec.h"

namespace ovd {

class TMibSpecSource {
public:
    // Any fault raises (EXMLIOError for the attributes above); the specification must then be dropped.
    static void Read(TIMibSpec& spec, const QString& path);
};

}  // namespace ovd
