/*
 * Reads the rows of a stored procedure without blocking the list and keeps them filtered and
 * sorted for display. Refresh or FetchNewRecords queues a read; its hooks call ReadRows, which
 * makes records and posts them in batches to TakeBatch, and a WM_DATA_READ message makes
 * HandleMessage finish the read. Rows owns the records by index, VisibleRows lists the accepted
 * indexes in display order, and the model fetches cells through them. The hooks hold a shared link
 * instead of the query, so DetachReader must cut that link before any part of the query that a
 * read uses is destroyed.
 */
#include "views/DataQuery.h"

#include "app/browser/ViewServices.h"
#include "app/shell/AppGlobals.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "db/IBSQL.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "platform/Guarded.h"
#include "views/DataQueryManager.h"
#include "views/FilterObject.h"
#include "views/RowDecodeThread.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <numeric>
#include <utility>

namespace ovd {
namespace {

const QString& kAscending = kSortAscending;
const QString& kDescending = kSortDescending;
constexpr int kSingleKeyImage = 1;
constexpr int kNumberedKeys = 9;
constexpr int kLaterKeysImage = 11;
constexpr int kDescendingImageOffset = 11;
// Coded ids: a group id is above this; the string and bloc bands are this wide.
constexpr int kLowestGroupCode = -1000;
constexpr int kCodeBand = 1000;
// The blocs-per-string band is narrower: (-4050, -4000].
constexpr int kBlocsPerStringBase = -4000;
constexpr int kBlocsPerStringBand = 50;

// NaN counts as 0. It compares false with every number, so it would tie with all rows and leave
// the sort without a consistent order.
double SortFloat(const TDataRecord& row, int column)
{
    const double value = row.GetFieldFloat(column);
    return std::isnan(value) ? 0.0 : value;
}

// The sort values of a list of rows, read once per sort: a comparison then reads no cell and
// formats no text. A text is kept as its rank among the list's distinct texts in the locale's
// order (texts the locale calls equal share a rank) and its own id, so that two texts equal to the
// locale but differing in bytes still stop the comparison as they do when the texts are compared.
class TSortKeys {
public:
    // Row numbers in the keys are positions in the given list, not store indexes. Numeric fields
    // go in directly, and integer ordinals fit a double exactly; text fields need a pass over the
    // whole list first.
    TSortKeys(const std::vector<TSortField>& fields, const TRowStore& store, const std::vector<std::uint32_t>& rows)
        : FFields(fields), FKeys(rows.size() * fields.size())
    {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const TSortField& field = fields[f];
            if (field.SortKind == skText) {
                ReadTexts(f, store, rows);
                continue;
            }
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const TRowRef row = store.Row(rows[r]);
                Key(r, f).Value = field.SortKind == skFloat ? SortFloat(*row, field.Column) : row->GetSortOrdinal(field.Column);
            }
        }
    }

    // Below 0 when row a sorts before row b, above 0 after, 0 when neither.
    int Order(qsizetype a, qsizetype b) const
    {
        // The first field that tells the rows apart decides, and later fields are looked at only
        // on a tie.
        for (std::size_t f = 0; f < FFields.size(); ++f) {
            const TKey& x = Key(a, f);
            const TKey& y = Key(b, f);
            if (FFields[f].SortKind == skText && x.Text == y.Text)
                continue;
            const int c = x.Value < y.Value ? -1 : (x.Value > y.Value ? 1 : 0);
            // Different texts the locale calls equal: neither before nor after.
            if (c == 0 && FFields[f].SortKind == skText)
                return 0;
            if (c != 0)
                return FFields[f].Descending ? -c : c;
        }
        return 0;
    }

private:
    // For a text field Value is the rank and Text the id of the distinct text; for the other kinds
    // Value is the number itself and Text stays -1.
    struct TKey {
        double Value = 0;
        int Text = -1;
    };

    // The keys lie row after row in one array: with three sort fields, field 1 of row 2 is entry
    // 7.
    TKey& Key(std::size_t row, std::size_t field) { return FKeys[row * FFields.size() + field]; }
    const TKey& Key(qsizetype row, std::size_t field) const
    {
        return FKeys[static_cast<std::size_t>(row) * FFields.size() + field];
    }

    // Gives each distinct text an id in order of first appearance, sorts the ids by locale, and
    // stores the resulting ranks as sort values. The texts b, a, b get the ids 0, 1, 0 and the
    // ranks 1, 0, 1. The locale comparison thus runs on distinct texts, not on all rows.
    void ReadTexts(std::size_t f, const TRowStore& store, const std::vector<std::uint32_t>& rows)
    {
        QHash<QString, int> ids;
        std::vector<QString> texts;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            QString text = store.Row(rows[r])->GetFieldText(FFields[f].Column);
            auto found = ids.constFind(text);
            if (found == ids.constEnd()) {
                // The id is the size before the text is appended. The hash takes its own copy
                // first, so the move on the next line leaves the key intact.
                found = ids.insert(text, static_cast<int>(texts.size()));
                texts.push_back(std::move(text));
            }
            Key(r, f).Text = *found;
        }
        std::vector<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return QString::localeAwareCompare(texts[a], texts[b]) < 0; });
        std::vector<int> rank(texts.size());
        // A text equal to its predecessor takes over that one's rank. If the second of three
        // sorted texts equals the first, the ranks are 0, 0 and 2.
        for (std::size_t i = 0; i < order.size(); ++i)
            rank[order[i]] = i == 0 || QString::localeAwareCompare(texts[order[i - 1]], texts[order[i]]) != 0
                                 ? static_cast<int>(i)
                                 : rank[order[i - 1]];
        for (std::size_t r = 0; r < rows.size(); ++r)
            Key(r, f).Value = rank[Key(r, f).Text];
    }

    // A reference, not a copy: the field list must outlive the keys and stay unchanged while they
    // are in use.
    const std::vector<TSortField>& FFields;
    std::vector<TKey> FKeys;
};

