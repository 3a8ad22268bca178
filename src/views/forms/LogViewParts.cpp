/*
 * Gives log-style list pages their common behaviour, from embedding and filtering to exports,
 * status images, column widths and notes on selected rows. The functions hold no page state:
 * callers pass in their query, directory, file name or width map, and changes come back through
 * the references. Only the export chooser and the image caches last between calls; they are
 * static, so all callers share them.
 */
#include "views/forms/LogViewParts.h"

#include "app/browser/Browser.h"
#include "app/pages/UserAction.h"
#include "core/AppConfig.h"
#include "core/IntList.h"
#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "views/DataQuery.h"
#include "views/FilterObject.h"
#include "views/forms/DataFilterFrm.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/QueryExport.h"
#include "views/forms/QueryListView.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace ovd {
namespace {

constexpr int kImageSize = 16;
constexpr int kReasonMargin = 20;

// Returns an empty string on cancel. The default suffix completes a name typed without one, so
// "log" comes back as "log.csv".
QString ChooseExportFile(QWidget* owner, const QString& directory, const QString& fileName)
{
    QFileDialog dialog(owner, TranslateText(QStringLiteral("Save Export As...")), directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(TranslateText(QStringLiteral("Comma-separated values (*.csv)")));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

// Turns a form into a plain child widget that fills the panel. A layout already on the panel is
// reused, since a widget can have only one; without a panel the form keeps its parent.
void EmbedInPanel(QWidget& form, QWidget* panel)
{
    form.setWindowFlags(Qt::Widget);
    if (!panel)
        return;
    form.setParent(panel);
    QLayout* layout = panel->layout();
    if (!layout) {
        layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(&form);
}

namespace {

void FilterChanged(TDataQuery& query, QWidget* browserWindow)
{
    UpdateBrowserCaptions(browserWindow);
    query.ApplyFilterAndSort();
}

}  // namespace

// A null pointer or a widget that is not a browser window fails the cast, and nothing happens.
void UpdateBrowserCaptions(QWidget* browserWindow)
{
    if (auto* window = dynamic_cast<IBrowserWindow*>(browserWindow))
        window->UpdateCaptions();
}

void EditViewFilter(QWidget& form, TDataQuery& query, QWidget* browserWindow)
{
    std::unique_ptr<TDataFilterForm> editor = CreateForm<TDataFilterForm>(&form);
    editor->LoadQuery(query);
    if (editor->exec() == QDialog::Accepted)
        FilterChanged(query, browserWindow);
}

void ClearViewFilter(TDataQuery& query, QWidget* browserWindow)
{
    query.Conditions->Clear();
    FilterChanged(query, browserWindow);
}

// Returns a reference to the one stored chooser, so assigning to it changes how AskExportFile asks
// from then on.
TExportFileChooser& ExportFileChooser()
{
    static TExportFileChooser chooser = ChooseExportFile;
    return chooser;
}

// Joins directory and name as they are, so the directory must end in a slash. Choosing
// "/data/out/june.csv" sets them to "/data/out/" and "june.csv"; the slash is added back because
// absolutePath leaves it off. On cancel both keep their values.
QString AskExportFile(QWidget* owner, QString& directory, QString& fileName)
{
    const QString chosen = ExportFileChooser()(owner, directory, directory + fileName);
    if (chosen.isEmpty())
        return {};
    const QFileInfo file(chosen);
    directory = file.absolutePath() + QLatin1Char('/');
    fileName = file.fileName();
    return chosen;
}

void ExportView(QWidget* owner, TDataQuery& query, int scope, QString& directory, QString& fileName)
{
    if (const QString chosen = AskExportFile(owner, directory, fileName); !chosen.isEmpty())
        ExportQueryRows(query, chosen, scope);
}

// Images 23 to 28 are drawn here, three colours filled and then the same three as rings; other
// numbers go to SortImage. For 27 the cache slot is 4, the colour is 4 % 3 = 1, the orange one,
// and being above 25 it is a ring.
QPixmap AlarmListImage(int image)
{
    if (image < 23 || image > 28)
        return TQueryListView::SortImage(image);
    static std::array<QPixmap, 6> cache;
    // A reference into the cache, so the drawing below fills the slot and later calls return it at
    // once.
    QPixmap& pixmap = cache[static_cast<std::size_t>(image - 23)];
    if (!pixmap.isNull())
        return pixmap;
    static const std::array<QColor, 3> kColours = {QColor(240, 200, 0), QColor(240, 120, 0), QColor(220, 0, 0)};
    const bool inactive = image > 25;
    const QColor colour = kColours[static_cast<std::size_t>((image - 23) % 3)];
    pixmap = QPixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An inactive alarm: the ring of its severity without the fill.
    painter.setPen(QPen(colour.darker(130), inactive ? 2.5 : 1));
    painter.setBrush(inactive ? QBrush(Qt::NoBrush) : QBrush(colour));
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return pixmap;
}

QPixmap AlarmStateImage(int image)
{
    static std::array<QPixmap, 2> cache;
    // The range is tested before the number is used as an index; anything but 0 or 1 gives a null
    // pixmap.
    if (image < 0 || image > 1)
        return {};
    QPixmap& pixmap = cache[static_cast<std::size_t>(image)];
    if (!pixmap.isNull())
        return pixmap;
    pixmap = QPixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image == 1) {
        // Acknowledged: a tick.
        painter.setPen(QPen(QColor(0, 128, 0), 2));
        painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
    } else {
        // Unacknowledged: an exclamation mark.
        painter.setPen(QPen(QColor(160, 0, 0), 2));
        painter.drawLine(QPointF(8, 2), QPointF(8, 10));
        painter.drawPoint(QPointF(8, 13));
    }
    return pixmap;
}

QString DefaultExportDirectory()
{
    QString directory = GetAppConfig().GetRpsDataDirectory();
    // AskExportFile appends the file name directly, hence the slash. An empty directory stays
    // empty, as a lone slash would mean the root.
    if (!directory.isEmpty() && !directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

// The labels are placed by hand, without a layout, so the reason has no useful size until
// SizeReasonLabel is called, and again after each resize.
TReasonPage CreateReasonPage(QWidget* parent, const QString& caption)
{
    auto* page = new QWidget(parent);
    auto* prefix = new QLabel(caption, page);
    prefix->setObjectName(QStringLiteral("PrefixLabel"));
    prefix->move(8, 8);
    auto* reason = new QLabel(page);
    reason->setObjectName(QStringLiteral("ReasonLabel"));
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = reason->font();
    font.setPixelSize(13);
    reason->setFont(font);
    QPalette palette = reason->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    reason->setPalette(palette);
    reason->move(8, 32);
    return {page, prefix, reason};
}

void SizeReasonLabel(const QWidget& form, QLabel& reason)
{
    // A form 400 by 300 with the label at 8, 32 gives 400 - 8 - 20 = 372 by 300 - 32 - 20 = 248. A
    // form too small for the margins gives 0, not a negative size.
    reason.resize(std::max(0, form.width() - reason.x() - kReasonMargin),
                  std::max(0, form.height() - reason.y() - kReasonMargin));
}

QString DatabaseUnavailableReason()
{
    QString text;
    GetDBQueuer().GetUnavailableReason(text);
    return text;
}

// Widths are keyed by caption, so they fit another list with other column positions. Captions this
// list lacks keep their earlier entries.
void RememberColumnWidths(const QTableView& list, const TDataQuery& query, QMap<QString, int>& widths)
{
    for (int section = 0; section < query.Model().columnCount(); ++section)
        widths.insert(query.Model().headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(),
                      list.columnWidth(section));
}

void ApplyColumnWidths(QTableView& list, const TDataQuery& query, const QMap<QString, int>& widths)
{
    for (int section = 0; section < query.Model().columnCount(); ++section) {
        const QString caption = query.Model().headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        // A column with no remembered width stays as it is.
        if (widths.contains(caption))
            list.setColumnWidth(section, widths.value(caption));
    }
}

void EditSelectedNotes(TDataQuery& query, TDataNoteEditorFM& editor)
{
    query.CopySelectedRecords();
    if (query.SelectedRecords.empty())
        return;
    // These pointers are borrowed: SelectedRecords owns the rows and must not be refilled while
    // the editor uses them.
    QList<TDataRecord*> rows;
    for (const auto& row : query.SelectedRecords)
        rows << row.get();
    // The item was enabled for the user logged on when the menu opened.
    if (!MainFormCurrentUser().HasRight(ar_AcknowledgeAlarms))
        return;
    editor.LoadRecords(rows);
    editor.exec();
}

bool ConfirmDeleteNotes()
{
    return ConfirmUserAction({.Right = ar_AcknowledgeAlarms,
                              .Question = TranslateText(QStringLiteral("Delete all notes for selected entries?"))});
}

// Reads SelectedRecords as last filled, so the caller must have copied the selection before. An
// empty selection gives an empty list.
TIntList SelectedNoteKeys(const TDataQuery& query)
{
    TIntList keys;
    for (const auto& row : query.SelectedRecords)
        keys.Add(row->GetNoteKey());
    return keys;
}

}  // namespace ovd
