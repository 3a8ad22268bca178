/*
 * Shows a device's rectifiers as a table, a header row above one row per rectifier present, in a
 * view sized to its contents with a button below it. A page passes its device's registered flag
 * and rectifier collection to the grid's Update, which resets the table model, sets the message
 * span and lays the page out again. The grid and its model share one column list: the grid writes
 * widths and unknown flags there, the model reads kinds and flags. Column changes therefore have
 * to come before Update, which turns them into visible columns and cell texts. The texts depend on
 * the rectifier's run-time type, and the column lists at the end fix what a model's page can show.
 */
#include "devices/ryndo/pages/RyndoRectifierFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/ryndo/gelvo/GelvoRectifiers.h"
#include "devices/ryndo/hesta/HestaRectifiers.h"
#include "devices/ryndo/jarol/JarolRectifiers.h"
#include "devices/ryndo/kemba/KembaRectifiers.h"
#include "devices/ryndo/pages/RyndoSettingsFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cmath>

namespace ovd {

namespace {

using enum TRyndoRectifierColumn;

// Shared by the Gelvo, Hesta and Jarol pages; the Kemba page has its own context.
constexpr int kGelvoHelp = 1410;
constexpr int kKembaHelp = 10008010;
// Where the texts start inside their cells.
constexpr int kTextInset = 2;
// The header row is this much taller than its wrapped text.
constexpr int kHeaderSpare = 5;
constexpr int kGridTop = 4;
constexpr int kButtonGap = 17;
constexpr int kPanelSpare = 25;
// A width of zero or less means hidden. A negative one stays negative when the grid's constructor
// scales it, so the column is in the list from the start and ShowColumn can bring it in later.
constexpr int kHidden = -TRyndoRectifierGrid::kDefaultColumnWidth;

// Words are translated, Suffix is appended as it stands. A null Suffix differs from an empty one:
// it asks for the temperature unit, which is only known at run time.
struct THeaderDef {
    TRyndoRectifierColumn Kind;
    const char* Words;
    const char* Suffix;
};

constexpr THeaderDef kHeaders[] = {
    {Number, "Num", ""},
    {State, "State", ""},
    {SerialNumber, "Serial Number", ""},
    {ACVoltage, "AC Voltage", ", V"},
    {Phase1, "Phase 1", ", V"},
    {Phase2, "Phase 2", ", V"},
    {Phase3, "Phase 3", ", V"},
    {Voltage, "Voltage", ", V"},
    {Current, "Current", ", A"},
    {Power, "Power", ", %"},
    {HeatsinkTemp, "Heatsink Temp", nullptr},
    {CurrentLimit, "Current Limit", ", A "},
    {PowerLimit, "Power Limit", ", W"},
    {Status, "Status", ""},
};

// Looks the words up one at a time, so "Serial Number" needs entries for "Serial" and "Number",
// not for the pair. The English word order is kept.
QString TranslateWords(const char* words)
{
    QStringList out;
    for (const QString& word : QString::fromLatin1(words).split(QLatin1Char(' ')))
        out << TranslateText(word);
    return out.join(QLatin1Char(' '));
}

QString ValueOf(const TMibObject* obj)
{
    return RyndoValueText(obj);
}

// Kinds without a case here, such as Phase1, Power or CurrentLimit, give an empty text rather than
// "?".
QString GelvoCellText(const TGelvoRectifier& r, TRyndoRectifierColumn kind)
{
    switch (kind) {
    case Number: return QString::number(r.Number);
    case State: return r.GetStateText();
    case SerialNumber: return ValueOf(r.SerialNumber);
    case ACVoltage: return ValueOf(r.ACVoltage);
    case Voltage: return ValueOf(r.OutputVoltage);
    case Current: return ValueOf(r.OutputCurrent);
    case HeatsinkTemp: return ValueOf(r.HeatsinkTemperature);
    case PowerLimit: return ValueOf(r.PowerLimit);
    case Status: return r.GetStatusText();
    default: return {};
    }
}

// Offers both the single AC voltage and the three phases; which of them appear is decided by the
// page's columns. Phase counts from zero, so Phase1 reads Phase[0].
QString RegisteredCellText(const TRegisteredRectifier& r, TRyndoRectifierColumn kind)
{
    switch (kind) {
    case Number: return QString::number(r.Number);
    case State: return r.GetStateText();
    case SerialNumber: return ValueOf(r.SerialNumber);
    case ACVoltage: return ValueOf(r.ReportedACVoltage);
    case Phase1: return ValueOf(r.Phase[0]);
    case Phase2: return ValueOf(r.Phase[1]);
    case Phase3: return ValueOf(r.Phase[2]);
    case Voltage: return ValueOf(r.ReportedVoltage);
    case Current: return ValueOf(r.ReportedCurrent);
    case Power: return ValueOf(r.OutputPower);
    case HeatsinkTemp: return ValueOf(r.HeatsinkTemperature);
    case CurrentLimit: return ValueOf(r.MaxCurrentLimit);
    case PowerLimit: return ValueOf(r.MaxPowerLimit);
    case Status: return r.GetStatusText();
    }
    return {};
}

}  // namespace

// Builds the text anew on each call and caches nothing. Relayout measures this same text, so the
// header height follows it. A kind missing from the table gives an empty header.
QString RyndoRectifierHeader(TRyndoRectifierColumn kind)
{
    for (const THeaderDef& def : kHeaders) {
        if (def.Kind != kind)
            continue;
        // The heatsink temperatures show in the user's scale: so does their unit.
        const QString degrees = WithTemperatureUnit(TranslateText(QStringLiteral("dC")));
        const QString suffix = def.Suffix ? QString::fromLatin1(def.Suffix) : QStringLiteral(", ") + degrees;
        return TranslateWords(def.Words) + suffix;
    }
    return {};
}

// Picks the reader by the rectifier's run-time type, so the grid and model need no knowledge of
// the device model. A rectifier of neither type gives empty cells.
QString RyndoRectifierCellText(const TRectifier& rectifier, TRyndoRectifierColumn kind)
{
    if (const auto* gelvo = dynamic_cast<const TGelvoRectifier*>(&rectifier))
        return GelvoCellText(*gelvo, kind);
    if (const auto* registered = dynamic_cast<const TRegisteredRectifier*>(&rectifier))
        return RegisteredCellText(*registered, kind);
    return {};
}

// The grid's texts: row 0 the headers, then one row per present rectifier, or one row of "?"
// until the device has registered.
class TRyndoRectifierModel : public QAbstractTableModel {
public:
    // Keeps a reference to the grid's column list, not a copy, so flags set through
    // SetColumnUnknown reach data() directly. The list has to outlive the model's use.
    TRyndoRectifierModel(QObject* parent, const std::vector<TRyndoRectifierColumnDef>& columns)
        : QAbstractTableModel(parent), FColumns(columns)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
    }
    // The order of the tests matters: headers show in whatever state the device is in, then the
    // empty-list message, then "?" for missing data, and only after that is a rectifier read.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const TRyndoRectifierColumnDef& column = FColumns[static_cast<std::size_t>(index.column())];
        const TRyndoRectifierColumn kind = column.Kind;
        if (index.row() == 0)
            return RyndoRectifierHeader(kind);
        if (NoneDetected())
            return index.row() == 1 && index.column() == 0 ? TranslateText(QStringLiteral("No Rectifiers Detected"))
                                                           : QString();
        // Before registration the count is 0, so the single filler row, row 1, reads "?" in its
        // visible columns.
        if (!FRegistered || !FRectifiers || index.row() > FCount)
            return QStringLiteral("?");
        // Row 0 is the header, so with three rectifiers rows 1 to 3 ask for indexes 0 to 2. A null
        // result, or a column marked unknown, shows "?" in that cell alone.
        TRectifier* rectifier = FRectifiers->GetRectifier(index.row() - 1);
        return rectifier && !column.Unknown ? RyndoRectifierCellText(*rectifier, kind) : QStringLiteral("?");
    }

    // A registered device without a collection counts as having none too, because Reset then sets
    // the count to 0.
    bool NoneDetected() const { return FRegistered && FCount <= 0; }

    // Takes the count once, so the row count stays fixed between resets as Qt's model contract
    // demands. The collection is only pointed to and is read again whenever a cell is painted.
    void Reset(bool registered, TRectifierCollection* rectifiers)
    {
        beginResetModel();
        FRegistered = registered;
        FRectifiers = rectifiers;
        FCount = registered && rectifiers ? rectifiers->GetPresentCount() : 0;
        // Three rectifiers give 4 rows; none gives 2, the second holding the message or the "?"
        // cells.
        FRows = FCount > 0 ? FCount + 1 : 2;
        endResetModel();
    }

