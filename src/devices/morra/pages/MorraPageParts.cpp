/*
 * Builds the widgets that the string and system pages have in common and refreshes them later. A
 * New function creates a widget once with its fixed texts, and the matching Show or Fill function
 * is then called with that widget for each update. Nothing is kept here between calls: the page
 * holds the widgets, the list of temperature labels and the TBlocInfo that remembers a button's
 * picture. The grids carry their headings in row 0, so their data rows are numbered from 1.
 */
#include "devices/morra/pages/MorraPageParts.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmNotifier.h"
#include "app/pages/CaptionedRows.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/morra/MorraClock.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/pages/MorraImages.h"
#include "devices/morra/pages/MorraMarkTable.h"
#include "mib/MibObject.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kPartValueWidth = 80;
constexpr QSize kPartBlocButtonSize{16, 20};
constexpr int kDescriptionWidth = 320;
constexpr int kDateWidth = 160;
// Serves both as the mark NewMorraValuePanel looks for in a row's units and as the text
// ShowTemperatureUnits converts, so the rows must spell it exactly like this.
const QString kTemperatureUnits = QStringLiteral("dC");

// Row 0 holds the captions of the columns.
void SetHeader(QTableWidget& grid, const QStringList& captions)
{
    grid.setColumnCount(static_cast<int>(captions.size()));
    // Rows are only added here, so a grid that already holds data keeps its rows when the headings
    // are written again.
    if (grid.rowCount() < 1)
        grid.setRowCount(1);
    for (int c = 0; c < captions.size(); ++c)
        SetMorraCell(grid, 0, c, TranslateText(captions[c]));
}

}  // namespace

QWidget* NewMorraValuePanel(QWidget* parent, TUnknownValueTexts& values, const std::vector<TMorraValueRow>& rows,
                            std::vector<QLabel*>& temperatureUnits)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("ValuesPanel"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    TCaptionedRows captioned(panel, grid, Qt::AlignRight | Qt::AlignVCenter);
    for (const TMorraValueRow& row : rows) {
        // Value is a reference to the page's own pointer, so this assignment fills in the page's
        // member although row is const.
        row.Value = values.AddRow(captioned, row.Caption, row.Name, kPartValueWidth);
        row.Value->setText(QStringLiteral("Unknown"));
        if (!row.Units)
            continue;
        auto* units = new QLabel(QString::fromLatin1(row.Units), panel);
        units->setObjectName(QString::fromLatin1(row.Name) + QStringLiteral("Units"));
        grid->addWidget(units, grid->rowCount() - 1, 2);
        // The comparison has to happen now, while the label still reads dC. Once
        // ShowTemperatureUnits has run the text may differ, so the page keeps the list instead.
        if (units->text() == kTemperatureUnits)
            temperatureUnits.push_back(units);
    }
    grid->setColumnStretch(3, 1);
    return panel;
}

void ShowTemperatureUnits(const std::vector<QLabel*>& labels)
{
    // Converting from the constant, not from the label's present text, lets the call be repeated
    // after the user changes the unit.
    for (QLabel* label : labels)
        label->setText(WithTemperatureUnit(kTemperatureUnits));
}

TBlocInfo NewMorraBlocButton(QWidget* parent, const QString& name, int bloc)
{
    const QPixmap picture = MorraImage(kMorraBlocImage);
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(picture.size());
    button->setIcon(QIcon(picture));
    button->resize(kPartBlocButtonSize);
    button->setToolTip(TranslateFormat(QStringLiteral("Bloc %d"), {bloc + 1}));
    // The index matches the icon set above, so a first ShowBlocAlarmState without an alarm finds
    // nothing to change.
    return {button, kMorraBlocImage};
}

void ShowBlocAlarmState(TBlocInfo& info, int state)
{
    const int image = MorraAlarmImageIndex(state);
    // A negative index means that the state has no alarm picture; the button then goes back to the
    // plain bloc picture.
    const int index = image < 0 ? kMorraBlocImage : image;
    if (index == info.ImageIndex)
        return;
    info.Button->setIcon(QIcon(MorraImage(index)));
    info.ImageIndex = index;
}

QTableWidget* NewMorraAlarmGrid(QWidget* parent, const char* name)
{
    QTableWidget* grid = NewMorraTable(parent, name, kMorraUrgentMark, kMorraNonUrgentMark, 0);
    SetHeader(*grid, {QStringLiteral("Time"), QStringLiteral("Date"), QStringLiteral("Description")});
    return grid;
}

