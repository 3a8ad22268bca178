// The export of a query's rows to a text file of separated values.

#include "app/browser/ViewServices.h"
#include "core/Codepage.h"
#include "core/FileSave.h"
#include "core/Translations.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "views/DataQuery.h"
#include "views/FileErrorMessages.h"
#include "views/FilterObject.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>

namespace ovd {
namespace {

// GetSortDescription names this column when the sort is on the date or the time column, so both
// are described by one shared caption.
constexpr int kDateAndTimeColumn = 3;

// Space, the quote character, the separator and the control characters 1 to 31 each force quoting.
// An empty field needs none, so it is written as nothing between two separators.
bool NeedsQuotes(const QString& field, QChar separator)
{
    for (QChar c : field)
        if ((c.unicode() >= 1 && c.unicode() <= 31) || c == QLatin1Char(' ') || c == QLatin1Char('"') || c == separator)
            return true;
    return false;
}

// The file's failure as the code of the error table when it has one.
[[noreturn]] void ThrowFileError(const QString& fileName, const QString& reason, int systemError)
{
    // The folder is looked up only now, after the failure, so that a missing folder can be told
    // apart from other causes that carry the same system error.
    const bool missingFolder = !QFileInfo(fileName).absoluteDir().exists();
    const int code = FileErrorCodeOf(systemError, missingFolder);
    const QString text = FileErrorText(code, reason);
    throw EExportError(TranslateFormat(QStringLiteral("'%s' occured while trying to export data to %s"), {text, fileName})
                       + QStringLiteral("\r\r") + TranslateText(QStringLiteral("Data export aborted.")));
}

// The lines the export steps add, encoded and handed to the file a block at a time: memory stays
// the same whatever the number of rows.
class TExportStream {
public:
    // error: set to the system's error code when a write fails.
    TExportStream(QIODevice& device, int& error) : FDevice(device), FError(error) { FBytes.reserve(kBlock + kBlock / 4); }

