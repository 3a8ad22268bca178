/*
 * Holds the fixed tables behind the views' columns and lists of names, and answers questions about
 * them. LayoutColumnId gives the column id at a position of a query kind, and FindColumnInfo that
 * id's caption, width and sort and filter kinds. ColumnPrecision gives the decimals per monitor
 * type, which PrecisionFormat and PrecisionPower turn into a format and a factor. The lookup
 * functions turn stored numbers into names and into ranks for sorting by name. Those ranks exist
 * only after BuildLookupOrders has run; the other tables need no set-up call.
 */
#include "views/ColumnCatalogue.h"

#include "core/DisplayTexts.h"
#include "core/Translations.h"

#include <QCollator>
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace ovd {
namespace {

using enum TMonitorType;

// One column as the table spells it. The order of the rows is free, because Catalogue files each
// one under its Id.
struct TColumnRow {
    // Used unchecked as an index into the catalogue, so it must lie between 1 and kLastColumnId.
    // It must also be unique, since a later row would overwrite an earlier one.
    int Id;
    TColumnInfo Info;
};

// The Bloc n (V) columns 61 to 85 are added by Catalogue().
const TColumnRow kColumns[] = {
    {1, {.Caption = "Date", .SortKind = skFloat, .FilterKind = fkDate}},
    {2, {.Caption = "Time", .SortKind = skFloat, .FilterKind = fkTime}},
    {3, {.Caption = "Date and Time", .SortKind = skFloat, .FilterKind = fkNumber}},
    {4, {.Caption = "User ID", .SortKind = skText, .FilterKind = fkText}},
    {5, {.Caption = "Rps", .Width = 100, .SortKind = skText, .FilterKind = fkRps}},
    {6, {.Caption = "Event Type", .SortKind = skInteger, .FilterKind = fkEventType}},
    {7, {.Caption = "State", .SortKind = skInteger, .FilterKind = fkState}},
    {8, {.Caption = "Initiated From", .SortKind = skInteger, .FilterKind = fkInitiatedFrom}},
    {9, {.Caption = "Alarm Number", .SortKind = skInteger, .FilterKind = fkInteger}},
    {10, {.Caption = "Priority", .SortKind = skInteger, .FilterKind = fkPriority}},
    {11, {.Caption = "Position", .SortKind = skText, .FilterKind = fkText}},
    {12, {.Caption = "Item", .SortKind = skText, .FilterKind = fkText}},
    {13, {.Caption = "Old Value", .SortKind = skText, .FilterKind = fkText}},
    {14, {.Caption = "New Value", .SortKind = skText, .FilterKind = fkText}},
    {15, {.Caption = "Description", .SortKind = skText, .FilterKind = fkText}},
    {16, {.Caption = "Details", .SortKind = skText, .FilterKind = fkText}},
    {17, {.Caption = "AC Voltage", .SortKind = skFloat, .FilterKind = fkNumber}},
    {18, {.Caption = "Bus Voltage", .SortKind = skFloat, .FilterKind = fkNumber}},
    {19, {.Caption = "Load Current", .SortKind = skFloat, .FilterKind = fkNumber}},
    {20, {.Caption = "Battery Current", .SortKind = skFloat, .FilterKind = fkNumber}},
    {21, {.Caption = "Battery Temperature", .SortKind = skFloat, .FilterKind = fkTemperature}},
    {22, {.Caption = "Capacity Remaining", .SortKind = skFloat, .FilterKind = fkNumber}},
    {23, {.Caption = "Ah Discharged", .SortKind = skFloat, .FilterKind = fkNumber}},
    {24, {.Caption = "Auxilary Temperature", .SortKind = skFloat, .FilterKind = fkTemperature}},
    {25, {.Caption = "DC Meter", .SortKind = skInteger, .FilterKind = fkInteger}},
    {26, {.Caption = "Location", .SortKind = skText, .FilterKind = fkText}},
    {27, {.Caption = "Type", .SortKind = skInteger, .FilterKind = fkAlarmKind}},
    {28, {.Caption = "Type", .SortKind = skInteger, .FilterKind = fkModelType}},
    {29, {.Caption = "Name", .SortKind = skText, .FilterKind = fkText}},
    {30, {.Caption = "Comms Status", .Width = 180, .SortKind = skText, .FilterKind = fkText}},
    {31, {.Caption = "Acknowledged Alarms", .SortKind = skInteger, .FilterKind = fkInteger}},
    {32, {.Caption = "Unacknowledged Alarms", .SortKind = skInteger, .FilterKind = fkInteger}},
    {33, {.Caption = "Comms Enabled", .SortKind = skInteger, .FilterKind = fkBoolean}},
    {34, {.Caption = "Protocol", .SortKind = skInteger, .FilterKind = fkProtocol}},
    {35, {.Caption = "Connect Using", .SortKind = skText, .FilterKind = fkText}},
    {36, {.Caption = "Address", .SortKind = skText, .FilterKind = fkText}},
    {37, {.Caption = "Acknowledged", .SortKind = skInteger, .FilterKind = fkBoolean}},
    {38, {.Caption = "RpsID", .Width = 0, .SortKind = skInteger, .FilterKind = fkText}},
    {39, {.Caption = "Data Source", .SortKind = skInteger, .FilterKind = fkDataSource}},
    {40, {.Caption = "Polled Value", .SortKind = skText, .FilterKind = fkText}},
    {41, {.Caption = "Download State", .SortKind = skText, .FilterKind = fkText}},
    {42, {.Caption = "Notes", .Width = 130, .SortKind = skText, .FilterKind = fkText}},
    {43, {.Caption = "Information", .Width = 130, .SortKind = skText, .FilterKind = fkText}},
    {44, {.Caption = "Active", .SortKind = skInteger, .FilterKind = fkBoolean}},
    {45, {.Caption = "Age of Alarm Data", .SortKind = skText, .FilterKind = fkText}},
    {46, {.Caption = "Age of Data", .SortKind = skText, .FilterKind = fkText}},
    {47, {.Caption = "Varel Digital", .SortKind = skInteger, .FilterKind = fkInteger}},
    {48, {.Caption = "Varel Analogue", .SortKind = skFloat, .FilterKind = fkInteger}},
    {49, {.Caption = "Channel Name", .SortKind = skText, .FilterKind = fkText}},
    {50, {.Caption = "Channel State", .SortKind = skText, .FilterKind = fkText}},
    {51, {.Caption = "Channel Number", .SortKind = skInteger, .FilterKind = fkInteger}},
    {52, {.Caption = "Channel Type", .SortKind = skText, .FilterKind = fkText}},
    {53, {.Caption = "Source Rps", .SortKind = skText, .FilterKind = fkText}},
    {54, {.Caption = "Realtime Item", .SortKind = skText, .FilterKind = fkText}},
    {55, {.Caption = "String", .SortKind = skInteger, .FilterKind = fkInteger}},
    {56, {.Caption = "Record Number", .SortKind = skInteger, .FilterKind = fkInteger}},
    {57, {.Caption = "Current (A)", .SortKind = skFloat, .FilterKind = fkNumber}},
    {58, {.Caption = "Amp Hours Discharged (Ah)", .SortKind = skInteger, .FilterKind = fkInteger}},
    {59, {.Caption = "String Temperature (dC)", .SortKind = skFloat, .FilterKind = fkNumber}},
    {60, {.Caption = "Ambient Temperature (dC)", .SortKind = skFloat, .FilterKind = fkNumber}},
    {86, {.Caption = "Estimated Capacity (Ah)", .SortKind = skInteger, .FilterKind = fkInteger}},
    {87, {.Caption = "Precise Capacity (Ah)", .SortKind = skInteger, .FilterKind = fkInteger}},
    {88, {.Caption = "State of Health", .SortKind = skInteger, .FilterKind = fkInteger}},
    {89, {.Caption = "Estimated Capacity Date Estimated", .SortKind = skFloat, .FilterKind = fkNumber}},
    {90, {.Caption = "Precise Capacity Date Estimated", .SortKind = skFloat, .FilterKind = fkNumber}},
    {91, {.Caption = "SOH Date Estimated", .SortKind = skFloat, .FilterKind = fkNumber}},
    {92, {.Caption = "Bloc", .SortKind = skInteger, .FilterKind = fkInteger}},
    {93, {.Caption = "Average Bloc Voltage (V)", .SortKind = skFloat, .FilterKind = fkNumber}},
    {94, {.Caption = "Discharge Number", .SortKind = skInteger, .FilterKind = fkInteger}},
};
// Bloc n has the id 61 + n - 1, so Bloc 1 is 61 and Bloc 25 is 85, filling the gap kColumns leaves
// between 60 and 86.
constexpr int kFirstBlocColumn = 61;
constexpr int kBlocColumns = 25;

// Returns the columns indexed by id. The array is built on the first call, once even when threads
// race for it, and lives to the end of the program, so pointers into it stay good.
const std::array<TColumnInfo, kLastColumnId + 1>& Catalogue()
{
    static const auto catalogue = [] {
        std::array<TColumnInfo, kLastColumnId + 1> all{};
        for (const TColumnRow& row : kColumns)
            all[static_cast<std::size_t>(row.Id)] = row.Info;
        for (int n = 1; n <= kBlocColumns; ++n)
            all[static_cast<std::size_t>(kFirstBlocColumn + n - 1)] = {
                .Caption = QStringLiteral("Bloc %1 (V)").arg(n), .SortKind = skFloat, .FilterKind = fkNumber};
        return all;
    }();
    return catalogue;
}

// The 25 bloc voltages of a Morra string, as one run of a layout.
std::vector<int> BlocRun()
{
    // Gives the ids 61 to 85 in ascending order, from the same constants Catalogue uses, so both
    // follow a change to them.
    std::vector<int> ids;
    for (int id = kFirstBlocColumn; id < kFirstBlocColumn + kBlocColumns; ++id)
        ids.push_back(id);
    return ids;
}

std::vector<int> Join(std::vector<int> head, const std::vector<int>& middle, const std::vector<int>& tail)
{
    head.insert(head.end(), middle.begin(), middle.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The outer index is the query kind, the inner index the column's position in the view, and the
// number found there its catalogue id. Kinds are matched by place alone, so a line put in or taken
// out would shift the layouts of all kinds after it; the unused kind 13 therefore has to keep its
// line.
const std::array<std::vector<int>, kQueryKindCount>& Layouts()
{
    static const std::array<std::vector<int>, kQueryKindCount> layouts = {{
        /* 0 all events */ {1, 2, 6, 4, 5, 16, 39, 42, 56},
        /* 1 system events */ {1, 2, 6, 4, 5, 39, 42, 56},
        /* 2 all alarms */ {1, 2, 6, 4, 5, 10, 7, 9, 16, 39, 42, 56},
        /* 3 system alarms */ {1, 2, 4, 5, 10, 7, 9, 15, 39, 42, 56},
        /* 4 rectifier alarms */ {1, 2, 4, 5, 10, 7, 9, 11, 15, 39, 42, 56},
        /* 5 control functions */ {1, 2, 4, 5, 7, 8, 15, 39, 42, 56},
        /* 6 config changes */ {1, 2, 4, 5, 8, 12, 13, 14, 39, 42, 56},
        /* 7 pending changes */ {1, 2, 4, 26, 29, 12, 13, 14, 40, 41, 43},
        /* 8 data log, auxiliary temperature */ {1, 2, 17, 18, 19, 20, 21, 23, 24, 39, 42, 56},
        /* 9 data log */ {1, 2, 17, 18, 19, 20, 21, 23, 39, 42, 56},
        /* 10 Fyrna data log */ {1, 2, 17, 18, 19, 20, 21, 22, 39, 42, 56},
        /* 11 alarm list */ {1, 2, 26, 5, 27, 15, 10, 44, 37, 42},
        /* 12 RPS list */ {26, 29, 28, 30, 45, 46, 32, 31, 33, 34, 35, 36, 38, 42},
        /* 13 unused */ {1, 2},
        /* 14 logged channel changes */ {1, 2, 49, 50, 5, 52, 51, 53, 42},
        /* 15 realtime changes */ {1, 2, 4, 5, 54, 13, 14, 39, 42, 56},
        /* 16 Morra string analogues */ Join({1, 2, 55, 57, 58, 59, 60}, BlocRun(), {39, 56, 94}),
        /* 17 Morra battery analogues */ {1, 2, 55, 57, 58, 59, 60, 93, 39, 56, 94},
        /* 18 Morra battery lifetime */ {1, 2, 86, 87, 88},
        /* 19 Morra string lifetime */ {1, 2, 55, 86, 89, 87, 90, 88, 91},
        /* 20 Morra bloc lifetime */ {1, 2, 55, 92, 86, 89, 87, 90, 88, 91},
        /* 21 Morra string and bloc alarms */ {1, 2, 55, 92, 4, 5, 10, 7, 9, 15, 39, 42, 56},
    }};
    return layouts;
}

// The decimals one column shows for a set of monitor types. A column may have several rows, as Bus
// Voltage has, with 2 decimals for one set and 1 for Lisko.
struct TPrecisionRow {
    int Column;
    int Decimals;
    std::vector<TMonitorType> Models;
};

// Searched from the top, and the first match counts, so a monitor type belongs in just one row per
// column. What isn't listed has no decimals.
const TPrecisionRow kPrecisions[] = {
    {18, 2, {Fyrna, Abrin, Belko, Gelvo, Caspe, Dumar, Eskel, Hesta, Kemba, Jarol, Eskel_00c, Hesta_00c, Eskel_100c}},
    {18, 1, {Lisko}},
    {19, 1, {Abrin, Lisko, Belko, Gelvo, Caspe, Dumar, Eskel_00c, Hesta_00c, Eskel_100c}},
    {20, 1, {Abrin, Lisko, Belko, Gelvo, Caspe, Dumar, Eskel_00c, Hesta_00c, Eskel_100c}},
    {21, 1, {Lisko}},
    {22, 1, {Abrin, Belko, Caspe}},
    {23, 1, {Abrin, Belko, Caspe}},
    {24, 1, {Lisko}},
};

// The names of one coded field. A value is the place of its name in Names, so names may be added
// at the end but not reordered.
struct TLookup {
    TLookupTable Table;
    std::vector<const char*> Names;
    // True where BuildLookupOrders makes ranks by name. Elsewhere LookupRank hands back the value
    // itself, so sorting follows the order of Names.
    bool Ranked;
    // For tables of enumeration names: what the user reads where the dictionary has no word.
    std::vector<const char*> Texts = {};
};

// The entries must stand in the order of TLookupTable's enumerators, because Lookup uses the
// enumerator as the index. Equal names are allowed: among the event types 11, 12 and 18 are all
// Monitor Reset.
const TLookup kLookups[] = {
    {TLookupTable::States,
     {"Unknown", "Active", "Inactive", "Acknowledged", "Enabled", "Disabled", "Pending", "Locked", "Starting",
      "Stopping", "Passed", "Failed", "Suspended", "Startup", "Shutdown"},
     true},
    {TLookupTable::EventTypes,
     {"Unknown", "Ovidane Startup", "Ovidane Shutdown", "User Logon", "User Logoff", "System Alarm",
      "Rectifier Alarm", "Alarm Isolated", "Alarm Reconnected", "Control Function", "Configuration Change",
      "Monitor Reset", "Monitor Reset", "Communications Enabled", "Communications Disabled",
      "Communications Suspended", "Communications Resumed", "Database connection reset by user", "Monitor Reset",
      "Logged Channel Change", "Realtime Change", "Real Time Clock Set", "Morra System Restart",
      "Config Database Initialised", "String/Bloc Alarm", "String Alarm", "Bloc Alarm", "Full Discharge Complete",
      "Partial Discharge Complete", "Discharge Table Init", "Summary Alarm", "Rejected Command", "Database Updated",
      "Logs Cleared", "OS Sleep", "OS Wake-up"},
     true},
    {TLookupTable::InitiatedFrom, {"Unknown", "Local User", "Local System", "Remote User", "Ovidane"}, true},
    {TLookupTable::Priorities, {"Unknown", "Critical", "Major", "Urgent", "Minor", "Non-Urgent"}, true},
    {TLookupTable::DataSources, {"Unknown", "Local", "Remote"}, true},
    {TLookupTable::Booleans, {"False", "True"}, true},
    {TLookupTable::FilterOperators,
     {"is equal to", "is not equal to", "is greater than", "is less than", "is greater than or equal to",
      "is less than or equal to", "is one of", "is not one of", "contains", "does not contain"},
     false},
    {TLookupTable::AlarmKinds, {"System", "Rectifier", "String", "Bloc", "Battery"}, true},
    {TLookupTable::ModelTypes,
     {"Fyrna", "Abrin", "Lisko", "Belko", "Gelvo", "Morra", "Pontal", "Caspe", "Nolva", "Varel", "Dumar", "Eskel",
      "Hesta", "Ivorn", "Eskelio", "Hestaio", "Zorvel", "Kemba", "Jarol", "Eskel-00C", "Hesta-00C", "Eskel-100C"},
     true},
    {TLookupTable::RegistrationStates, {"Not Registered", "Registering", "Registered", "Resetting"}, true},
    {TLookupTable::Protocols, {CommProtocolNames.begin(), CommProtocolNames.end()}, true,
     {CommProtocolTexts.begin(), CommProtocolTexts.end()}},
    {TLookupTable::ChannelTypes,
     {"Analog Summation", "Analog Input", "External Analog Input", "External Analog Output", "Analog State",
      "Digital State", "Digital Input", "External Digital Input", "Frequency Input", "Digital Output",
      "External Digital Output", "System Alarm"},
     false},
    {TLookupTable::ChannelStates, {"Added to Db", "Deleted from Db", "Enabled", "Disabled"}, false},
    // The data sources of Morra data queries.
    {TLookupTable::MorraLogTypes,
     {"ltOVD2Logged", "ltWeeklyFloat", "ltYearlyFloat", "ltFullDischarge", "ltPartialDischargeA",
      "ltPartialDischargeB"},
     false,
     {"OVD2 Logged", "Weekly Float", "Yearly Float", "Full Discharge", "Partial Discharge A", "Partial Discharge B"}},
};

const TLookup& Lookup(TLookupTable table)
{
    return kLookups[static_cast<int>(table)];
}

// The rank tables: written by BuildLookupOrders on the main thread, read by sorts there too; the
// lock covers a read on another thread all the same.
std::mutex& RankLock()
{
    static std::mutex lock;
    return lock;
}

// Empty until BuildLookupOrders has run, and then holds only the ranked tables. Each vector maps a
// value to its rank. Hold RankLock while using the map or a reference into it.
std::map<TLookupTable, std::vector<int>>& Ranks()
{
    static std::map<TLookupTable, std::vector<int>> ranks;
    return ranks;
}

}  // namespace

const TColumnInfo* FindColumnInfo(int columnId)
{
    // Id 0 has a slot in the array but stands for no column, which fits LayoutColumnId returning 0
    // past the end of a layout. The pointer leads into the static catalogue, so the caller must
    // not free it.
    if (columnId <= 0 || columnId > kLastColumnId)
        return nullptr;
    return &Catalogue()[static_cast<std::size_t>(columnId)];
}

// Query kind 18 has five columns, so position 4 gives 88 (State of Health) and position 5 gives 0.
// An unknown kind or a negative position gives 0 as well, so a caller can count positions upward
// until it meets 0.
int LayoutColumnId(int queryKind, int position)
{
    if (queryKind < 0 || queryKind >= kQueryKindCount || position < 0 || position > kLastColumnIndex)
        return 0;
    const std::vector<int>& layout = Layouts()[static_cast<std::size_t>(queryKind)];
    return position < static_cast<int>(layout.size()) ? layout[static_cast<std::size_t>(position)] : 0;
}

// For column 18 and Lisko the first row fits the column but not the type, so the search goes on to
// the second and gives 1. For Morra no row fits, and the result is 0.
int ColumnPrecision(int columnId, TMonitorType monitorType)
{
    for (const TPrecisionRow& row : kPrecisions)
        if (row.Column == columnId && std::find(row.Models.begin(), row.Models.end(), monitorType) != row.Models.end())
            return row.Decimals;
    return 0;
}

// Out-of-range counts are clamped rather than refused: -1 gives the format without decimals and 7
// the one with five. The reference is to a static string and stays valid.
const QString& PrecisionFormat(int decimals)
{
    static const std::array<QString, 6> formats = {
        QStringLiteral("#########0"),     QStringLiteral("#########0.0"),    QStringLiteral("#########0.00"),
        QStringLiteral("#########0.000"), QStringLiteral("#########0.0000"), QStringLiteral("#########0.00000")};
    return formats[static_cast<std::size_t>(std::clamp(decimals, 0, 5))];
}

// Ten to the number of decimals, clamped just as in PrecisionFormat, so both agree on any input: 2
// gives 100, and 7 gives 100000, the power for five decimals.
int PrecisionPower(int decimals)
{
    static constexpr std::array<int, 6> powers = {1, 10, 100, 1000, 10000, 100000};
    return powers[static_cast<std::size_t>(std::clamp(decimals, 0, 5))];
}

int LookupCount(TLookupTable table)
{
    return static_cast<int>(Lookup(table).Names.size());
}

QString LookupRawName(TLookupTable table, int value)
{
    // A value outside the table gives an empty string, which LookupName passes on untranslated.
    if (value < 0 || value >= LookupCount(table))
        return {};
    return QString::fromLatin1(Lookup(table).Names[static_cast<std::size_t>(value)]);
}

// There are two routes to the shown text. A table with Texts, such as MorraLogTypes, hands over
// both name and text, for value 1 ltWeeklyFloat and Weekly Float; the others have their name
// translated directly.
QString LookupName(TLookupTable table, int value)
{
    const QString name = LookupRawName(table, value);
    if (name.isEmpty())
        return name;
    const std::vector<const char*>& texts = Lookup(table).Texts;
    if (static_cast<std::size_t>(value) < texts.size())
        return TranslateEnumName(name, QString::fromLatin1(texts[static_cast<std::size_t>(value)]));
    return TranslateText(name);
}

int LookupRank(TLookupTable table, int value)
{
    // An unknown value sorts ahead of every known one, whose ranks begin at 0.
    if (value < 0 || value >= LookupCount(table))
        return -1;
    // Held until the rank has been read, since BuildLookupOrders frees the old vectors when it
    // replaces the map.
    std::lock_guard lock(RankLock());
    const auto found = Ranks().find(table);
    return found == Ranks().end() ? value : found->second[static_cast<std::size_t>(value)];
}

// Ranks the names as they are translated now, so it has to run again after a change of language,
// or sorts would follow the old texts. Each ranked table's names are sorted, and the inverse of
// that order is the rank per value.
void BuildLookupOrders()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Filled without the lock and put in place whole at the end, so a reader finds the old ranks
    // or the new, never a mixture.
    std::map<TLookupTable, std::vector<int>> built;
    for (const TLookup& lookup : kLookups) {
        if (!lookup.Ranked)
            continue;
        const int count = static_cast<int>(lookup.Names.size());
        std::vector<std::pair<QString, int>> order;
        for (int value = 0; value < count; ++value)
            order.emplace_back(LookupName(lookup.Table, value), value);
        // Among equal names the later value ranks first.
        std::stable_sort(order.begin(), order.end(), [&collator](const auto& a, const auto& b) {
            // Names that differ only in case compare equal too. The three Monitor Reset events
            // come out as 18, 12, 11, side by side but each with a rank of its own.
            const int c = collator.compare(a.first, b.first);
            return c != 0 ? c < 0 : a.second > b.second;
        });
        std::vector<int>& rank = built[lookup.Table];
        rank.resize(static_cast<std::size_t>(count));
        // Turns the order round: order gives the value at each place, rank the place of each
        // value. Untranslated, the data sources Unknown, Local, Remote sort as values 1, 2, 0, so
        // rank becomes 2, 0, 1.
        for (int place = 0; place < count; ++place)
            rank[static_cast<std::size_t>(order[static_cast<std::size_t>(place)].second)] = place;
    }
    std::lock_guard lock(RankLock());
    Ranks() = std::move(built);
}

}  // namespace ovd
