#pragma once
// The query behind every list tab of a browser window: it knows its column layout, reads its rows
// from a stored procedure on the database's reader thread, keeps them, filters and sorts them, and
// drives the owner-data list model the view shows. Kinds of list derive a query class and a row
// class. Main thread, except the row hook and the SQL completion, which run on the reader thread.
//
// Rows reach the lists only on the main thread: the row hook collects them in batches and hands
// each batch over with the read's handle (the first a screenful, later ones larger), so a long read
// shows its first rows at once; a batch of a read that a later Refresh replaced is dropped.

#include "core/Exception.h"
#include "core/IntList.h"
#include "db/facade/DataReaderQI.h"
#include "platform/WindowHandle.h"
#include "views/ColumnCatalogue.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QList>
#include <QSharedData>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <unordered_set>
#include <vector>

class QItemSelectionModel;

namespace ovd {

class TConditionList;
class TDataQuery;
class TIBSQL;
class TRestrictionState;

// A failed export; the text is the message the user sees.
class EExportError : public Exception {
public:
    using Exception::Exception;
};

// The lines that produce hands to its sink go to fileName through the save helper, a block at a
// time, so memory stays the same whatever the number of rows; a failure leaves an earlier file
// as it was. Raises EExportError with the message the user is shown.
using TExportSink = std::function<void(QStringList& lines)>;
void WriteExportFile(const QString& fileName, const std::function<void(const TExportSink& take)>& produce);

// The texts of a sort key's direction in the saved sort specifications.
inline const QString kSortAscending = QStringLiteral("I");
inline const QString kSortDescending = QStringLiteral("D");
// The header image of the sort key of rank (from 0) among keyCount keys: 1 for the only key, 2 to
// 10 for the first nine of several, 11 for every later one; a descending key's is 11 more.
int SortKeyImage(int rank, int keyCount, bool descending);

// Message to the view's form when reading starts and when it ends.
constexpr unsigned WM_QUERY_READING_CHANGED = 1109;

// A row's note: most rows have none, so an empty note costs one null pointer rather than a string,
// and rows with the same note (an alarm's rows) may share one.
class TNoteText {
public:
    TNoteText() = default;
    TNoteText(const QString& text) { *this = text; }
    TNoteText& operator=(const QString& text)
    {
        FText.reset(text.isEmpty() ? nullptr : new TData{{}, text});
        return *this;
    }
    operator QString() const { return FText ? FText->Text : QString(); }
    bool isEmpty() const { return !FText; }
    friend bool operator==(const TNoteText& note, const QString& text) { return QString(note) == text; }

private:
    struct TData : public QSharedData {
        QString Text;
    };
    QExplicitlySharedDataPointer<TData> FText;
};

// One row of a list.
class TDataRecord {
public:
    TDataRecord() = default;
    virtual ~TDataRecord() = default;
    TDataRecord(const TDataRecord&) = delete;
    TDataRecord& operator=(const TDataRecord&) = delete;

    virtual QString GetFieldText(int column) const = 0;
    virtual int GetFieldInteger(int column) const = 0;
    // Integers; for enumerations the rank of the translated name.
    virtual int GetSortOrdinal(int column) const = 0;
    virtual double GetFieldFloat(int column) const = 0;
    virtual int GetFieldPrecision(int column) const { (void)column; return 0; }
    virtual int GetImageIndex(int column) const = 0;
    // The table that holds the row for purging selected rows: 1 data log, 2 Morra analogue values,
    // 3 Morra lifetime values.
    virtual int GetStorageTable() const { return 0; }
    // The id under which the row's note is stored: the NoteID of an event row, the DataID of a
    // data-log row, the RpsID of a device row; -1 for a row without a note of its own.
    virtual int GetNoteKey() const { return -1; }
    // A new row of the same class filled by Assign.
    virtual std::unique_ptr<TDataRecord> Clone() const = 0;
    virtual void Assign(const TDataRecord& source);

    void SetNote(const QString& note);
    // The note cut to its first line, as the lists show it; made when asked, so that a row does
    // not carry the text twice.
    QString NoteLine() const;
    // Empty for -1, the id in decimal when no RPS has it.
    static QString GetRpsName(int rpsId);
    static QString GetStateText(int value);
    static QString GetEventTypeText(int value);
    static QString GetInitiatedFromText(int value);
    static QString GetPriorityText(int value);
    static QString GetDataSourceText(int value);

