#pragma once
// A list view's "E&xport data": the query's rows of one scope written to a file, with the wait
// cursor, and the failure shown in an error box.

#include <QString>

namespace ovd {

class TDataQuery;

// True when the file was written.
bool ExportQueryRows(TDataQuery& query, const QString& fileName, int scope);

}  // namespace ovd