private:
    const std::vector<TRyndoRectifierColumnDef>& FColumns;
    TRectifierCollection* FRectifiers = nullptr;
    bool FRegistered = false;
    int FCount = 0;
    int FRows = 2;
};

namespace {

// Draws the header row filled and wrapped, the data rows on one line, 2 pixels inside the cell.
class TRyndoRectifierDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Replaces the base painting entirely, so no selection or focus marks appear. The text is
    // inset on the left and right by the amount Relayout subtracts when it measures a header;
    // change both together or headers may wrap differently from the height reserved.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const bool header = index.row() == 0;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, palette.color(header ? QPalette::Button : QPalette::Base));
        painter->setPen(palette.color(header ? QPalette::ButtonText : QPalette::Text));
        painter->setClipRect(option.rect);
        const QRect inner = option.rect.adjusted(kTextInset, kTextInset, -kTextInset, 0);
        const QString text = index.data().toString();
        if (header)
            painter->drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        else
            painter->drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }
};

}  // namespace

TRyndoRectifierGrid::TRyndoRectifierGrid(TRPSForm& form, const std::vector<TRyndoRectifierColumnDef>& columns)
    : FForm(form), FColumns(columns)
{
    // Qt already scales by the device pixel ratio; this follows the screen's own dots per inch.
    FScale = form.logicalDpiX() / 96.0;
    RectifiersPanel = NewContentPanel(form, "RectifiersPanel");
    rectGrid = new QTableView(RectifiersPanel);
    rectGrid->setObjectName(QStringLiteral("rectGrid"));
    FModel = new TRyndoRectifierModel(rectGrid, FColumns);
    rectGrid->setModel(FModel);
    rectGrid->setItemDelegate(new TRyndoRectifierDelegate(rectGrid));
    rectGrid->horizontalHeader()->hide();
    rectGrid->verticalHeader()->hide();
    rectGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rectGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rectGrid->setSelectionMode(QAbstractItemView::NoSelection);
    rectGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rectGrid->setFocusPolicy(Qt::NoFocus);
    rectGrid->setWordWrap(false);
    rectGrid->move(0, kGridTop);
    // Scales the grid's own copy of the widths once: at 120 dots per inch the scale is 1.25, and
    // 55 becomes 68.75, rounded to 69. ShowColumn has to apply the same scale to widths it sets
    // later.
    for (TRyndoRectifierColumnDef& column : FColumns)
        column.Width = static_cast<int>(std::lround(column.Width * FScale));
    ButtonPanel = new QWidget(RectifiersPanel);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    GoToSystemSummary = NewGoToParentButton(form, ButtonPanel, "System Schematic", "GoToSystemSummary",
                                            "TRyndoRectifiersForm.GoToSystemSummaryClick");
    // Has to come last, since the layout uses the view, the model and both button widgets. It
    // leaves the page in its unregistered state until the first real update.
    Update(false, nullptr);
}