// Partitions around the middle row and sorts both sides by recursion. The range must hold at least
// one row; SortRows calls it with two or more.
void QuickSort(const TSortKeys& keys, std::vector<qsizetype>& rows, qsizetype low, qsizetype high)
{
    // Not stable: rows equal in every key keep no defined order.
    qsizetype i = low;
    qsizetype j = high;
    // The pivot is kept as a row number, not as a place in the list, so the swaps below cannot
    // change what the scans compare with.
    const qsizetype pivot = rows[static_cast<std::size_t>((low + high) / 2)];
    do {
        while (keys.Order(rows[static_cast<std::size_t>(i)], pivot) < 0)
            ++i;
        while (keys.Order(rows[static_cast<std::size_t>(j)], pivot) > 0)
            --j;
        // Both ends move on even after a swap of equal rows; without that, two rows equal to the
        // pivot would be swapped forever.
        if (i <= j) {
            std::swap(rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (low < j)
        QuickSort(keys, rows, low, j);
    if (i < high)
        QuickSort(keys, rows, i, high);
}

}  // namespace

// ---- TDataRecord ----

void TDataRecord::Assign(const TDataRecord& source)
{
    // The base holds just the note to copy; a derived Assign calls this and then copies its own
    // fields.
    Note = source.Note;
}

void TDataRecord::SetNote(const QString& note)
{
    Note = note;
}

QString TDataRecord::NoteLine() const
{
    return TruncateToFirstLine(Note);
}

QString TDataRecord::GetRpsName(int rpsId)
{
    // An id of -1 means no device and gives an empty cell, while an id the device list does not
    // know is shown as its number.
    if (rpsId == -1)
        return {};
    const TRps* rps = GetRpsList().FindRps(rpsId);
    return rps ? rps->Name : QString::number(rpsId);
}

QString TDataRecord::GetStateText(int value)
{
    return LookupName(TLookupTable::States, value);
}

QString TDataRecord::GetEventTypeText(int value)
{
    return LookupName(TLookupTable::EventTypes, value);
}

QString TDataRecord::GetInitiatedFromText(int value)
{
    return LookupName(TLookupTable::InitiatedFrom, value);
}

QString TDataRecord::GetPriorityText(int value)
{
    return LookupName(TLookupTable::Priorities, value);
}

QString TDataRecord::GetDataSourceText(int value)
{
    return LookupName(TLookupTable::DataSources, value);
}

int ReadNullableInteger(int index, const TIBSQL& sql)
{
    const TIBField field = sql.Fields(index);
    // NULL becomes -2 and not -1, because DataSourceOf treats the two differently.
    return field.IsNull() ? -2 : field.AsInteger();
}

QString RecordNumberText(int number)
{
    return number < 0 ? TranslateText(QStringLiteral("N/A")) : QString::number(number);
}

int DataSourceOf(int recordNumber)
{
    // Yields source 0 for a NULL record number (-2), 1 for -1 and 2 for any other number, so a
    // record number of 37 gives 2.
    if (recordNumber == -2)
        return 0;
    return recordNumber == -1 ? 1 : 2;
}

// ---- TObjectRowStore ----

std::uint32_t TObjectRowStore::Add(std::unique_ptr<TDataRecord> row)
{
    // Freed slots are used again, the last one freed first, so the indexes of the other rows never
    // shift. After a removal, index order is therefore no longer the order of arrival.
    if (FFree.empty()) {
        FRows.push_back(std::move(row));
        return static_cast<std::uint32_t>(FRows.size() - 1);
    }
    const std::uint32_t index = FFree.back();
    FFree.pop_back();
    FRows[index] = std::move(row);
    return index;
}

void TObjectRowStore::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. Indexes kept
    // elsewhere mean nothing afterwards, so ClearRecords empties its index lists as well.
    std::vector<std::unique_ptr<TDataRecord>>().swap(FRows);
    std::vector<std::uint32_t>().swap(FFree);
    FRetired.clear();
}

std::uint32_t TObjectRowStore::IndexOf(const TDataRecord* row) const
{
    // Freed slots hold null, so a null row would match one of them; the test of row in the return
    // turns that into kNoRow.
    const auto found = std::find_if(FRows.begin(), FRows.end(), [row](const auto& held) { return held.get() == row; });
    return found == FRows.end() || !row ? kNoRow : static_cast<std::uint32_t>(found - FRows.begin());
}

void TObjectRowStore::Remove(std::uint32_t index)
{
    // A second removal of the same index does nothing. Otherwise the slot would enter the free
    // list twice and be given to two rows.
    if (!FRows[index])
        return;
    FRows[index].reset();
    // The entry goes with the row, or the next row to use this slot would inherit it.
    FRetired.erase(index);
    FFree.push_back(index);
}

TDateRestriction ToDateRestriction(const TRestrictionState& restriction)
{
    return {.Kind = restriction.Kind, .Days = restriction.Days, .DateFrom = restriction.From, .DateTo = restriction.To};
}

// ---- TQueryListModel ----

int TQueryListModel::rowCount(const QModelIndex& parent) const
{
    // The rows have no children, so any valid parent answers 0, as a flat table model must.
    return parent.isValid() ? 0 : FItemCount;
}

int TQueryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TQueryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Sections count just the columns shown, while the query works with layout positions. If
    // layout position 1 is empty, section 1 stands for position 2.
    const int position = ColumnPosition(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return FQuery.GetCellText(index.row(), position);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(FQuery.GetColumnAlignment(FQuery.GetColumnId(position)) | Qt::AlignVCenter);
    case kStateImageRole:
        return index.column() == 0 ? FQuery.GetItemStateImage(index.row()) : -1;
    case kImageIndexRole:
    case Qt::DecorationRole: {
        if (index.column() != 0)
            return {};
        const int image = ShowImage ? FQuery.GetCellImageIndex(index.row(), 0) : -1;
        if (role == kImageIndexRole)
            return image;
        const QVariant cell = image >= 0 && CellImages ? CellImages(image) : QVariant();
        // The state image goes to the left of the cell image in one decoration; without a state
        // image the cell image is used as it is.
        const int state = StateImages ? FQuery.GetItemStateImage(index.row()) : -1;
        if (state < 0)
            return cell;
        return JoinImages(StateImages(state), cell);
    }
    default:
        return {};
    }
}

