#pragma once
// What the alarm and event-log views share: the page placed in the browser's panel, the export
// through the save dialog, and the pictures of their image lists.

#include <QMap>
#include <QPixmap>
#include <QString>
#include <functional>

class QLabel;
class QTableView;
class QWidget;

namespace ovd {

class TDataNoteEditorFM;
class TDataQuery;
class TIntList;
class TIntStringList;

// The view fills the panel as a plain child without a frame.
void EmbedInPanel(QWidget& form, QWidget* panel);

// The save dialog of the exports; answers the chosen file or empty. Replaceable (tests).
using TExportFileChooser = std::function<QString(QWidget* owner, const QString& directory, const QString& fileName)>;
TExportFileChooser& ExportFileChooser();

// Asks for the file (starting at directory and fileName) and remembers the choice in them; the
// chosen path, or empty when the user cancelled.
QString AskExportFile(QWidget* owner, QString& directory, QString& fileName);
// Asks for the file as above and exports the scope's rows to it.
void ExportView(QWidget* owner, TDataQuery& query, int scope, QString& directory, QString& fileName);

// Severity images 23 to 28 (minor, major, critical; then the same inactive) and the alarm state
// images (0 unacknowledged, 1 acknowledged); the sort arrows below 23.
QPixmap AlarmListImage(int image);
QPixmap AlarmStateImage(int image);

// The browser window's captions follow its view (the waiting marker, the filter); browserWindow may
// be null.
void UpdateBrowserCaptions(QWidget* browserWindow);

// The filter dialog over the query; on OK the browser window's captions are rebuilt and the rows
// filtered again. browserWindow may be null.
void EditViewFilter(QWidget& form, TDataQuery& query, QWidget* browserWindow);
// No conditions; the captions and the rows follow.
void ClearViewFilter(TDataQuery& query, QWidget* browserWindow);

// The data directory with a trailing separator: the exports' default.
QString DefaultExportDirectory();

// What a log view shows in place of its list while the database is unavailable: the caption and,
// below it, the reason (navy, 13 pixels, word-wrapped).
struct TReasonPage {
    QWidget* Page;
    QLabel* Prefix;
    QLabel* Reason;
};
TReasonPage CreateReasonPage(QWidget* parent, const QString& caption);
// The reason fills the form less its own offset and a 20-pixel margin each way.
void SizeReasonLabel(const QWidget& form, QLabel& reason);
QString DatabaseUnavailableReason();

// Column widths kept by caption, so that they outlive a query of another layout.
void RememberColumnWidths(const QTableView& list, const TDataQuery& query, QMap<QString, int>& widths);
void ApplyColumnWidths(QTableView& list, const TDataQuery& query, const QMap<QString, int>& widths);
// The note editor on the query's selected rows (copied first), modal; nothing without rows or
// for a user without the acknowledge right.
void EditSelectedNotes(TDataQuery& query, TDataNoteEditorFM& editor);
// Asks "Delete all notes for selected entries?"; true on Yes by a user with the acknowledge right.
bool ConfirmDeleteNotes();
// The note keys of the rows copied as selected.
TIntList SelectedNoteKeys(const TDataQuery& query);

}  // namespace ovd