TRyndoRectifierGrid::~TRyndoRectifierGrid() = default;

// Gives -1 for a kind the page's list lacks; callers treat that as nothing to do or not shown.
int TRyndoRectifierGrid::ColumnOf(TRyndoRectifierColumn kind) const
{
    for (std::size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Kind == kind)
            return static_cast<int>(i);
    return -1;
}

bool TRyndoRectifierGrid::IsColumnShown(TRyndoRectifierColumn kind) const
{
    const int column = ColumnOf(kind);
    return column >= 0 && FColumns[static_cast<std::size_t>(column)].Width > 0;
}

// Changes only the stored width; the view follows at the next Relayout. Kinds the page lacks are
// ignored.
void TRyndoRectifierGrid::ShowColumn(TRyndoRectifierColumn kind, bool shown)
{
    const int column = ColumnOf(kind);
    if (column < 0)
        return;
    int& width = FColumns[static_cast<std::size_t>(column)].Width;
    // Without this return, hiding a hidden column would flip its negative width to positive and
    // show it.
    if (shown == (width > 0))
        return;
    // Hiding negates the width, showing sets the scaled default, so a column that was hidden and
    // shown again comes back at the default width whatever it had before.
    width = shown ? static_cast<int>(std::lround(kDefaultColumnWidth * FScale)) : -width;
}