    TNoteText Note;
};

// A row of a query for as long as the reference lives: the row object itself, or a row made from a
// store's columns in the reference's own room.
class TRowRef {
public:
    static constexpr std::size_t kRoomBytes = 64;

    explicit TRowRef(const TDataRecord& row) : FRow(&row) {}
    // make builds a row in the room it is given and returns it.
    template <class TMake, class = std::enable_if_t<std::is_invocable_r_v<TDataRecord*, TMake, void*>>>
    explicit TRowRef(TMake&& make) : FRow(make(static_cast<void*>(FRoom))), FMade(true)
    {
    }
    ~TRowRef()
    {
        if (FMade)
            FRow->~TDataRecord();
    }
    TRowRef(const TRowRef&) = delete;
    TRowRef& operator=(const TRowRef&) = delete;

    const TDataRecord& operator*() const { return *FRow; }
    const TDataRecord* operator->() const { return FRow; }

private:
    alignas(std::max_align_t) unsigned char FRoom[kRoomBytes];
    const TDataRecord* FRow;
    bool FMade = false;
};

// The rows a query holds, each at an index that stays while the row is held. Rows come as objects
// from the reader thread; a store may keep them so or take them apart into columns. Main thread.
class TRowStore {
public:
    virtual ~TRowStore() = default;
    virtual std::uint32_t Add(std::unique_ptr<TDataRecord> row) = 0;
    virtual TRowRef Row(std::uint32_t index) const = 0;
    virtual void SetNote(std::uint32_t index, const QString& note) = 0;
    // Indexes are below End; a place may be empty (Holds false) where a row was removed.
    virtual std::uint32_t End() const = 0;
    virtual bool Holds(std::uint32_t index) const = 0;
    // Drops every row and gives their memory back.
    virtual void Clear() = 0;
};

// Rows kept as the objects they came as: the lists of objects the program holds, where rows change
// in place and come and go one by one.
class TObjectRowStore : public TRowStore {
public:
    static constexpr std::uint32_t kNoRow = UINT32_MAX;

    std::uint32_t Add(std::unique_ptr<TDataRecord> row) override;
    TRowRef Row(std::uint32_t index) const override { return TRowRef(*FRows[index]); }
    void SetNote(std::uint32_t index, const QString& note) override { FRows[index]->SetNote(note); }
    std::uint32_t End() const override { return static_cast<std::uint32_t>(FRows.size()); }
    bool Holds(std::uint32_t index) const override
    {
        return FRows[index] && (FRetired.empty() || !FRetired.contains(index));
    }
    void Clear() override;

    TDataRecord* At(std::uint32_t index) const { return FRows[index].get(); }
    // kNoRow when the store does not hold row.
    std::uint32_t IndexOf(const TDataRecord* row) const;
    // The row stays readable where a list still shows it, but is no longer held.
    void Retire(std::uint32_t index) { FRetired.insert(index); }
    // Frees the row; a later row may take its place.
    void Remove(std::uint32_t index);

private:
    std::vector<std::unique_ptr<TDataRecord>> FRows;
    std::vector<std::uint32_t> FFree;
    std::unordered_set<std::uint32_t> FRetired;
};

// Rows of a store by a list of indexes, each as a TRowRef: for (const TRowRef& row : query.ShownRows()).
class TRowRange {
public:
    class TIterator {
    public:
        TIterator(const TRowStore& store, std::vector<std::uint32_t>::const_iterator at) : FStore(&store), FAt(at) {}
        TRowRef operator*() const { return FStore->Row(*FAt); }
        TIterator& operator++()
        {
            ++FAt;
            return *this;
        }
        bool operator!=(const TIterator& other) const { return FAt != other.FAt; }

    private:
        const TRowStore* FStore;
        std::vector<std::uint32_t>::const_iterator FAt;
    };

