#pragma once
// A list view's "E&xport data": the rows written to a file, with the wait cursor, and the failure
// shown in an error box.

#include <QString>
#include <functional>

namespace ovd {

class TDataQuery;

// Runs write under the wait cursor; an EExportError it raises is shown. True when it succeeded.
bool RunExport(const std::function<void()>& write);
// The query's rows of one scope; true when the file was written.
bool ExportQueryRows(TDataQuery& query, const QString& fileName, int scope);

}  // namespace ovd