// Keeps the column in place and turns its rectifier cells to "?"; the header is unaffected.
void TRyndoRectifierGrid::SetColumnUnknown(TRyndoRectifierColumn kind, bool unknown)
{
    const int column = ColumnOf(kind);
    if (column >= 0)
        FColumns[static_cast<std::size_t>(column)].Unknown = unknown;
}

// The model is reset first because the span and the layout both depend on its new state. Old spans
// are cleared each time, or the message's span would cover the first rectifier's second cell.
void TRyndoRectifierGrid::Update(bool registered, TRectifierCollection* rectifiers)
{
    FModel->Reset(registered, rectifiers);
    rectGrid->clearSpans();
    // The message sits in the first cell of row 1 and is stretched over two columns to have room.
    if (FModel->NoneDetected())
        rectGrid->setSpan(1, 0, 1, 2);
    Relayout();
    rectGrid->viewport()->update();
}

// Works out sizes from the stored widths and the row count, then places the button and panel
// around the result. The view has its scroll bars off, so it must be large enough for its full
// contents; scrolling is left to the form.
void TRyndoRectifierGrid::Relayout()
{
    const int rowHeight = static_cast<int>(std::lround(kDefaultRowHeight * FScale));
    // A header that wraps makes its row taller than the others.
    int headerHeight = rowHeight;
    int gridWidth = 0;
    const QFontMetrics metrics(rectGrid->font());
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        const int width = FColumns[i].Width;
        rectGrid->setColumnHidden(static_cast<int>(i), width <= 0);
        if (width <= 0)
            continue;
        // A grid line to the right of every column.
        rectGrid->setColumnWidth(static_cast<int>(i), width + 1);
        gridWidth += width + 1;
        const QString header = RyndoRectifierHeader(FColumns[i].Kind);
        // Measures the header wrapped to the cell's inner width; the 10000 is just a height the
        // text will not reach.
        const int textHeight =
            metrics.boundingRect(QRect(0, 0, width - 2 * kTextInset, 10000), Qt::TextWordWrap, header).height();
        // With a row height of 20, a text 18 high still fits (18 + 2), while one 30 high raises
        // the header to 35. The tallest header decides.
        if (textHeight + kTextInset > rowHeight)
            headerHeight = std::max(headerHeight, textHeight + kHeaderSpare);
    }
    const int rows = FModel->rowCount();
    rectGrid->setRowHeight(0, headerHeight + 1);
    for (int row = 1; row < rows; ++row)
        rectGrid->setRowHeight(row, rowHeight + 1);
    const int frame = 2 * rectGrid->frameWidth();
    // Adds one grid line per row: with 4 rows the height is the header, 3 data rows, 4 line pixels
    // and the frame. Column lines are already in gridWidth.
    rectGrid->setFixedSize(gridWidth + frame, headerHeight + (rows - 1) * rowHeight + rows + frame);
    const int buttonHeight = GoToSystemSummary->sizeHint().height();
    GoToSystemSummary->setGeometry(0, 0, GoToSystemSummary->sizeHint().width(), buttonHeight);
    // QRect's bottom() is the last pixel inside, hence the + 1: a grid at 4 with height 100 ends
    // at 103, and the button starts at 104 + 17 = 121.
    ButtonPanel->setGeometry(0, rectGrid->geometry().bottom() + 1 + kButtonGap, rectGrid->width(), buttonHeight);
    RectifiersPanel->setFixedSize(rectGrid->geometry().right() + 1 + kPanelSpare,
                                  ButtonPanel->geometry().bottom() + 1 + kPanelSpare);
    FForm.ScrollPanel->adjustSize();
    FForm.UpdateScrollBars();
}

