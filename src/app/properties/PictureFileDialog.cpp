/*
 * Runs a modal dialog that starts in the configured map directory and returns the path of one
 * existing file.
 */
#include "app/properties/PictureFileDialog.h"

#include "core/AppConfig.h"
#include "core/Translations.h"

#include <QFile>
#include <QFileDialog>

namespace ovd {

QString ChoosePictureFile(QWidget* owner, const QString& filter, const QString& current)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The dialog wants "caption (patterns)", which each caption already is.
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over the pattern parts: 8 parts give the captions at 0, 2, 4 and 6. A last caption
    // without patterns is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << TranslateText(parts[i]);
    dialog.setNameFilters(filters);
    dialog.setDirectory(GetAppConfig().GetMapPath());
    if (!current.isEmpty() && QFile::exists(current))
        dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace ovd
