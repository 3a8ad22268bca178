#include "views/forms/QueryExport.h"

#include "app/dialogs/DialogMessages.h"
#include "views/DataQuery.h"

#include <QApplication>

namespace ovd {

bool ExportQueryRows(TDataQuery& query, const QString& fileName, int scope)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        query.ExportToFile(fileName, scope);
    } catch (const EExportError& e) {
        failure = e.Text();
    }
    QApplication::restoreOverrideCursor();
    if (failure.isEmpty())
        return true;
    DialogError(failure);
    return false;
}

}  // namespace ovd