    TRowRange(const TRowStore& store, const std::vector<std::uint32_t>& rows) : FStore(store), FRows(rows) {}
    TIterator begin() const { return {FStore, FRows.cbegin()}; }
    TIterator end() const { return {FStore, FRows.cend()}; }

private:
    const TRowStore& FStore;
    const std::vector<std::uint32_t>& FRows;
};

// Result column index as an integer; -2 for SQL NULL.
int ReadNullableInteger(int index, const TIBSQL& sql);
// "N/A" for a negative number, else the number.
QString RecordNumberText(int number);
// 0 unknown (-2), 1 local (-1: made by the program), 2 remote (from the device's own log).
int DataSourceOf(int recordNumber);

// Whose notes a query's rows show, for the note manager that tells the live lists of a change.
enum class TNoteKind : int {
    None,      // no notes, or none the note manager changes (Morra data)
    EventLog,  // rows keyed by NoteID
    DataLog,   // rows keyed by DataID
    Alarm,     // rows showing the notes of the listed alarms
    Rps,       // rows showing the notes of the listed devices
};

struct TSortField {
    int Column = 0;
    bool Descending = false;
    TColumnSortKind SortKind = skInteger;
};

// The owner-data model the list view shows: the row count is the query's visible count, the cells
// and images come from the query, the header carries the captions and sort images.
class TQueryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The picture of an image index of the views' image lists; null variant for none.
    using TImageProvider = std::function<QVariant(int imageIndex)>;
    static constexpr int kImageIndexRole = Qt::UserRole + 1;
    // The item's state image (the alarm view's acknowledgement); -1 for none.
    static constexpr int kStateImageRole = Qt::UserRole + 2;

    explicit TQueryListModel(TDataQuery& query) : FQuery(query) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool ShowImage = true;
    TImageProvider CellImages;
    TImageProvider HeaderImages;
    // Set: the first column shows the state image before the cell image.
    TImageProvider StateImages;

    // The query's calls.
    void SetColumns(const QList<int>& columnIds);
    void SetItemCount(int count);
    // Repaints the one item, or the items first to last.
    void UpdateItem(int row) { UpdateItems(row, row); }
    void UpdateItems(int first, int last);
    // The items first to last come or go; change makes the query's rows match in between. The
    // selection and the other items stay as they are, unlike SetItemCount.
    template <class TChange>
    void InsertItems(int first, int last, TChange&& change)
    {
        beginInsertRows({}, first, last);
        change();
        FItemCount += last - first + 1;
        endInsertRows();
    }
    template <class TChange>
    void RemoveItems(int first, int last, TChange&& change)
    {
        beginRemoveRows({}, first, last);
        change();
        FItemCount -= last - first + 1;
        endRemoveRows();
    }
    void SetHeaderImage(int position, int image);
    int ItemCount() const { return FItemCount; }
    int HeaderImage(int position) const;
    int ColumnPosition(int section) const { return FColumns.value(section, 0); }

private:
    // The state image and the cell image side by side, as one picture. A list's rows show a few
    // such pairs over and over, and each cell's paint and measure asks for its picture: each pair
    // is joined once, known again by its two pictures.
    QVariant JoinImages(const QVariant& left, const QVariant& right) const;
    static constexpr qsizetype kMaxJoinedImages = 64;

    TDataQuery& FQuery;
    mutable QHash<std::pair<qint64, qint64>, QPixmap> FJoinedImages;
    QList<int> FColumns;  // the column ids shown, by position
    QList<int> FHeaderImages;
    int FItemCount = 0;
};

class TDataQuery : public TMessageWindow {
    Q_OBJECT
public:
    // form: where 1109 goes (the view's form); kNoWindow for none. store: how the rows are kept;
    // null for objects.
    explicit TDataQuery(HWND form = kNoWindow, std::unique_ptr<TRowStore> store = nullptr);
    ~TDataQuery() override;