// Draws two pixmaps side by side and remembers the result, because a view asks for decorations
// again at each repaint. With no right image the left one is returned unchanged.
QVariant TQueryListModel::JoinImages(const QVariant& left, const QVariant& right) const
{
    const QPixmap a = left.value<QPixmap>();
    const QPixmap b = right.value<QPixmap>();
    if (b.isNull())
        return a;
    // Qt gives a pixmap a new cache key when its content changes, so a changed icon finds no
    // outdated joined picture here.
    const std::pair key{a.cacheKey(), b.cacheKey()};
    if (const auto known = FJoinedImages.constFind(key); known != FJoinedImages.cend())
        return *known;
    // Wide enough for both and as high as the taller one: 16 by 16 next to 16 by 20 gives 32 by
    // 20, both aligned at the top.
    QPixmap joined(a.width() + b.width(), std::max(a.height(), b.height()));
    joined.fill(Qt::transparent);
    QPainter painter(&joined);
    painter.drawPixmap(0, 0, a);
    painter.drawPixmap(a.width(), 0, b);
    // The painter must let go of the pixmap before it is copied into the cache and returned.
    painter.end();
    // The cache is emptied as a whole when full, which bounds its size without tracking which
    // pairs are still in use.
    if (FJoinedImages.size() >= kMaxJoinedImages)
        FJoinedImages.clear();
    FJoinedImages.insert(key, joined);
    return joined;
}

QVariant TQueryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return FQuery.GetColumnTitle(FQuery.GetColumnId(ColumnPosition(section)));
    case kImageIndexRole:
        return HeaderImage(section);
    case Qt::DecorationRole:
        return HeaderImage(section) >= 0 && HeaderImages ? HeaderImages(HeaderImage(section)) : QVariant();
    default:
        return {};
    }
}

void TQueryListModel::SetColumns(const QList<int>& positions)
{
    // Replaces the columns within a model reset. The sort images start at -1, no image, until
    // UpdateSortIndicators sets them.
    beginResetModel();
    FColumns = positions;
    FHeaderImages = QList<int>(positions.size(), -1);
    endResetModel();
}

void TQueryListModel::SetItemCount(int count)
{
    // Resets even when the count stays the same, since other records may now stand behind the row
    // numbers. Attached views drop their selection and current row on a reset.
    beginResetModel();
    FItemCount = count;
    endResetModel();
}