    // Writes the lines and empties the list for the next step.
    void Take(QStringList& lines)
    {
        for (const QString& line : std::as_const(lines)) {
            FBytes += StringToAnsi(line);
            FBytes += "\r\n";
        }
        lines.clear();
        // The size is checked after the whole list is added, so a line is never split here and the
        // buffer may pass 262144 bytes by the last batch. The reserved extra quarter leaves room
        // for that without a new allocation.
        if (FBytes.size() >= kBlock)
            Flush();
    }
    void Flush()
    {
        if (FBytes.isEmpty())
            return;
        // A short write is retried: the disk's refusal then comes as a failure of the device.
        for (qsizetype done = 0; done < FBytes.size();) {
            // Cleared first so that the value kept on failure belongs to this write and not to an
            // earlier call.
            errno = 0;
            const qint64 written = FDevice.write(FBytes.constData() + done, FBytes.size() - done);
            if (written <= 0) {
                // Kept at once, because clean-up further up the call chain may change errno before
                // the error is reported.
                FError = errno;
                throw EWriteError(FDevice.errorString());
            }
            done += written;
        }
        FBytes.clear();
    }

private:
    static constexpr qsizetype kBlock = 256 * 1024;
    QIODevice& FDevice;
    QByteArray FBytes;
    int& FError;
};

}  // namespace

QString TDataQuery::GetExportSeparator()
{
    // Where the decimal sign is a comma, a semicolon separates the fields, so a number such as 1,5
    // stays one field without quotes.
    return GetFormatSettings().DecimalSeparator == QLatin1Char(',') ? QStringLiteral(";") : QStringLiteral(",");
}

QString TDataQuery::JoinExportFields(const QStringList& list)
{
    // A lone empty field would give a blank line that looks like no record at all, so it is
    // written as a pair of quotes.
    if (list.size() == 1 && list[0].isEmpty())
        return QStringLiteral("\"\"");
    const QChar separator = GetExportSeparator()[0];
    // One separator and two quotes are allowed for each field. Doubled inner quotes are not
    // counted, and the string simply grows if there are many.
    qsizetype size = list.size();
    for (const QString& field : list)
        size += field.size() + 2;
    QString line;
    line.reserve(size);
    bool first = true;
    for (const QString& field : list) {
        if (!first)
            line += separator;
        first = false;
        if (NeedsQuotes(field, separator)) {
            line += QLatin1Char('"');
            // Inner quotes are doubled. With a comma as separator, the fields a, b c and d"e give
            // a,"b c","d""e".
            for (QChar c : field) {
                if (c == QLatin1Char('"'))
                    line += QLatin1Char('"');
                line += c;
            }
            line += QLatin1Char('"');
        } else {
            line += field;
        }
    }
    return line;
}

QString TDataQuery::GetSortDescription() const
{
    QStringList keys;
    for (const TSortField& field : SortFields) {
        // Date and time are separate sort columns but share the caption of column 3. With a
        // descending date and then another column, the result reads as that caption, the reverse
        // order note, a plus sign and the second caption.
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
    // LastColumnIndex is itself a valid position, hence the inclusive test. A column id of 0 marks
    // a position without a column, and WriteExportRecord must skip the same ones or captions and
    // values drift apart. The captions start with a separator because each record starts with an
    // empty field.
    for (int position = 0; position <= LastColumnIndex; ++position)
        if (const int column = GetColumnId(position); column != 0)
            captions += sep + GetColumnTitle(column);
    file << captions << QString() << QString();
}

void TDataQuery::WriteExportRecord(QStringList& file, const TDataRecord& row)
{
    // The leading empty field puts the values under the captions: two columns holding 5 and 6 give
    // ,5,6 as the line.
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
    // The filter is named only for the displayed rows, because the other scopes do not pick their
    // rows by it.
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
        // A device no longer in the list still gets a line, so the reader sees that its data was
        // part of the query.
        file << (rps ? rps->Name : TranslateText(QStringLiteral("Unknown Rps")));
    }
}

// Runs produce inside the save helper and turns a failed save into EExportError. The producer
// hands over its lines through the sink as it goes, so the whole text is never held at once.
void WriteExportFile(const QString& fileName, const std::function<void(const TExportSink& take)>& produce)
{
    int writeError = 0;
    const auto write = [&produce, &writeError](QIODevice& device) {
        TExportStream stream(device, writeError);
        produce([&stream](QStringList& lines) { stream.Take(lines); });
        // The last block is usually below the size that makes Take write it, and the stream has no
        // destructor that would do so. Without this call the end of the file would be lost.
        stream.Flush();
    };
    // The save helper writes beside the old file and renames only a checked file into place: a
    // failure leaves an earlier export as it was.
    errno = 0;
    try {
        SaveFile(fileName, write);
    } catch (const EFileSaveError& e) {
        // The code kept by the stream comes first, since errno may have changed while the save was
        // undone. It is 0 when no write failed, for instance when the file could not be opened,
        // and then errno is used.
        ThrowFileError(fileName, e.Reason(), writeError != 0 ? writeError : errno);
    }
}

void TDataQuery::ExportToFile(const QString& fileName, int scope)
{
    // The same list serves each step: take writes it out and empties it, so only one record's
    // lines are held here at a time.
    const auto produce = [this, scope](const TExportSink& take) {
        QStringList lines;
        WriteExportHeader(lines);
        take(lines);
        if (scope == esAll) {
            for (std::uint32_t index = 0; index < Rows->End(); ++index) {
                // The store can have gaps, so an index below End need not hold a row.
                if (!Rows->Holds(index))
                    continue;
                WriteExportRecord(lines, *Rows->Row(index));
                take(lines);
            }
        } else if (scope == esDisplayed) {
            for (std::uint32_t index : VisibleRows) {
                WriteExportRecord(lines, *Rows->Row(index));
                take(lines);
            }
        } else {
            for (const auto& row : SelectedRecords) {
                WriteExportRecord(lines, *row);
                take(lines);
            }
        }
        WriteExportFooter(lines, scope);
        take(lines);
    };
    try {
        WriteExportFile(fileName, produce);
    } catch (const EExportError&) {
        // ExportLines is a member used as scratch space for one record, so it is emptied here as
        // well as after a successful export.
        ExportLines.clear();
        throw;
    }
    ExportLines.clear();
}

}  // namespace ovd