    // Column access over the catalogue.
    virtual bool IsBefore(const TDataRecord& a, const TDataRecord& b) const;
    virtual bool IsAfter(const TDataRecord& a, const TDataRecord& b) const;
    virtual void CreateColumns();
    virtual bool HasColumn(int columnId) const;
    virtual int GetColumnId(int index) const;
    virtual int GetDefaultColumnWidth(int columnId) const;
    virtual Qt::Alignment GetColumnAlignment(int columnId) const;
    virtual TColumnSortKind GetColumnSortKind(int columnId) const;
    virtual TFilterKind GetColumnFilterKind(int columnId) const;
    // Untranslated.
    virtual QString GetColumnCaption(int columnId) const;
    // The caption as headers and exports show it: translated, and a temperature column with the
    // unit of the user's scale.
    QString GetColumnTitle(int columnId) const;
    virtual int GetColumnPrecision(int columnId, TMonitorType monitorType) const;
    virtual QString GetCellText(int row, int position) const;
    virtual int GetCellImageIndex(int row, int position) const;
    virtual int GetItemStateImage(int row) const { (void)row; return -1; }
    virtual QString GetRefreshSql() const;
    virtual QString GetUpdateSql() const;
    // A new row from the current result row, or null to skip it; raises HighestId to its id. Runs
    // on the reader thread, or for a long read's rows past its first batch on that read's maker
    // thread (TRowDecodeThread), never on both at once: it may read only the result row and its
    // own fields.
    virtual std::unique_ptr<TDataRecord> CreateRecord(TIBSQL& sql) = 0;
    virtual void BuildSortFields();
    virtual void SetRpsIds(const TIntList* list);
    virtual const TStringBlocFilter* GetStringBlocFilter() const { return nullptr; }
    // A Morra data query: its data-source column holds Morra log types.
    virtual bool IsMorraDataQuery() const { return false; }
    virtual TNoteKind GetNoteKind() const { return TNoteKind::None; }
    virtual void Refresh();
    virtual void FetchNewRecords();
    virtual void SortByColumn(int columnId, int mode);
    virtual void SetDefaultSort();
    virtual void UpdateSortIndicators();
    virtual void CopySelectedRecords();
    virtual void ClearSelectedRecords();
    // (translated caption, column id) for each column shown.
    virtual QList<std::pair<QString, int>> FillFieldList() const;

    // Export of the rows to a text file of separated values (the views' "E&xport data").
    enum TExportScope : int { esAll = 0, esDisplayed = 1, esSelected = 2 };
    void ExportAll(const QString& fileName) { ExportToFile(fileName, esAll); }
    void ExportFiltered(const QString& fileName) { ExportToFile(fileName, esDisplayed); }
    void ExportSelected(const QString& fileName) { ExportToFile(fileName, esSelected); }
    // Written under a temporary name and renamed into place: a failed export leaves an earlier file
    // as it was. Raises EExportError with the message the user is shown.
    void ExportToFile(const QString& fileName, int scope);
    // The steps, each adding the lines of the file it writes.
    virtual void WriteExportHeader(QStringList& file);
    virtual void WriteExportRecord(QStringList& file, const TDataRecord& row);
    virtual void WriteExportFooter(QStringList& file, int scope);
    virtual void WriteExportRpsList(QStringList& file, const TIntList& rpsIds);
    // ";" where the decimal separator is ",", else ",".
    static QString GetExportSeparator();
    // Fields joined by the separator, quoted where they hold a control character, a blank, a quote
    // or the separator; one lone empty field is a pair of quotes.
    static QString JoinExportFields(const QStringList& list);
    // The sort keys by caption (Date and Time for both), " (reverse order)" after a descending one.
    QString GetSortDescription() const;

    QString GetTitle() const { return Title; }
    void CancelReads();
    // Cancels the reads and waits for a row hook still running on the reader thread; later hooks
    // find no query. Every class that makes rows calls it first in its destructor: the reader
    // must not meet its rows' maker, or what that maker holds, half destroyed.
    void DetachReader();
    // Drops every row and empties the list.
    virtual void ClearRecords();
    void ApplyFilterAndSort();
    // 1 Shift alone, 2 Ctrl alone, else 0.
    static int GetSortModifier(Qt::KeyboardModifiers modifiers);
    static void BuildLookupOrders() { ovd::BuildLookupOrders(); }
    // Coded ids among the RPS ids.
    int GetGroupId() const;
    int GetStringNumber() const;
    int GetBlocNumber() const;
    int GetStringCount() const;
    int GetBlocsPerString() const;
    // The four bands above in one walk of the ids: a view over ten thousand devices asks for them
    // at every read of new rows.
    struct TCodedBands {
        int StringNumber = 0;
        int BlocNumber = 0;
        int StringCount = 0;
        int BlocsPerString = 0;
    };
    TCodedBands DecodeBands() const;

