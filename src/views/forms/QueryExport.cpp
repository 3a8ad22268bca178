/*
 * Runs an export under the wait cursor and turns an EExportError into an error box and a false
 * result.
 */
#include "views/forms/QueryExport.h"

#include "app/dialogs/DialogMessages.h"
#include "views/DataQuery.h"

#include <QApplication>

namespace ovd {

bool RunExport(const std::function<void()>& write)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        write();
    } catch (const EExportError& e) {
        failure = e.Text();
    } catch (...) {
        // Override cursors stack, so every way out must undo the one set above.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (failure.isEmpty())
        return true;
    // Shown after the restore, so the box has a normal cursor.
    DialogError(failure);
    return false;
}

bool ExportQueryRows(TDataQuery& query, const QString& fileName, int scope)
{
    return RunExport([&] { query.ExportToFile(fileName, scope); });
}

}  // namespace ovd
