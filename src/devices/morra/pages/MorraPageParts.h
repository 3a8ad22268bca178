#pragma once
// Pieces the Morra pages share: the summary values with their units, the bloc buttons showing a
// bloc's alarm picture, and the grids of active alarms and of a string's lifetime dates.

#include <QList>
#include <QString>
#include <vector>

class QGridLayout;
class QLabel;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace ovd {

class TAlarm;
class TMorraClock;
class TMorraString;
class TUnknownValueTexts;

struct TMorraValueRow {
    QLabel*& Value;
    const char* Caption;
    const char* Name;
    // Null: none; "dC" reads in the user's temperature unit.
    const char* Units;
};

// A panel of caption, value and units rows; the values start as "Unknown" and join values. The
// labels of temperature units are added to temperatureUnits.
QWidget* NewMorraValuePanel(QWidget* parent, TUnknownValueTexts& values, const std::vector<TMorraValueRow>& rows,
                            std::vector<QLabel*>& temperatureUnits);
// Each label reads the user's temperature unit.
void ShowTemperatureUnits(const std::vector<QLabel*>& labels);

// A bloc button and the picture it shows.
struct TBlocInfo {
    QToolButton* Button = nullptr;
    int ImageIndex = 0;
};

// A flat button showing the bloc picture, hinted "Bloc %d" with bloc + 1 (bloc 0-based).
TBlocInfo NewMorraBlocButton(QWidget* parent, const QString& name, int bloc);
// The picture of a worst alarm state (2 urgent, 1 non-urgent, else none), replaced only when it
// changes.
void ShowBlocAlarmState(TBlocInfo& info, int state);

// The active alarms among alarms, one row each (the mark and time, the date, the description);
// one empty row without any. The grid's height follows its rows.
QTableWidget* NewMorraAlarmGrid(QWidget* parent, const char* name);
void FillMorraAlarmGrid(QTableWidget& grid, const QList<TAlarm*>& alarms);

// The dates the unit last measured a string's precise and estimated capacity and state of health.
QTableWidget* NewMorraLifetimeGrid(QWidget* parent, const char* name);
void FillMorraLifetimeGrid(QTableWidget& grid, const TMorraString& string, const TMorraClock* clock);

// A new tab of tabs, named and captioned.
QWidget* NewMorraTab(QTabWidget* tabs, const char* name, const char* caption);
// Lays content out in the top left corner of tab; returns the tab's layout.
QVBoxLayout* PlaceTopLeft(QWidget* tab, QWidget* content);

}  // namespace ovd