void TQueryListModel::UpdateItems(int first, int last)
{
    // The range is cut to the rows that exist; one wholly outside them emits nothing.
    first = std::max(first, 0);
    last = std::min(last, FItemCount - 1);
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void TQueryListModel::SetHeaderImage(int position, int image)
{
    // A layout position without a shown column is ignored, and an unchanged image sends no signal,
    // which spares the header a repaint.
    const int section = static_cast<int>(FColumns.indexOf(position));
    if (section < 0 || FHeaderImages[section] == image)
        return;
    FHeaderImages[section] = image;
    emit headerDataChanged(Qt::Horizontal, section, section);
}

int TQueryListModel::HeaderImage(int section) const
{
    return FHeaderImages.value(section, -1);
}

// ---- TDataQuery ----

TDataQuery::TDataQuery(HWND form, std::unique_ptr<TRowStore> store)
    : Form(form),
      Conditions(std::make_unique<TConditionList>(this)),
      Rows(store ? std::move(store) : std::make_unique<TObjectRowStore>()),
      Restriction(std::make_unique<TRestrictionState>()),
      FLink(std::make_shared<TReadLink>()),
      FModel(std::make_unique<TQueryListModel>(*this))
{
    FLink->Query = this;
    // Stays null when the query was given another kind of store; Objects() throws in that case.
    FObjects = dynamic_cast<TObjectRowStore*>(Rows.get());
    GetDataQueryManager().AddQuery(*this);
}

TDataQuery::~TDataQuery()
{
    // The manager forgets the query first, so it can no longer pass work to one being torn down.
    // DetachReader returns at once if a derived destructor has already called it.
    GetDataQueryManager().RemoveQuery(*this);
    DetachReader();
}

// Cuts the query off from reads still running. ReadRows calls the virtual CreateRecord, so a class
// that overrides it calls this in its own destructor, while its part of the object still exists.
void TDataQuery::DetachReader()
{
    if (FClosing && !FLink->Query)
        return;
    // Set before the lock is requested: a running ReadRows holds the lock, sees this flag at its
    // next check and ends early, which keeps the wait below short.
    FClosing = true;
    // No signal from here: a receiver would meet a query half destroyed.
    CancelPendingReads();
    // The hooks hold this lock for their whole run, so getting it means that no hook is inside the
    // query. Any later hook finds a null pointer and does nothing.
    std::lock_guard lock(FLink->Lock);
    FLink->Query = nullptr;
}

bool TDataQuery::IsBefore(const TDataRecord& a, const TDataRecord& b) const
{
    return Order(a, b) < 0;
}

bool TDataQuery::IsAfter(const TDataRecord& a, const TDataRecord& b) const
{
    return Order(a, b) > 0;
}

// Must give the same order as TSortKeys::Order: TakeBatch sorts a batch by keys and then merges it
// with this comparison.
int TDataQuery::Order(const TDataRecord& a, const TDataRecord& b) const
{
    for (const TSortField& field : SortFields) {
        bool stop = false;
        const int c = CompareField(field, a, b, stop);
        // With stop set the rows count as tied, and the later sort fields are not consulted.
        if (stop)
            return 0;
        if (c != 0)
            return field.Descending ? -c : c;
    }
    return 0;
}

int TDataQuery::CompareField(const TSortField& field, const TDataRecord& a, const TDataRecord& b, bool& stop) const
{
    switch (field.SortKind) {
    case skInteger: {
        const int x = a.GetSortOrdinal(field.Column);
        const int y = b.GetSortOrdinal(field.Column);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case skFloat: {
        const double x = SortFloat(a, field.Column);
        const double y = SortFloat(b, field.Column);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case skText: {
        const QString x = a.GetFieldText(field.Column);
        const QString y = b.GetFieldText(field.Column);
        if (x == y)
            return 0;
        // Texts the locale calls equal but that differ are neither before nor after each other.
        const int c = QString::localeAwareCompare(x, y);
        stop = c == 0;
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    return 0;
}

void TDataQuery::CreateColumns()
{
    // Empty layout positions are left out, so the model's sections are consecutive even where the
    // layout has gaps.
    QList<int> positions;
    for (int position = 0; position <= LastColumnIndex; ++position)
        if (GetColumnId(position) != 0)
            positions << position;
    FModel->SetColumns(positions);
    ColumnsCreated = true;
}

bool TDataQuery::HasColumn(int columnId) const
{
    for (int position = 0; position <= LastColumnIndex; ++position)
        if (GetColumnId(position) == columnId)
            return true;
    return false;
}

int TDataQuery::GetColumnId(int index) const
{
    return LayoutColumnId(QueryKind, index);
}

int TDataQuery::GetDefaultColumnWidth(int columnId) const
{
    const TColumnInfo* info = FindColumnInfo(columnId);
    return info ? info->Width : 0;
}

Qt::Alignment TDataQuery::GetColumnAlignment(int) const
{
    return Qt::AlignLeft;
}

TColumnSortKind TDataQuery::GetColumnSortKind(int columnId) const
{
    const TColumnInfo* info = FindColumnInfo(columnId);
    return info ? info->SortKind : skInteger;
}

TFilterKind TDataQuery::GetColumnFilterKind(int columnId) const
{
    const TColumnInfo* info = FindColumnInfo(columnId);
    return info ? info->FilterKind : fkNone;
}

QString TDataQuery::GetColumnCaption(int columnId) const
{
    const TColumnInfo* info = FindColumnInfo(columnId);
    return info ? info->Caption : QString();
}

QString TDataQuery::GetColumnTitle(int columnId) const
{
    const QString caption = GetColumnCaption(columnId);
    const QString title = WithTemperatureUnit(TranslateText(caption));
    const TColumnInfo* info = FindColumnInfo(columnId);
    // The test uses the untranslated caption, as a translation need not contain dC. Captions that
    // do contain it rely on WithTemperatureUnit and get no second unit in brackets.
    if (info && info->FilterKind == fkTemperature && !caption.contains(QLatin1String("dC")))
        return title + QStringLiteral(" (") + TemperatureUnitText() + QLatin1Char(')');
    return title;
}

int TDataQuery::GetColumnPrecision(int columnId, TMonitorType monitorType) const
{
    return ColumnPrecision(columnId, monitorType);
}

QString TDataQuery::GetCellText(int row, int position) const
{
    // A row number beyond the shown rows gives an empty text instead of reading past VisibleRows.
    if (row < 0 || row >= VisibleCount())
        return {};
    return VisibleRow(row)->GetFieldText(GetColumnId(position));
}

int TDataQuery::GetCellImageIndex(int row, int position) const
{
    if (row < 0 || row >= VisibleCount())
        return -1;
    return VisibleRow(row)->GetImageIndex(GetColumnId(position));
}

int TDataQuery::VisiblePlaceOf(std::uint32_t index) const
{
    const auto found = std::find(VisibleRows.begin(), VisibleRows.end(), index);
    return found == VisibleRows.end() ? -1 : static_cast<int>(found - VisibleRows.begin());
}

std::size_t TDataQuery::HeldCount() const
{
    std::size_t count = 0;
    // Slots can be empty after removals, so End() alone may exceed the number of rows held.
    for (std::uint32_t index = 0; index < Rows->End(); ++index)
        count += Rows->Holds(index) ? 1 : 0;
    return count;
}

TObjectRowStore& TDataQuery::Objects() const
{
    if (!FObjects)
        throw Exception(QStringLiteral("The query keeps its rows as columns"));
    return *FObjects;
}

QString TDataQuery::GetRefreshSql() const
{
    return Format(QStringLiteral("SELECT * FROM %s (0, %s, %s )"),
                  {ProcedureName, QStringLiteral(":gt"), QStringLiteral(":lt")});
}

QString TDataQuery::GetUpdateSql() const
{
    // The %d stays in the text while the read waits in the queue and is filled in by
    // FormatUpdateSql, so rows that arrive in the meantime still raise the starting id.
    return QStringLiteral("SELECT * FROM ") + ProcedureName + QStringLiteral("(%d, ") + QStringLiteral(":gt")
           + QStringLiteral(", ") + QStringLiteral(":lt") + QStringLiteral(" )");
}

void TDataQuery::BuildSortFields()
{
    SortFields.clear();
    for (int i = 0; i < SortSpec.Count(); ++i) {
        const int column = SortSpec.GetInteger(i);
        // A key on a column the layout lacks is passed over but stays in SortSpec, so it counts
        // again under a layout that has the column. Any text other than kAscending means
        // descending.
        if (HasColumn(column))
            SortFields.push_back({column, SortSpec.GetString(i) != kAscending, GetColumnSortKind(column)});
    }
}

void TDataQuery::SetRpsIds(const TIntList* list)
{
    // Keeps the pointer, not a copy: the list must live as long as the query uses it. Null means
    // no ids.
    RpsIds = list;
}

void TDataQuery::Refresh()
{
    if (!ColumnsCreated)
        CreateColumns();
    ClearRecords();
    // One full read counts at a time. The earlier one is taken off the count here, because
    // HandleMessage will no longer recognise its handle.
    if (PendingFullRead != -1) {
        CancelRead(PendingFullRead);
        PendingFullRead = -1;
        if (PendingCount > 0)
            --PendingCount;
    }
    // Needed before the first batch arrives, as TakeBatch sorts and merges by these fields.
    BuildSortFields();
    const TIntList noIds;
    const int handle = GetDBQueuer().ReadData(TDataReaderQI::rkFull, GetRefreshSql(), GetStringBlocFilter(),
                                              ToDateRestriction(*Restriction), MakeHooks(true), Window(),
                                              RpsIds ? *RpsIds : noIds);
    // A refused read (the database not ready) is not waited for.
    if (handle == -1)
        return;
    PendingFullRead = handle;
    // The window is told only when the count goes from 0 to 1; further reads do not change the
    // fact that the query is reading.
    if (++PendingCount == 1)
        PostReadingChanged();
}

void TDataQuery::FetchNewRecords()
{
    // A storm of events asks for new rows once for each: a read already pending, or one that
    // follows it, finds them all, so the asks fold into at most one read behind the pending one.
    if (!PendingNewReads.isEmpty()) {
        FNewRowsWanted = true;
        return;
    }
    const TIntList noIds;
    const int handle = GetDBQueuer().ReadData(TDataReaderQI::rkNewRows, GetUpdateSql(), GetStringBlocFilter(),
                                              ToDateRestriction(*Restriction), MakeHooks(false), Window(),
                                              RpsIds ? *RpsIds : noIds);
    if (handle == -1)
        return;
    PendingNewReads << handle;
    if (PendingCount++ == 0)
        PostReadingChanged();
}

// The hooks capture the link and not this, so a queued read can outlive the query, and the shared
// pointer keeps the lock itself alive. A read of new rows also gets a hook that completes its SQL;
// a full read has no id to fill in.
TDataReaderHooks TDataQuery::MakeHooks(bool fullRead)
{
    TDataReaderHooks hooks;
    const std::shared_ptr<TReadLink> link = FLink;
    if (!fullRead)
        hooks.OnBeforeQuery = [link](TDataReaderQI& item, TIBSQL&) {
            std::lock_guard lock(link->Lock);
            if (link->Query)
                link->Query->FormatUpdateSql(item);
        };
    hooks.OnRows = [link](TDataReaderQI& item, TIBSQL& sql) {
        std::lock_guard lock(link->Lock);
        if (link->Query)
            link->Query->ReadRows(item, sql);
    };
    return hooks;
}

void TDataQuery::FormatUpdateSql(TDataReaderQI& item)
{
    // With a highest id of 120, "(%d, :gt" becomes "(120, :gt". The id is taken now, not when the
    // read was queued.
    item.SqlText.replace(QStringLiteral("%d"), QString::number(HighestId.load()));
}

void TDataQuery::ReadRows(TDataReaderQI& item, TIBSQL& sql)
{
    const bool fullRead = item.Kind == TDataReaderQI::rkFull;
    // A full read starts the highest id afresh, so that it ends up describing the rows of this
    // read alone.
    if (fullRead)
        HighestId = -1;
    // Asked again for each row, so that shutdown, closing or cancelling ends even a long read
    // quickly.
    const auto stopped = [this, &item] { return ApplicationShuttingDown() || FClosing || item.Cancelled; };
    TBatch batch;
    std::size_t limit = kFirstBatchRows;
    bool first = true;
    const auto make = [&](TIBSQL& row) {
        // CreateRecord may return null, which leaves the row out.
        if (std::unique_ptr<TDataRecord> made = CreateRecord(row))
            batch.push_back(std::move(made));
        if (batch.size() >= limit) {
            // The exchange puts a fresh empty batch in place, so the next rows start from a known
            // state and not from a moved-from vector.
            HandOver(static_cast<int>(item.Handle), item.Kind, first, std::exchange(batch, {}));
            first = false;
            // Batches grow fourfold up to kLastBatchRows: the first is small to show rows early,
            // and the later ones are larger because each costs a merge and a model reset.
            limit = std::min<std::size_t>(limit * 4, kLastBatchRows);
        }
    };
    // The first screenful, and a read of a few new rows, are made here; the rows of a longer read
    // are made on a thread of their own while the engine fetches the next.
    while (!stopped() && !sql.Eof() && first) {
        make(sql);
        sql.Next();
    }
    if (!stopped() && !sql.Eof()) {
        // From here the maker's thread runs the callback and fills the batch, while this thread
        // just advances the result and passes rows on.
        TRowDecodeThread maker(sql, [&](TIBSQL& row) {
            if (!stopped())
                make(row);
        });
        while (!stopped() && !sql.Eof()) {
            maker.Add(sql);
            sql.Next();
        }
        // The maker must be done before the batch and the first flag are read below, since its
        // thread writes them.
        maker.Finish();
    }
    // A full read always hands over its first batch, even an empty one: it replaces the rows held.
    if (!stopped() && (!batch.empty() || (fullRead && first)))
        HandOver(static_cast<int>(item.Handle), item.Kind, first, std::move(batch));
}

void TDataQuery::HandOver(int handle, int kind, bool first, TBatch batch)
{
    // The batch holds unique pointers and cannot be copied. Wrapped in a shared pointer it can
    // travel in a lambda that must be copyable.
    auto rows = std::make_shared<TBatch>(std::move(batch));
    // The queued call runs in the event loop of the query's own thread, in the order the batches
    // were handed over. Qt discards calls still queued when the query is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, handle, kind, first, rows] {
            RunGuarded("query rows", [&] { TakeBatch(handle, kind, first, *rows); });
        },
        Qt::QueuedConnection);
}

void TDataQuery::TakeBatch(int handle, int kind, bool first, TBatch& batch)
{
    if (FClosing)
        return;
    if (kind == TDataReaderQI::rkFull) {
        // A batch of a read that a later Refresh has replaced is dropped.
        if (handle != PendingFullRead)
            return;
        // Rows that new-row reads queued before this one added come back with it.
        if (first)
            ClearRecords();
        std::vector<std::uint32_t> accepted;
        accepted.reserve(batch.size());
        const bool all = Conditions->AcceptsAll();
        for (auto& row : batch) {
            // Asked before Add takes the row over. Rejected rows are stored too, so that a change
            // of the filter needs no new read.
            const bool accept = all || Accepts(*row);
            const std::uint32_t index = Rows->Add(std::move(row));
            if (accept)
                accepted.push_back(index);
        }
        batch.clear();
        SortRows(accepted);
        const auto before = [this](std::uint32_t a, std::uint32_t b) { return IsBefore(*Rows->Row(a), *Rows->Row(b)); };
        // The shown rows are in order already: a read in the list's order adds the batch after
        // them, else the batch is merged in.
        if (VisibleRows.empty() || accepted.empty() || !before(accepted.front(), VisibleRows.back())) {
            VisibleRows.insert(VisibleRows.end(), accepted.begin(), accepted.end());
        } else {
            std::vector<std::uint32_t> merged;
            merged.reserve(VisibleRows.size() + accepted.size());
            auto shown = VisibleRows.cbegin();
            auto added = accepted.cbegin();
            // On a tie the shown row goes first. Shown keys 1, 4, 4 and added keys 3, 4 become 1,
            // 3, 4, 4, 4, with the added 4 last.
            while (shown != VisibleRows.cend() && added != accepted.cend())
                merged.push_back(before(*added, *shown) ? *added++ : *shown++);
            merged.insert(merged.end(), shown, VisibleRows.cend());
            merged.insert(merged.end(), added, accepted.cend());
            VisibleRows = std::move(merged);
        }
        ShowRows();
        return;
    }
    // A batch whose handle is not pending belongs to no read the query still waits for.
    if (!PendingNewReads.contains(handle))
        return;
    for (auto& row : batch)
        NewRows.push_back(Rows->Add(std::move(row)));
    batch.clear();
    MergeNewRecords();
    // Lets HandleMessage see that this read's rows are already on show, so that it can leave out
    // another reset of the model.
    FNewReadShown = handle;
}

void TDataQuery::HandleMessage(TMessage& message)
{
    if (message.Msg != WM_DATA_READ)
        return;
    const int handle = static_cast<int>(message.WParam_);
    // The end of a replaced full read fails this test, and Refresh has already taken that read off
    // the count.
    if (message.LParam_ == TDataReaderQI::rkFull && handle == PendingFullRead) {
        ApplyFilterAndSort();
        // A long read leaves the heap riddled with the blocks of its batches, merges and sort keys;
        // their pages go back to the system rather than staying with the program.
        malloc_trim(0);
        PendingFullRead = -1;
        if (PendingCount > 0)
            --PendingCount;
    } else if (message.LParam_ == TDataReaderQI::rkNewRows && PendingNewReads.contains(handle)) {
        // Each show is a reset of the model, and each reset a layout and repaint of the list: a
        // read whose rows were shown with their batch is not shown again; one that found none
        // still is.
        const bool shown = std::exchange(FNewReadShown, -1) == handle;
        if (!shown || !NewRows.empty())
            MergeNewRecords();
        // Must come before FetchNewRecords, which would otherwise find this handle still pending
        // and merely note the wish again.
        PendingNewReads.removeOne(handle);
        // Queued before this read is counted off, so that the view stays reading in between.
        if (std::exchange(FNewRowsWanted, false))
            FetchNewRecords();
        if (PendingCount > 0)
            --PendingCount;
    }
    if (PendingCount == 0)
        PostReadingChanged();
}

void TDataQuery::PostReadingChanged() const
{
    if (Form != kNoWindow)
        PostMessage(Form, WM_QUERY_READING_CHANGED);
}

void TDataQuery::CancelRead(int handle) const
{
    if (handle < 0 || !GetDBQueuer().IsDatabaseReady())
        return;
    try {
        GetDBQueuer().CancelRead(static_cast<std::uint32_t>(handle));
    } catch (const EDBQINotFound&) {
        // The reader no longer holds it.
    }
}

void TDataQuery::CancelReads()
{
    // The flag makes a running ReadRows stop and TakeBatch ignore batches already queued, so the
    // emptied list stays empty.
    FClosing = true;
    FModel->SetItemCount(0);
    CancelPendingReads();
}

void TDataQuery::CancelPendingReads()
{
    if (ApplicationShuttingDown())
        return;
    // Without this, the end message of a cancelled read would start the follow-up read that had
    // been asked for.
    FNewRowsWanted = false;
    CancelRead(PendingFullRead);
    for (int handle : PendingNewReads)
        CancelRead(handle);
}

void TDataQuery::ClearRecords()
{
    // The index lists are emptied together with the store, since the next read fills the same
    // slots with other rows. The swap also frees the memory of a long list.
    std::vector<std::uint32_t>().swap(VisibleRows);
    NewRows.clear();
    SelectedRecords.clear();
    Rows->Clear();
    FModel->SetItemCount(0);
}

bool TDataQuery::Accepts(const TDataRecord& row) const
{
    return Conditions->IsAccepted(row, *this);
}

void TDataQuery::ApplyFilter()
{
    const std::uint32_t end = Rows->End();
    if (end == 0)
        return;
    VisibleRows.clear();
    // Without conditions no row need be made to ask it.
    const bool all = Conditions->AcceptsAll();
    // Collects the rows in store order, not in display order, so SortRows has to follow, as it
    // does in ApplyFilterAndSort.
    for (std::uint32_t index = 0; index < end; ++index)
        if (Rows->Holds(index) && (all || Accepts(*Rows->Row(index))))
            VisibleRows.push_back(index);
    // A filter that narrows the list gives back what the wider one took.
    if (VisibleRows.capacity() > 2 * VisibleRows.size() + 1024)
        VisibleRows.shrink_to_fit();
}

void TDataQuery::ApplyFilterAndSort()
{
    // Each step relies on the one before: the sort needs current fields and the filtered rows, and
    // the model is reset last, when the list is final.
    BuildSortFields();
    ApplyFilter();
    SortRows(VisibleRows);
    ShowRows();
}

void TDataQuery::ShowRows()
{
    FModel->SetItemCount(VisibleCount());
    UpdateSortIndicators();
}

void TDataQuery::MergeNewRecords()
{
    // A row may have left the store since it was queued, hence the Holds test. InsertSorted
    // searches by halving, so VisibleRows must already be in the order of the current SortFields.
    for (std::uint32_t index : NewRows)
        if (Rows->Holds(index) && Accepts(*Rows->Row(index)))
            InsertSorted(index);
    NewRows.clear();
    ShowRows();
}

void TDataQuery::InsertSorted(std::uint32_t index)
{
    const TRowRef row = Rows->Row(index);
    const auto at = [this](int place) { return Rows->Row(VisibleRows[static_cast<std::size_t>(place)]); };
    const auto insert = [this, index](int place) { VisibleRows.insert(VisibleRows.begin() + place, index); };
    // A row after the last one is appended without a search. A tie with the last row is not
    // "after" and goes on to the search.
    if (VisibleRows.empty() || IsAfter(*row, *at(VisibleCount() - 1))) {
        VisibleRows.push_back(index);
        return;
    }
    if (IsBefore(*row, *at(0))) {
        insert(0);
        return;
    }
    // Throughout the search the row is not before the one at low and not after the one at high.
    // Inserting 25 into 10, 20, 30, 40 moves low to 1, then high to 2, and puts it at place 2,
    // between 20 and 30.
    int low = 0;
    int high = VisibleCount() - 1;
    for (;;) {
        if (high - low < 2) {
            insert(low + 1);
            return;
        }
        const int middle = (low + high) / 2;
        if (IsBefore(*row, *at(middle))) {
            high = middle;
        } else if (!IsAfter(*row, *at(middle))) {
            // A tie ends the search at once: the row goes directly behind the equal one found,
            // which need not be the last of its equals.
            insert(middle + 1);
            return;
        } else {
            low = middle;
        }
    }
}

void TDataQuery::SortRows(std::vector<std::uint32_t>& rows) const
{
    if (SortFields.empty() || rows.size() < 2)
        return;
    // Reads all sort values up front, so the sort itself touches no record.
    const TSortKeys keys(SortFields, *Rows, rows);
    // Rows each strictly before the next have one sorted order, the one they are in (a read in
    // the list's order); rows with equal keys are sorted as ever.
    bool ordered = true;
    for (qsizetype i = 1; ordered && i < static_cast<qsizetype>(rows.size()); ++i)
        ordered = keys.Order(i - 1, i) < 0;
    if (ordered)
        return;
    // Sorts positions in the list rather than store indexes, because the keys are numbered by
    // position; the loop below turns them back into store indexes.
    std::vector<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    QuickSort(keys, order, 0, static_cast<qsizetype>(order.size()) - 1);
    std::vector<std::uint32_t> sorted;
    sorted.reserve(rows.size());
    for (qsizetype index : order)
        sorted.push_back(rows[static_cast<std::size_t>(index)]);
    rows = std::move(sorted);
}

int TDataQuery::GetSortModifier(Qt::KeyboardModifiers modifiers)
{
    // Other modifiers, such as the keypad flag, are masked out. Shift with Ctrl matches neither
    // test and counts as a plain click.
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (keys == Qt::ShiftModifier)
        return 1;
    if (keys == Qt::ControlModifier)
        return 2;
    return 0;
}

// Mode 0, a plain click, sorts by this column alone, or reverses it if it is already the sole key.
// Mode 1 adds the column as the last key or reverses it in place. Mode 2 takes it out of the keys.
void TDataQuery::SortByColumn(int columnId, int mode)
{
    const int entry = SortSpec.IndexOfInteger(columnId);
    if (mode == 2) {
        if (entry >= 0)
            SortSpec.Delete(entry);
        // Removing the last key brings back the default sort, so the list is not left without one.
        if (SortSpec.Count() == 0)
            SetDefaultSort();
    } else if (columnId != 0) {
        if (entry < 0) {
            if (mode == 0)
                SortSpec.Clear();
            SortSpec.AddInteger(kAscending, columnId);
        } else if (mode == 0 && SortSpec.Count() > 1) {
            // One of several keys becomes the sole key and starts ascending, whatever its
            // direction was. With keys 5 and 7, a plain click on 7 leaves 7 ascending, and the
            // next click makes it descending.
            SortSpec.Clear();
            SortSpec.AddInteger(kAscending, columnId);
        } else {
            // The list has no way to change an entry's text: rebuild it with the one entry toggled.
            TIntStringList toggled;
            for (int i = 0; i < SortSpec.Count(); ++i) {
                QString text = SortSpec.GetString(i);
                if (i == entry)
                    text = text == kAscending ? kDescending : kAscending;
                toggled.AddInteger(text, SortSpec.GetInteger(i));
            }
            SortSpec.Clear();
            for (int i = 0; i < toggled.Count(); ++i)
                SortSpec.AddInteger(toggled.GetString(i), toggled.GetInteger(i));
        }
    }
    ApplyFilterAndSort();
}

void TDataQuery::SetDefaultSort()
{
    // Appends without clearing, so the caller must make sure that SortSpec is empty.
    SortSpec.AddInteger(kAscending, DefaultSortColumn);
}

// A sole key has image 1; among several, ranks 0 to 8 have images 2 to 10 and later ranks share
// 11. Descending adds 11, so the second of three keys (rank 1) has image 3 ascending and 14
// descending.
int SortKeyImage(int rank, int keyCount, bool descending)
{
    int image = kSingleKeyImage;
    if (keyCount > 1)
        image = rank < kNumberedKeys ? rank + 2 : kLaterKeysImage;
    return descending ? image + kDescendingImageOffset : image;
}

void TDataQuery::UpdateSortIndicators()
{
    // Keys on columns this kind lacks show on the Date column.
    TIntStringList working;
    for (int i = 0; i < SortSpec.Count(); ++i) {
        const int column = SortSpec.GetInteger(i);
        if (HasColumn(column))
            working.AddInteger(SortSpec.GetString(i), column);
        else
            working.AddInteger(kAscending, kDateColumn);
    }
    for (int position = 0; position <= LastColumnIndex; ++position) {
        const int column = GetColumnId(position);
        if (column == 0)
            continue;
        // The place in the working list is the key's rank. Columns that are no key get -1, which
        // also removes an image left from an earlier sort.
        const int entry = working.IndexOfInteger(column);
        const int image = entry < 0 ? -1 : SortKeyImage(entry, working.Count(), working.GetString(entry) != kAscending);
        FModel->SetHeaderImage(position, image);
    }
}

void TDataQuery::CopySelectedRecords()
{
    ClearSelectedRecords();
    if (!FSelection)
        return;
    QList<int> rows;
    for (const QModelIndex& index : FSelection->selectedRows())
        rows << index.row();
    // The selection model does not promise rows in list order, so they are sorted to copy the
    // records as displayed.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (row >= 0 && row < VisibleCount())
            SelectedRecords.push_back(VisibleRow(row)->Clone());
}

void TDataQuery::ClearSelectedRecords()
{
    SelectedRecords.clear();
}

QList<std::pair<QString, int>> TDataQuery::FillFieldList() const
{
    QList<std::pair<QString, int>> items;
    for (int position = 0; position <= LastColumnIndex; ++position)
        if (const int column = GetColumnId(position); column != 0)
            items.append({TranslateText(GetColumnCaption(column)), column});
    return items;
}

// Finds the group code in a list of exactly two ids, in either order, and returns it as a positive
// number: 12 and -5 give 5, as do -5 and 12. Two non-negative ids, or a second id of -1000 or
// below, give -1.
int TDataQuery::GetGroupId() const
{
    if (!RpsIds || RpsIds->Count() != 2)
        return -1;
    const int first = RpsIds->GetItem(0);
    const int second = RpsIds->GetItem(1);
    if ((first >= 0 && second >= 0) || second <= kLowestGroupCode)
        return -1;
    return first < 0 ? -first : -second;
}

TDataQuery::TCodedBands TDataQuery::DecodeBands() const
{
    TCodedBands found;
    if (!RpsIds)
        return found;
    // Each band is (base - width, base]; an id is kept as its distance below the base, the largest.
    const auto keep = [](int id, int base, int width, int& value) {
        // For base -2000 the band runs from -2999 to -2000, so the bands do not overlap. The base
        // itself stands for 0, and of several ids in one band the largest value stays.
        if (id > base - width && id <= base)
            value = std::max(value, base - id);
    };
    for (int i = 0; i < RpsIds->Count(); ++i) {
        const int id = RpsIds->GetItem(i);
        // Ids above -1000 are device ids or group codes and belong to no band.
        if (id > -kCodeBand)
            continue;
        // So -1003 gives string number 3, -2005 bloc number 5, -3002 a string count of 2 and -4004
        // four blocs per string.
        keep(id, -1000, kCodeBand, found.StringNumber);
        keep(id, -2000, kCodeBand, found.BlocNumber);
        keep(id, -3000, kCodeBand, found.StringCount);
        keep(id, kBlocsPerStringBase, kBlocsPerStringBand, found.BlocsPerString);
    }
    return found;
}

// This getter and the three below scan the list anew on each call, so they follow changes to the
// list that RpsIds points to.
int TDataQuery::GetStringNumber() const
{
    return DecodeBands().StringNumber;
}

int TDataQuery::GetBlocNumber() const
{
    return DecodeBands().BlocNumber;
}

int TDataQuery::GetStringCount() const
{
    return DecodeBands().StringCount;
}

int TDataQuery::GetBlocsPerString() const
{
    return DecodeBands().BlocsPerString;
}

}  // namespace ovd