template <class TBase>
void TRyndoRectifiersFormOf<TBase>::SetScrollPanel()
{
    this->ScrollPanel->adjustSize();
}

template <class TBase>
void TRyndoRectifiersFormOf<TBase>::SetHelpContexts()
{
    SetHelpContext(Grid.RectifiersPanel, FHelpContext);
}

template <class TBase>
void TRyndoRectifiersFormOf<TBase>::UpdateDisplay()
{
    Grid.Update(this->Device().Registered, this->Device().Rectifiers);
}

// Widths are for 96 dots per inch and the list order is the display order. This is the one page
// with a Number column.
TGelvoRectifiersForm::TGelvoRectifiersForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoRectifiersFormOf(owner, node, parentControl,
                             {{Number, 40}, {State, 80}, {SerialNumber, 80}, {ACVoltage, 55}, {Voltage, 55},
                              {Current, 55}, {HeatsinkTemp, 55}, {PowerLimit, 55}, {Status, 450}},
                             kGelvoHelp)
{
}

THestaRectifiersForm::THestaRectifiersForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoRectifiersFormOf(owner, node, parentControl,
                             {{State, 80}, {SerialNumber, 80}, {ACVoltage, 55}, {Voltage, 55}, {Current, 55},
                              {HeatsinkTemp, 55}, {CurrentLimit, 55}, {PowerLimit, 55}, {Status, 450}},
                             kGelvoHelp)
{
}

// The phase and power columns start hidden and are listed where they should appear, since
// ShowColumn can reveal a listed column but not add one.
TKembaRectifiersForm::TKembaRectifiersForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoRectifiersFormOf(owner, node, parentControl,
                             {{State, 80}, {SerialNumber, 80}, {ACVoltage, 55}, {Phase1, kHidden},
                              {Phase2, kHidden}, {Phase3, kHidden}, {Voltage, 55}, {Current, 55},
                              {Power, kHidden}, {HeatsinkTemp, 55}, {CurrentLimit, 55}, {PowerLimit, 55},
                              {Status, 450}},
                             kKembaHelp)
{
}

// Settles the columns first and calls the base update last, because that call lays the grid out.
void TKembaRectifiersForm::UpdateDisplay()
{
    TKemba& kemba = Device();
    // From the interfaces with three-phase objects the power shows, and the phases replace the AC
    // column while the system is three-phase. While the flag is unknown the columns stay as they
    // were and only their cells read "?".
    std::optional<bool> threePhase = false;
    if (kemba.Registered && kemba.HasThreePhaseObjects()) {
        Grid.ShowColumn(Power, true);
        threePhase = kemba.Rectifiers ? kemba.Rectifiers->IsThreePhaseSystem() : std::nullopt;
        // Tests whether the flag is known, not whether it is true; the value itself is
        // *threePhase.
        if (threePhase) {
            Grid.ShowColumn(ACVoltage, !*threePhase);
            for (TRyndoRectifierColumn phase : {Phase1, Phase2, Phase3})
                Grid.ShowColumn(phase, *threePhase);
        }
    }
    // Unknown is set only when the optional is empty. The initial false, kept for devices without
    // three-phase objects, counts as known, so their AC voltage is shown.
    for (TRyndoRectifierColumn voltage : {ACVoltage, Phase1, Phase2, Phase3})
        Grid.SetColumnUnknown(voltage, !threePhase);
    TRyndoRectifiersFormOf::UpdateDisplay();
}

TJarolRectifiersForm::TJarolRectifiersForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoRectifiersFormOf(owner, node, parentControl,
                             {{State, 80}, {SerialNumber, 80}, {ACVoltage, 55}, {Voltage, 55}, {Current, 55},
                              {Power, 55}, {HeatsinkTemp, 55}, {CurrentLimit, 55}, {PowerLimit, 55}, {Status, 450}},
                             kGelvoHelp)
{
}

// The template's members are defined in this source file, so each base form needs its
// instantiation here for other sources to link against.
template class TRyndoRectifiersFormOf<TGelvoForm>;
template class TRyndoRectifiersFormOf<THestaForm>;
template class TRyndoRectifiersFormOf<TKembaForm>;
template class TRyndoRectifiersFormOf<TJarolForm>;

}  // namespace ovd
