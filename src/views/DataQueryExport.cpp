// The export of a query's rows to a text file of separated values.

#include "app/browser/ViewServices.h"
#include "core/Codepage.h"
#include "core/Translations.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "views/DataQuery.h"
#include "views/FileErrorMessages.h"
#include "views/FilterObject.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace ovd {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");
constexpr int kDateAndTimeColumn = 3;
constexpr int kTimeColumn = 2;

bool NeedsQuotes(const QString& field, QChar separator)
{
    for (QChar c : field)
        if ((c.unicode() >= 1 && c.unicode() <= 31) || c == QLatin1Char(' ') || c == QLatin1Char('"') || c == separator)
            return true;
    return false;
}

// The file's failure as the code of the error table when it has one; errno is read at once.
[[noreturn]] void ThrowFileError(const QString& fileName, const QSaveFile& file, int systemError)
{
    const bool missingFolder = !QFileInfo(fileName).absoluteDir().exists();
    const int code = FileErrorCodeOf(systemError, missingFolder);
    const QString text = FileErrorText(code, file.errorString());
    throw EExportError(TranslateFormat(QStringLiteral("'%s' occured while trying to export data to %s"), {text, fileName})
                       + QStringLiteral("\r\r") + TranslateText(QStringLiteral("Data export aborted.")));
}

}  // namespace

QString TDataQuery::GetExportSeparator()
{
    return GetFormatSettings().DecimalSeparator == QLatin1Char(',') ? QStringLiteral(";") : QStringLiteral(",");
}

QString TDataQuery::JoinExportFields(const QStringList& list)
{
    if (list.size() == 1 && list[0].isEmpty())
        return QStringLiteral("\"\"");
    const QString separator = GetExportSeparator();
    QStringList fields;
    for (const QString& field : list) {
        if (NeedsQuotes(field, separator[0]))
            fields << QLatin1Char('"') + QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            fields << field;
    }
    return fields.join(separator);
}

QString TDataQuery::GetSortDescription() const
{
    QStringList keys;
    for (const TSortField& field : SortFields) {
        const int column = field.Column == kDateColumn || field.Column == kTimeColumn ? kDateAndTimeColumn : field.Column;
        QString key = TranslateText(GetColumnCaption(column));
        if (field.Descending)
            key += QStringLiteral(" (") + TranslateText(QStringLiteral("reverse order")) + QLatin1Char(')');
        keys << key;
    }
    return keys.join(QStringLiteral(" + "));
}

void TDataQuery::WriteExportHeader(QStringList& file)
{
    const QString sep = GetExportSeparator();
    const QDateTime now = QDateTime::currentDateTime();
    const TFormatSettings& settings = GetFormatSettings();
    file << Title + sep + now.toString(settings.ShortDateFormat) + sep + now.toString(settings.LongTimeFormat);
    file << QString() << QString();
    QString captions;
    for (int position = 0; position <= LastColumnIndex; ++position)
        if (const int column = GetColumnId(position); column != 0)
            captions += sep + GetColumnTitle(column);
    file << captions << QString() << QString();
}

void TDataQuery::WriteExportRecord(QStringList& file, const TDataRecord& row)
{
    ExportLines = QStringList{QString()};
    for (int position = 0; position <= LastColumnIndex; ++position)
        if (const int column = GetColumnId(position); column != 0)
            ExportLines << row.GetFieldText(column);
    file << JoinExportFields(ExportLines);
}

void TDataQuery::WriteExportFooter(QStringList& file, int scope)
{
    const QString sep = GetExportSeparator();
    file << QString() << QString();
    file << TranslateText(QStringLiteral("Sort Order : ")) + sep + GetSortDescription();
    if (scope == esDisplayed)
        file << TranslateText(QStringLiteral("Filter : ")) + sep + Conditions->GetDescription();
    if (Restriction->IsActive())
        file << TranslateText(QStringLiteral("Date Restriction: ")) + sep + Restriction->GetDescription();
    if (RpsIds)
        WriteExportRpsList(file, *RpsIds);
}

void TDataQuery::WriteExportRpsList(QStringList& file, const TIntList& rpsIds)
{
    file << QString() << TranslateText(QStringLiteral("Data shown is from the following RPSs :"));
    for (int i = 0; i < rpsIds.Count(); ++i) {
        const int id = rpsIds.GetItem(i);
        // Coded ids select nothing by themselves.
        if (id < 0)
            continue;
        const TRps* rps = GetRpsList().FindRps(id);
        file << (rps ? rps->Name : TranslateText(QStringLiteral("Unknown Rps")));
    }
}

void TDataQuery::ExportToFile(const QString& fileName, int scope)
{
    QStringList lines;
    WriteExportHeader(lines);
    if (scope == esAll) {
        for (const auto& row : AllRecords)
            WriteExportRecord(lines, *row);
    } else if (scope == esDisplayed) {
        for (const TDataRecord* row : std::as_const(VisibleRecords))
            WriteExportRecord(lines, *row);
    } else {
        for (const auto& row : SelectedRecords)
            WriteExportRecord(lines, *row);
    }
    WriteExportFooter(lines, scope);
    ExportLines.clear();

    QByteArray bytes;
    for (const QString& line : std::as_const(lines))
        bytes += StringToAnsi(line + kLineBreak);
    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        ThrowFileError(fileName, file, errno);
    // The flush shows a full disk that the write buffer hid; commit would rename an empty file in.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        ThrowFileError(fileName, file, errno);
}

}  // namespace ovd