    TRowRef VisibleRow(std::size_t at) const { return Rows->Row(VisibleRows[at]); }
    int VisibleCount() const { return static_cast<int>(VisibleRows.size()); }
    TRowRange ShownRows() const { return {*Rows, VisibleRows}; }
    // Rows held, shown or not.
    std::size_t HeldCount() const;
    // Where the list shows the row at index; -1 where it does not.
    int VisiblePlaceOf(std::uint32_t index) const;
    // The rows of a store of objects.
    TObjectRowStore& Objects() const;

    TQueryListModel& Model() const { return *FModel; }
    // The view's selection, read by CopySelectedRecords.
    void SetSelectionModel(QItemSelectionModel* selection) { FSelection = selection; }
    HWND Window() const { return FWindow.Get(); }
    bool Closing() const { return FClosing; }
    bool IsReading() const { return PendingCount > 0; }

    QString Title;
    int QueryKind = 0;
    int LastColumnIndex = kLastColumnIndex;
    QString ProcedureName;
    QList<int> PendingNewReads;
    int PendingFullRead = -1;
    int PendingCount = 0;
    HWND Form;
    std::unique_ptr<TConditionList> Conditions;
    // Every row read or added; the lists hold indexes into it.
    std::unique_ptr<TRowStore> Rows;
    std::vector<std::uint32_t> VisibleRows;
    std::vector<std::uint32_t> NewRows;
    const TIntList* RpsIds = nullptr;
    std::atomic<int> HighestId = 0;
    bool ColumnsCreated = false;
    int DefaultSortColumn = kDateColumn;
    TIntStringList SortSpec;
    std::vector<TSortField> SortFields;
    std::vector<std::unique_ptr<TDataRecord>> SelectedRecords;
    QStringList ExportLines;
    std::unique_ptr<TRestrictionState> Restriction;

    // Rows handed over per batch: the first a screenful, each later one four times larger up to the
    // last. Merging a batch costs as many steps as rows are shown, so a long read merges a few
    // times rather than once every few thousand rows.
    static constexpr int kFirstBatchRows = 64;
    static constexpr int kLastBatchRows = 262144;

protected:
    void HandleMessage(TMessage& message) override;
    // Replaces "%d" of the new-row SQL by HighestId as the read runs (reader thread).
    void FormatUpdateSql(TDataReaderQI& item);
    void InsertSorted(std::uint32_t index);
    QItemSelectionModel* SelectionModel() const { return FSelection; }
    // Sorts by SortFields, with the sort values of each row read once.
    void SortRows(std::vector<std::uint32_t>& rows) const;

private:
    // What the reader thread's hooks reach the query through: null once the query is gone.
    struct TReadLink {
        std::mutex Lock;
        TDataQuery* Query = nullptr;
    };
    using TBatch = std::vector<std::unique_ptr<TDataRecord>>;

    TDataReaderHooks MakeHooks(bool fullRead);
    void ReadRows(TDataReaderQI& item, TIBSQL& sql);
    void HandOver(int handle, int kind, bool first, TBatch batch);
    void TakeBatch(int handle, int kind, bool first, TBatch& batch);
    void MergeNewRecords();
    void ApplyFilter();
    bool Accepts(const TDataRecord& row) const;
    // Below 0 when a sorts before b, above 0 after, 0 when neither.
    int Order(const TDataRecord& a, const TDataRecord& b) const;
    int CompareField(const TSortField& field, const TDataRecord& a, const TDataRecord& b, bool& decided) const;
    void CancelRead(int handle) const;
    void CancelPendingReads();
    void ShowRows();
    void PostReadingChanged() const;

    TWindowHandle FWindow{this};
    std::shared_ptr<TReadLink> FLink;
    std::atomic<bool> FClosing = false;
    // New rows were asked for while a new-rows read was pending: one more read follows it.
    bool FNewRowsWanted = false;
    // The new-rows read whose rows are on show already: its end need not show the list again.
    int FNewReadShown = -1;
    std::unique_ptr<TQueryListModel> FModel;
    QItemSelectionModel* FSelection = nullptr;
    // Rows when they are kept as objects, else null.
    TObjectRowStore* FObjects = nullptr;
};

// The copy of a view's restriction that a read takes.
TDateRestriction ToDateRestriction(const TRestrictionState& restriction);

}  // namespace ovd