void FillMorraAlarmGrid(QTableWidget& grid, const QList<TAlarm*>& alarms)
{
    // Null entries and inactive alarms are dropped first, because the row count depends on how
    // many remain.
    QList<const TAlarm*> active;
    for (const TAlarm* alarm : alarms)
        if (alarm && alarm->IsActive())
            active << alarm;
    SetHeader(grid, {QStringLiteral("Time"), QStringLiteral("Date"), QStringLiteral("Description")});
    // The heading row plus at least one more: no alarms give 2 rows, three alarms give 4.
    grid.setRowCount(1 + std::max<int>(1, static_cast<int>(active.size())));
    if (active.isEmpty()) {
        // This row may still show an alarm that has since ended, so its cells are blanked.
        for (int c = 0; c < 3; ++c)
            SetMorraCell(grid, 1, c, QString());
    }
    const TFormatSettings& settings = GetFormatSettings();
    for (int i = 0; i < active.size(); ++i) {
        const QDateTime at = DateTimeToQDateTime(active[i]->ActivationTime());
        const QString mark = MorraAlarmCellMark(active[i]->IsUrgent() ? 2 : 1);
        SetMorraCell(grid, i + 1, 0, mark + kMorraTextCellMark + at.toString(settings.LongTimeFormat));
        SetMorraCell(grid, i + 1, 1, at.toString(settings.ShortDateFormat));
        SetMorraCell(grid, i + 1, 2, active[i]->GetDescription());
    }
    FitMorraColumns(grid, QStringLiteral("  "), true);
    // Applied after the column fit, so 320 is a floor and a longer description keeps its fitted
    // width.
    grid.setColumnWidth(2, std::max(grid.columnWidth(2), kDescriptionWidth));
    FitMorraTable(grid, grid.rowCount());
}

QTableWidget* NewMorraLifetimeGrid(QWidget* parent, const char* name)
{
    QTableWidget* grid = NewMorraTable(parent, name, kMorraUrgentMark, kMorraNonUrgentMark);
    grid->setRowCount(4);
    SetHeader(*grid, {QString(), QStringLiteral("Date Measured")});
    // FillMorraLifetimeGrid writes its dates by position, so this order must stay the same as that
    // of its times array.
    const char* const rows[] = {"Precise Capacity", "Estimated Capacity", "State Of Health"};
    for (int r = 0; r < 3; ++r)
        SetMorraCell(*grid, r + 1, 0, TranslateText(QString::fromLatin1(rows[r])));
    FitMorraColumns(*grid, QStringLiteral("  "));
    grid->setColumnWidth(1, std::max(grid->columnWidth(1), kDateWidth));
    FitMorraTable(*grid, 4);
    return grid;
}

void FillMorraLifetimeGrid(QTableWidget& grid, const TMorraString& string, const TMorraClock* clock)
{
    const TMibObject* const times[] = {string.PreciseCapacityTime, string.EstimatedCapacityTime,
                                       string.StateOfHealthTime};
    for (int r = 0; r < 3; ++r) {
        const TMibObject* time = times[r];
        // A date needs the object, a value in it and the clock that converts it; if one is missing
        // the cell reads "?".
        const bool known = time && time->GetValueIsSet() && clock;
        SetMorraCell(grid, r + 1, 1, known ? DateTimeToStr(clock->GetTimeStamp(*time)) : QStringLiteral("?"));
    }
    // The dates are as long as the clock format makes them, in the font the page has by now.
    FitMorraColumns(grid, QStringLiteral("  "), true);
    grid.setColumnWidth(1, std::max(grid.columnWidth(1), kDateWidth));
    FitMorraTable(grid, 4);
}

QWidget* NewMorraTab(QTabWidget* tabs, const char* name, const char* caption)
{
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(name));
    // addTab becomes the owner of the page and appends it, so the order of calls fixes each tab's
    // index.
    tabs->addTab(tab, QString::fromLatin1(caption));
    return tab;
}

QVBoxLayout* PlaceTopLeft(QWidget* tab, QWidget* content)
{
    // This installs the layout on tab, which must not have one yet. The stretch below content
    // takes up the spare height.
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    return layout;
}

}  // namespace ovd
