// The twenty-two schema steps. A procedure's text is made for the version it is created in: the
// parameters, columns and event types it has at that version; what stays at the current version is
// the text the last step that touches it sends.

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "db/DBUpgrade.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"
#include "db/PontalData.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <vector>

namespace ovd {

namespace {

// One output column of a generated procedure: its name, its SQL type, the expression selected for
// it and the versions that have it, both ends included. In DataLogRecords, dlrReserved1 is given
// for 5 to 33 and dlrAhDischarged from 34, so a procedure made for 33 has the first and one made
// for 34 the second, in the same place.
struct TCol {
    QString Out;
    QString Type;
    QString Expr;
    int Since = 0;
    // Above every schema version, so a column without its own limit never ends.
    int Until = 1000;
};

QString NoteType(int version)
{
    // Step 21 to 22 turns the Note columns into BLOBs, and the procedures it makes again must
    // return that type.
    return version >= 22 ? QStringLiteral("BLOB") : QStringLiteral("VARCHAR(256)");
}

// The alarms' and commands' descriptions: a program's own message is kept whole from 37.
QString DescriptionType(int version)
{
    // Has to agree with the width step 36 to 37 gives the columns: an output narrower than the
    // stored text makes the procedure fail on a long description.
    return version >= 37 ? QStringLiteral("VARCHAR(%1)").arg(kEventDescriptionLength) : QStringLiteral("VARCHAR(256)");
}

// The WHERE of a procedure's loop: one for every call, or from 36 one for a read of new rows and
// one for a whole read. A branch runs when its guard holds and no earlier one's did; the last has
// none.
struct TWhere {
    struct TBranch {
        // A condition in procedure language, without IF or brackets; empty means the branch has no
        // condition of its own.
        QString Guard;
        QString Where;
        // The branch finds its rows by the ids' index alone: a condition on another indexed column
        // takes "+ 0", which the engine reads as an expression rather than as the column's index.
        bool ByIdOnly = false;
    };
    std::vector<TBranch> Branches;

    // Adds the condition to every branch.
    TWhere operator+(const QString& more) const
    {
        // Works on a copy, so the WHERE it is called on stays usable. The added text must bring
        // its own " AND ", and it goes in as it stands, without the "+ 0" that With can add.
        TWhere where = *this;
        for (TBranch& branch : where.Branches)
            branch.Where += more;
        return where;
    }
    // Adds " AND column condition" to every branch, the column unindexed where the branch wants so.
    TWhere With(const QString& column, const QString& condition) const
    {
        // For the column e.EventTypeID and the condition "IN (1, 2)", a branch that goes by ids
        // gets " AND e.EventTypeID + 0 IN (1, 2)" and another gets " AND e.EventTypeID IN (1, 2)".
        // Both find the same rows; only the choice of index differs.
        TWhere where = *this;
        for (TBranch& branch : where.Branches)
            branch.Where +=
                QStringLiteral(" AND %1%2 %3").arg(column, branch.ByIdOnly ? QStringLiteral(" + 0") : QString(), condition);
        return where;
    }
};

// "  FOR SELECT cols FROM from WHERE where INTO into DO" followed by doText, in one branch or as
// IF ... THEN ... ELSE IF ... ELSE.
QString Loops(const QString& cols, const QString& from, const TWhere& where, const QString& into, const QString& doText)
{
    // The same columns, targets and loop body are written out once per branch, so a call of the
    // procedure runs exactly one of the loops. With two branches the text reads IF (guard) THEN,
    // first loop, ELSE, second loop; with a single unguarded branch it is just the loop.
    QString text;
    for (std::size_t i = 0; i < where.Branches.size(); ++i) {
        const TWhere::TBranch& branch = where.Branches[i];
        if (!branch.Guard.isEmpty())
            text += QStringLiteral("  %1IF (%2) THEN\n").arg(i == 0 ? QString() : QStringLiteral("ELSE "), branch.Guard);
        else if (i > 0)
            text += QStringLiteral("  ELSE\n");
        // Nothing separates DO from the body, so the body must start with its own blank or line
        // break, as " SUSPEND;" does.
        text += QStringLiteral("  FOR SELECT %1\n  FROM %2\n  WHERE %3\n  INTO %4\n  DO%5")
                    .arg(cols, from, branch.Where, into, doText);
        if (i + 1 < where.Branches.size())
            text += QLatin1Char('\n');
    }
    return text;
}

// "CREATE OR ALTER PROCEDURE name (params) RETURNS (...) AS ... FOR SELECT ... INTO ... DO SUSPEND".
QString SelectProc(const QString& name, const QString& params, const std::vector<TCol>& cols, const QString& from,
                   const TWhere& where, int version)
{
    // Three lists grow side by side: output declarations, selected expressions and INTO targets.
    // The server matches expressions and targets by position, so a column outside its versions has
    // to be left out of all three at once.
    QStringList outs, exprs, into;
    for (const TCol& c : cols) {
        if (version < c.Since || version > c.Until)
            continue;
        outs << c.Out + QLatin1Char(' ') + c.Type;
        exprs << c.Expr;
        into << QLatin1Char(':') + c.Out;
    }
    // The brackets around the parameters are always written, so a caller has to pass at least one
    // parameter. CREATE OR ALTER lets an interrupted step send the text again, whether or not the
    // procedure exists.
    return QStringLiteral("CREATE OR ALTER PROCEDURE %1 (%2)\nRETURNS (%3)\nAS\nBEGIN\n%4\nEND")
        .arg(name, params, outs.join(QStringLiteral(", ")),
             Loops(exprs.join(QStringLiteral(", ")), from, where, into.join(QStringLiteral(", ")), QStringLiteral(" SUSPEND;")));
}

QString EventParams(int version)
{
    // EventWhere uses these names in its conditions, so the two must change at the same version.
    // From 23 a caller passes the time window along with the last id; up to 22 there is the id
    // alone.
    return version >= 23 ? QStringLiteral("inLastEventID INTEGER, inGreaterThan TIMESTAMP, inLessThan TIMESTAMP")
                         : QStringLiteral("inLastEventID INTEGER");
}

// Until 35 the one WHERE's "last id <= 0 OR id > last id" kept the ids' index out: a read of the
// newest rows scanned the whole log. From 36 a read of new rows walks the ids' index from the last
// id shown, and a whole read is as it was.
TWhere EventWhere(int version)
{
    // The device filter is in every branch of every version: an event of a device missing from
    // RpsFilterList is not returned, and an empty list returns nothing.
    const QString filter = QStringLiteral("e.RpsID IN (SELECT RpsID FROM RpsFilterList)");
    // With a last id of 0 the bracket is true for every row and the whole log is read; with 500
    // only events from 501 on pass. Both time limits are strict, so an event stamped exactly at a
    // limit is left out.
    if (version < 36) {
        QString where = filter;
        if (version >= 23)
            where += QStringLiteral(" AND e.theTimeStamp > :inGreaterThan AND e.theTimeStamp < :inLessThan");
        return {{{QString(), where + QStringLiteral(" AND (:inLastEventID <= 0 OR e.EventID > :inLastEventID)")}}};
    }
    // Together the two branches give the rows the single WHERE gave: a last id of 500 takes the
    // first and returns ids from 501, while 0 or a negative id takes the second, which needs no id
    // condition. The time window holds in both.
    return {{{QStringLiteral("inLastEventID > 0"),
              filter + QStringLiteral(" AND e.EventID > :inLastEventID AND e.theTimeStamp + 0 > :inGreaterThan "
                                      "AND e.theTimeStamp + 0 < :inLessThan"),
              true},
             {QString(), filter + QStringLiteral(" AND e.theTimeStamp > :inGreaterThan AND e.theTimeStamp < :inLessThan")}}};
}

QString DataParams(int version)
{
    // DataWhere relies on these names, so a change here needs the same change there. Unlike the
    // event procedures, which read a list of devices, the data procedures take one device as a
    // parameter.
    return version >= 23 ? QStringLiteral("inOnlyThisRpsID INTEGER, inLastDataID INTEGER, inGreaterThan TIMESTAMP, "
                                          "inLessThan TIMESTAMP")
                         : QStringLiteral("inOnlyThisRpsID INTEGER, inLastDataID INTEGER");
}

// As the events' from 36.
TWhere DataWhere(const QString& rps, const QString& stamp, const QString& id, int version)
{
    // The column names are passed in because DataLog and the Morra tables spell theirs
    // differently. Before 23 there is no time window, and up to 35 a last id of 0 or less opens
    // the id condition for all rows.
    if (version < 36) {
        QString where = QStringLiteral("%1 = :inOnlyThisRpsID").arg(rps);
        if (version >= 23)
            where += QStringLiteral(" AND %1 > :inGreaterThan AND %1 < :inLessThan").arg(stamp);
        return {{{QString(), where + QStringLiteral(" AND (:inLastDataID <= 0 OR %1 > :inLastDataID)").arg(id)}}};
    }
    // The guarded branch starts from the id and puts "+ 0" on the device and time columns, which
    // keeps their indexes out. The other branch leaves both columns bare, so that a whole read may
    // use them.
    return {{{QStringLiteral("inLastDataID > 0"),
              QStringLiteral("%1 > :inLastDataID AND %2 + 0 = :inOnlyThisRpsID AND %3 + 0 > :inGreaterThan "
                             "AND %3 + 0 < :inLessThan")
                  .arg(id, rps, stamp),
              true},
             {QString(), QStringLiteral("%1 = :inOnlyThisRpsID AND %2 > :inGreaterThan AND %2 < :inLessThan").arg(rps, stamp)}}};
}

// Goes after IN. With nothing in MorraStringFilterList the condition holds for no row, so whoever
// reads the Morra procedures has to fill the list first.
const QString kStringFilter = QStringLiteral("(SELECT StringNumber FROM MorraStringFilterList)");

// The event columns every joined procedure starts or ends with.
std::vector<TCol> Head(const QString& p, bool userFirst)
{
    // The prefix makes the output names of one procedure, such as saeEventID. In the select, "e"
    // is EventLog and "d" the table with the details, in all the joined procedures.
    std::vector<TCol> cols{{p + "EventID", "INTEGER", "e.EventID"}, {p + "TimeStamp", "TIMESTAMP", "e.theTimeStamp"}};
    // The alarm procedures return the device before the user, the command and change procedures
    // the user before the device. A reader that takes the outputs by position depends on this
    // order.
    if (userFirst) {
        cols.push_back({p + "UserID", "CHAR(15)", "e.UserID"});
        cols.push_back({p + "RpsID", "INTEGER", "e.RpsID"});
    } else {
        cols.push_back({p + "RpsID", "INTEGER", "e.RpsID"});
        cols.push_back({p + "UserID", "CHAR(15)", "e.UserID"});
    }
    return cols;
}

void Append(std::vector<TCol>& cols, std::initializer_list<TCol> more)
{
    cols.insert(cols.end(), more);
}

std::vector<TCol> NoteCols(const QString& p, int version, bool recordNumber)
{
    // The note and the group come from EventLog itself, so the columns are alike for every kind of
    // event. The type of the note follows the version the procedure is made for.
    std::vector<TCol> cols{{p + "NoteID", "INTEGER", "e.NoteID"},
                           {p + "Note", NoteType(version), "e.Note"},
                           {p + "GroupId", "INTEGER", "e.GroupId"}};
    // EventLog has a RecordNumber only from step 23 to 24 on, hence the 24: a procedure made for
    // an earlier version must not name the column.
    if (recordNumber)
        cols.push_back({p + "RecordNumber", "INTEGER", "e.RecordNumber", 24});
    return cols;
}

QString JoinedProc(const QString& name, std::vector<TCol> cols, const QString& table, int version,
                   const QString& extraWhere = QString())
{
    // The inner join picks the kind of event by itself: only events with a row in the detail table
    // come out, so no condition on the event type is needed. An extra condition is appended to
    // every branch.
    return SelectProc(name, EventParams(version), cols,
                      QStringLiteral("EventLog e JOIN %1 d ON d.EventID = e.EventID").arg(table),
                      EventWhere(version) + extraWhere, version);
}

QString SystemAlarmEvents(int v)
{
    // The order of the outputs is event columns, alarm details, note columns. Only the type of
    // saeDescription and the version-bound columns differ between one version's text and the next.
    auto cols = Head("sae", false);
    Append(cols, {{"saeStateID", "INTEGER", "d.StateID"}, {"saeAlarmNumber", "INTEGER", "d.AlarmNumber"},
                  {"saePriorityID", "INTEGER", "d.PriorityID"}, {"saeDescription", DescriptionType(v), "d.Description"}});
    for (auto& c : NoteCols("sae", v, true))
        cols.push_back(c);
    return JoinedProc("SystemAlarmEvents", cols, "SystemAlarm", v);
}

QString RectifierAlarmEvents(int v)
{
    // Differs from the system alarms in one detail, the position, which stands between the
    // priority and the description.
    auto cols = Head("rae", false);
    Append(cols, {{"raeStateID", "INTEGER", "d.StateID"}, {"raeAlarmNumber", "INTEGER", "d.AlarmNumber"},
                  {"raePriorityID", "INTEGER", "d.PriorityID"}, {"raeThePosition", "VARCHAR(256)", "d.ThePosition"},
                  {"raeDescription", DescriptionType(v), "d.Description"}});
    for (auto& c : NoteCols("rae", v, true))
        cols.push_back(c);
    return JoinedProc("RectifierAlarmEvents", cols, "RectifierAlarm", v);
}

QString ControlFunctionEvents(int v)
{
    // The user comes first here, and there is a state and a source but no alarm number or
    // priority. The description follows the same width rule as the alarms'.
    auto cols = Head("cfe", true);
    Append(cols, {{"cfeStateID", "INTEGER", "d.StateID"}, {"cfeInitiatedFromID", "INTEGER", "d.InitiatedFromID"},
                  {"cfeDescription", DescriptionType(v), "d.Description"}});
    for (auto& c : NoteCols("cfe", v, true))
        cols.push_back(c);
    return JoinedProc("ControlFunctionEvents", cols, "ControlFunction", v);
}

QString ConfigChangeEvents(int v)
{
    // The values before and after the change are returned as text, as ConfigChange stores them; no
    // output here grows at 37.
    auto cols = Head("cce", true);
    Append(cols, {{"cceInitiatedFromID", "INTEGER", "d.InitiatedFromID"},
                  {"cceConfigItem", "VARCHAR(256)", "d.ConfigItem"},
                  {"cceOldValue", "VARCHAR(256)", "d.OldValue"},
                  {"cceNewValue", "VARCHAR(256)", "d.NewValue"}});
    for (auto& c : NoteCols("cce", v, true))
        cols.push_back(c);
    return JoinedProc("ConfigChangeEvents", cols, "ConfigChange", v);
}

QString RealtimeChangeEvents(int v)
{
    // Like the configuration changes but without a source: RealtimeChange has no such column.
    auto cols = Head("rtce", true);
    Append(cols, {{"rtceRealtimeItem", "VARCHAR(256)", "d.RealtimeItem"},
                  {"rtceOldValue", "VARCHAR(256)", "d.OldValue"},
                  {"rtceNewValue", "VARCHAR(256)", "d.NewValue"}});
    for (auto& c : NoteCols("rtce", v, true))
        cols.push_back(c);
    return JoinedProc("RealtimeChangeEvents", cols, "RealtimeChange", v);
}

QString LoggedChannelChangeEvents(int v)
{
    std::vector<TCol> cols{{"lcceEventID", "INTEGER", "e.EventID"},
                           {"lcceTimeStamp", "TIMESTAMP", "e.theTimeStamp"},
                           {"lcceUserID", "CHAR(15)", "e.UserID"},
                           {"lcceRpsId", "INTEGER", "e.RpsID"},
                           {"lcceAlphaLabel", "VARCHAR(256)", "d.AlphaLabel"},
                           {"lcceNewStateID", "INTEGER", "d.NewStateID"},
                           {"lcceChannelNumber", "INTEGER", "d.ChannelNumber"},
                           {"lcceChannelTypeID", "INTEGER", "d.ChannelTypeID"},
                           {"lcceSourceRpsID", "INTEGER", "d.SourceRpsID"}};
    // The last argument leaves the record number out at every version, unlike in the other joined
    // procedures that use NoteCols.
    for (auto& c : NoteCols("lcce", v, false))
        cols.push_back(c);
    return JoinedProc("LoggedChannelChangeEvents", cols, "LoggedChannelChange", v);
}

QString MorraStringBlocAlarmEvents(int v)
{
    // First made at 24, when the notes are BLOBs and the record number exists, so neither needs a
    // version limit. The description does: its column is added by step 27 to 28.
    auto cols = Head("sba", false);
    Append(cols, {{"sbaStateID", "INTEGER", "d.StateID"}, {"sbaAlarmNumber", "INTEGER", "d.AlarmNumber"},
                  {"sbaPriorityID", "INTEGER", "d.PriorityID"}, {"sbaNoteID", "INTEGER", "e.NoteID"},
                  {"sbaNote", "BLOB", "e.Note"}, {"sbaGroupId", "INTEGER", "e.GroupId"},
                  {"sbaString", "INTEGER", "d.String"}, {"sbaBloc", "INTEGER", "d.Bloc"},
                  {"sbaRecordNumber", "INTEGER", "e.RecordNumber"},
                  {"sbaDescription", DescriptionType(v), "d.Description", 28}});
    // The string filter is added to every branch, so an alarm whose string is not listed, or is
    // null, is not returned.
    return JoinedProc("MorraStringBlocAlarmEvents", cols, "MorraStringBlocAlarm", v,
                      " AND d.String IN " + kStringFilter);
}

QString TypeList(const std::vector<int>& types)
{
    // Gives "5, 6, 7" for three types. An empty list gives an empty text, which cannot stand
    // inside IN (), so a caller has to leave out the whole condition then.
    QStringList list;
    for (int t : types)
        list << QString::number(t);
    return list.join(QStringLiteral(", "));
}

std::vector<int> SystemEventTypes(int v)
{
    // The list grows with the version, and types with a table of their own, such as 5, 6, 9 and
    // 10, are not in it. Type 33 is entered in EventType at 32, but this list takes it up only at
    // 35, together with 34 and 35.
    std::vector<int> types{1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    if (v >= 24)
        types.insert(types.end(), {21, 22, 23, 27, 28, 29});
    if (v >= 31)
        types.push_back(32);
    if (v >= 35)
        types.insert(types.end(), {33, 34, 35});
    return types;
}

// Types 27 to 29 are shown only for a string of the Morra filter.
QString SystemEvents(int v)
{
    // The select list and the INTO list are kept as two parallel texts and must be extended in the
    // same order. The outputs are filled by name, so their declared order is free.
    QString outs = QStringLiteral("seEventID INTEGER, seTimeStamp TIMESTAMP, seEventTypeID INTEGER, seRpsID INTEGER, "
                                  "seUserID CHAR(15), seNoteID INTEGER, seNote %1, seGroupId INTEGER")
                       .arg(NoteType(v));
    QString cols = QStringLiteral("e.EventID, e.theTimeStamp, e.EventTypeID, e.RpsID, e.UserID, e.NoteID, e.Note, e.GroupId");
    QString into = QStringLiteral(":seEventID, :seTimeStamp, :seEventTypeID, :seRpsID, :seUserID, :seNoteID, :seNote, :seGroupId");
    QString body = QStringLiteral("    SUSPEND;\n");
    QString declare;
    // The string, the bloc and the record number come in together at 24, when MorraSystemEvent and
    // the RecordNumber column exist. The string and the bloc are not in the select list: the loop
    // body sets them.
    if (v >= 24) {
        outs += QStringLiteral(", seString INTEGER, seBloc INTEGER, seRecordNumber INTEGER");
        cols += QStringLiteral(", e.RecordNumber");
        into += QStringLiteral(", :seRecordNumber");
        declare = QStringLiteral("DECLARE VARIABLE found INTEGER;\n");
        // The values are reset for every row, because a procedure's variables keep what the
        // previous row left. A SELECT INTO that finds no row changes nothing, so for types 27 to
        // 29 found stays 0 unless the event's string is in the filter, and the row is not
        // returned. Other types keep found = 1 and show -1 for string and bloc. FIRST 1 keeps the
        // select to a single row, as a SELECT INTO may not yield more.
        body = QStringLiteral("    seString = -1;\n    seBloc = -1;\n    found = 1;\n"
                              "    IF (seEventTypeID IN (27, 28, 29)) THEN\n    BEGIN\n      found = 0;\n"
                              "      SELECT FIRST 1 1, m.String, m.Bloc FROM MorraSystemEvent m\n"
                              "      WHERE m.EventID = :seEventID AND m.String IN %1\n"
                              "      INTO :found, :seString, :seBloc;\n    END\n"
                              "    IF (found = 1) THEN SUSPEND;\n")
                   .arg(kStringFilter);
    }
    // Added through With and not with a plain "+", so that the branch that reads new rows gets
    // "e.EventTypeID + 0" and stays on the ids' index.
    const TWhere where =
        EventWhere(v).With(QStringLiteral("e.EventTypeID"), QStringLiteral("IN (%1)").arg(TypeList(SystemEventTypes(v))));
    // The declaration of found is empty before 24, when the loop body is a bare SUSPEND and has no
    // use for it.
    return QStringLiteral("CREATE OR ALTER PROCEDURE SystemEvents (%1)\nRETURNS (%2)\nAS\n%3BEGIN\n%4\nEND")
        .arg(EventParams(v), outs, declare,
             Loops(cols, QStringLiteral("EventLog e"), where, into, QStringLiteral("\n  BEGIN\n%1  END").arg(body)));
}

// A per-type fill of the detail columns, after they were set to their neutral values.
struct TFill {
    // The first version whose database has the table and the columns the text reads.
    int Since;
    // A whole condition, such as aaeEventTypeID = 5, not a list of numbers.
    QString Types;
    // What follows THEN: one statement, or several inside BEGIN and END. A second statement
    // without them would run for every type.
    QString Text;
};

QString DetailEventsProc(const QString& name, const QString& outs, const QString& cols, const QString& into,
                         const QString& neutral, const QString& types, const std::vector<TFill>& fills,
                         const QString& afterFill, int v)
{
    // For every row the body runs in this order: neutral values, the fills whose condition fits,
    // then the closing text that decides whether the row is returned. Without the neutral values
    // first, an event would show details left over from the row before it.
    QString body = neutral;
    for (const TFill& f : fills) {
        // A fill newer than the version is left out entirely, since the server checks the tables
        // and columns a procedure names when it is created.
        if (v >= f.Since)
            body += QStringLiteral("    IF (%1) THEN\n%2").arg(f.Types, f.Text);
    }
    body += afterFill;
    TWhere where = EventWhere(v);
    // An empty list means no condition at all: every type is read.
    if (!types.isEmpty())
        where = where.With(QStringLiteral("e.EventTypeID"), QStringLiteral("IN (%1)").arg(types));
    return QStringLiteral("CREATE OR ALTER PROCEDURE %1 (%2)\nRETURNS (%3)\nAS\nDECLARE VARIABLE found INTEGER;\n"
                          "BEGIN\n%4\nEND")
        .arg(name, EventParams(v), outs,
             Loops(cols, QStringLiteral("EventLog e"), where, into, QStringLiteral("\n  BEGIN\n%1  END").arg(body)));
}

QString AllAlarmEvents(int v)
{
    const QString p = QStringLiteral("aae");
    // The outputs are declared in the order the caller sees, which is not that of the select. The
    // select and the INTO list must match each other item by item.
    QString outs = QStringLiteral("aaeEventID INTEGER, aaeTimeStamp TIMESTAMP, aaeEventTypeID INTEGER, aaeRpsID INTEGER, "
                                  "aaeUserID CHAR(15), aaeStateID INTEGER, aaeAlarmNumber INTEGER, aaePriorityID INTEGER, "
                                  "aaeThePosition VARCHAR(256), aaeDescription %2, aaeNoteID INTEGER, "
                                  "aaeNote %1, aaeGroupId INTEGER")
                       .arg(NoteType(v), DescriptionType(v));
    QString cols = QStringLiteral("e.EventID, e.theTimeStamp, e.EventTypeID, e.RpsID, e.UserID, e.NoteID, e.Note, e.GroupId");
    QString into = QStringLiteral(":aaeEventID, :aaeTimeStamp, :aaeEventTypeID, :aaeRpsID, :aaeUserID, :aaeNoteID, :aaeNote, :aaeGroupId");
    // An alarm without a number shows -1 here, while AllEvents starts the same detail at 0. The
    // two texts are therefore not interchangeable.
    QString neutral = QStringLiteral("    found = 1;\n    aaeStateID = 0;\n    aaeAlarmNumber = -1;\n    aaePriorityID = 0;\n"
                                     "    aaeThePosition = '';\n    aaeDescription = '';\n");
    // Types 7 and 8 have no fill below: such events come out with the neutral values. Type 24
    // joins at 24 and type 30 at 27, the versions whose steps make their tables.
    std::vector<int> types{5, 6, 7, 8};
    if (v >= 24) {
        outs += QStringLiteral(", aaeString INTEGER, aaeBloc INTEGER, aaeRecordNumber INTEGER");
        cols += QStringLiteral(", e.RecordNumber");
        into += QStringLiteral(", :aaeRecordNumber");
        neutral += QStringLiteral("    aaeString = -1;\n    aaeBloc = -1;\n");
        types.push_back(24);
    }
    if (v >= 27)
        types.push_back(30);
    // MorraStringBlocAlarm has no description before 28. The column and its target are added as a
    // pair, or the select and the INTO list would differ in length.
    const QString sbaDescription = v >= 28 ? QStringLiteral(", d.Description") : QString();
    const QString sbaInto = v >= 28 ? QStringLiteral(", :aaeDescription") : QString();
    // The fill of type 24 sets found to 0 before it looks, so an alarm whose string is outside the
    // filter is dropped. The other fills leave found at 1: an event whose detail row is missing is
    // still returned, with neutral values. A summary alarm has a state and a priority only.
    std::vector<TFill> fills{
        {0, "aaeEventTypeID = 5",
         "      SELECT d.StateID, d.AlarmNumber, d.PriorityID, d.Description FROM SystemAlarm d WHERE d.EventID = :aaeEventID\n"
         "      INTO :aaeStateID, :aaeAlarmNumber, :aaePriorityID, :aaeDescription;\n"},
        {0, "aaeEventTypeID = 6",
         "      SELECT d.StateID, d.AlarmNumber, d.PriorityID, d.ThePosition, d.Description FROM RectifierAlarm d "
         "WHERE d.EventID = :aaeEventID\n      INTO :aaeStateID, :aaeAlarmNumber, :aaePriorityID, :aaeThePosition, :aaeDescription;\n"},
        {24, "aaeEventTypeID = 24",
         QStringLiteral("    BEGIN\n      found = 0;\n      SELECT FIRST 1 1, d.StateID, d.AlarmNumber, d.PriorityID, d.String, d.Bloc%1 "
                        "FROM MorraStringBlocAlarm d\n      WHERE d.EventID = :aaeEventID AND d.String IN %2\n"
                        "      INTO :found, :aaeStateID, :aaeAlarmNumber, :aaePriorityID, :aaeString, :aaeBloc%3;\n    END\n")
             .arg(sbaDescription, kStringFilter, sbaInto)},
        {27, "aaeEventTypeID = 30",
         "      SELECT d.StateID, d.PriorityID FROM SummaryAlarm d WHERE d.EventID = :aaeEventID INTO :aaeStateID, :aaePriorityID;\n"}};
    (void)p;
    // The type list limits the rows read from EventLog; found then decides about each of them.
    return DetailEventsProc(QStringLiteral("AllAlarmEvents"), outs, cols, into, neutral,
                            TypeList(types), fills,
                            QStringLiteral("    IF (found = 1) THEN SUSPEND;\n"), v);
}

QString AllEvents(int v)
{
    // One wide row for every kind of event: each output a kind does not use keeps its neutral
    // value. The event type is declared as VARCHAR(42), so the conditions below compare it with
    // quoted numbers, as in aeEventTypeID = '5'.
    QString outs = QStringLiteral(
                       "aeEventID INTEGER, aeTimeStamp TIMESTAMP, aeEventTypeID VARCHAR(42), aeRpsID INTEGER, aeUserID CHAR(15), "
                       "aeStateID INTEGER, aeAlarmNumber INTEGER, aePriorityID INTEGER, aeDescription %2, "
                       "aeThePosition VARCHAR(256), aeInitiatedFromID INTEGER, aeChangeItem VARCHAR(256), "
                       "aeOldValue VARCHAR(256), aeNewValue VARCHAR(256), aeNoteID INTEGER, aeNote %1, "
                       "aeLCAlphaLabel VARCHAR(256), aeLCNewStateID INTEGER, aeLCChannelNumber INTEGER, "
                       "aeLCChanelTypeId INTEGER, aeLCSourceRpsId INTEGER, aeGroupId INTEGER")
                       .arg(NoteType(v), DescriptionType(v));
    QString cols = QStringLiteral("e.EventID, e.theTimeStamp, e.EventTypeID, e.RpsID, e.UserID, e.NoteID, e.Note, e.GroupId");
    QString into = QStringLiteral(":aeEventID, :aeTimeStamp, :aeEventTypeID, :aeRpsID, :aeUserID, :aeNoteID, :aeNote, :aeGroupId");
    // Empty texts and zeros, not nulls, stand for details an event does not have; only the string
    // and the bloc, added from 24, start at -1.
    QString neutral = QStringLiteral(
        "    found = 1;\n    aeStateID = 0;\n    aeAlarmNumber = 0;\n    aePriorityID = 0;\n    aeDescription = '';\n"
        "    aeThePosition = '';\n    aeInitiatedFromID = 0;\n    aeChangeItem = '';\n    aeOldValue = '';\n    aeNewValue = '';\n"
        "    aeLCAlphaLabel = '';\n    aeLCNewStateID = 0;\n    aeLCChannelNumber = 0;\n    aeLCChanelTypeId = 0;\n"
        "    aeLCSourceRpsId = 0;\n");
    // Outputs, select list, targets and neutral values are all extended here, and a column added
    // later needs the same four places considered.
    if (v >= 24) {
        outs += QStringLiteral(", aeString INTEGER, aeBloc INTEGER, aeRecordNumber INTEGER");
        cols += QStringLiteral(", e.RecordNumber");
        into += QStringLiteral(", :aeRecordNumber");
        neutral += QStringLiteral("    aeString = -1;\n    aeBloc = -1;\n");
    }
    const QString sbaDescription = v >= 28 ? QStringLiteral(", d.Description") : QString();
    const QString sbaInto = v >= 28 ? QStringLiteral(", :aeDescription") : QString();
    // The tables of types 19 and 20 are made by step 05 to 20, but their fills begin at 21: a
    // procedure made for 20 returns such events with neutral details. Types 10 and 20 share the
    // outputs for the item and its old and new value. Types 24 and 27 to 29 are returned only when
    // their string is in the filter.
    std::vector<TFill> fills{
        {0, "aeEventTypeID = '5'",
         "      SELECT d.StateID, d.AlarmNumber, d.PriorityID, d.Description FROM SystemAlarm d WHERE d.EventID = :aeEventID\n"
         "      INTO :aeStateID, :aeAlarmNumber, :aePriorityID, :aeDescription;\n"},
        {0, "aeEventTypeID = '6'",
         "      SELECT d.StateID, d.AlarmNumber, d.PriorityID, d.ThePosition, d.Description FROM RectifierAlarm d "
         "WHERE d.EventID = :aeEventID\n      INTO :aeStateID, :aeAlarmNumber, :aePriorityID, :aeThePosition, :aeDescription;\n"},
        {0, "aeEventTypeID = '9'",
         "      SELECT d.StateID, d.InitiatedFromID, d.Description FROM ControlFunction d WHERE d.EventID = :aeEventID\n"
         "      INTO :aeStateID, :aeInitiatedFromID, :aeDescription;\n"},
        {0, "aeEventTypeID = '10'",
         "      SELECT d.InitiatedFromID, d.ConfigItem, d.OldValue, d.NewValue FROM ConfigChange d WHERE d.EventID = :aeEventID\n"
         "      INTO :aeInitiatedFromID, :aeChangeItem, :aeOldValue, :aeNewValue;\n"},
        {21, "aeEventTypeID = '19'",
         "      SELECT d.AlphaLabel, d.NewStateID, d.ChannelNumber, d.ChannelTypeID, d.SourceRpsID FROM LoggedChannelChange d "
         "WHERE d.EventID = :aeEventID\n      INTO :aeLCAlphaLabel, :aeLCNewStateID, :aeLCChannelNumber, :aeLCChanelTypeId, "
         ":aeLCSourceRpsId;\n"},
        {21, "aeEventTypeID = '20'",
         "      SELECT d.RealtimeItem, d.OldValue, d.NewValue FROM RealtimeChange d WHERE d.EventID = :aeEventID\n"
         "      INTO :aeChangeItem, :aeOldValue, :aeNewValue;\n"},
        {24, "aeEventTypeID = '24'",
         QStringLiteral("    BEGIN\n      found = 0;\n      SELECT FIRST 1 1, d.StateID, d.AlarmNumber, d.PriorityID, d.String, d.Bloc%1 "
                        "FROM MorraStringBlocAlarm d\n      WHERE d.EventID = :aeEventID AND d.String IN %2\n"
                        "      INTO :found, :aeStateID, :aeAlarmNumber, :aePriorityID, :aeString, :aeBloc%3;\n    END\n")
             .arg(sbaDescription, kStringFilter, sbaInto)},
        {24, "aeEventTypeID IN ('27', '28', '29')",
         QStringLiteral("    BEGIN\n      found = 0;\n      SELECT FIRST 1 1, d.String, d.Bloc FROM MorraSystemEvent d\n"
                        "      WHERE d.EventID = :aeEventID AND d.String IN %1\n      INTO :found, :aeString, :aeBloc;\n    END\n")
             .arg(kStringFilter)},
        {27, "aeEventTypeID = '30'",
         "      SELECT d.StateID, d.PriorityID FROM SummaryAlarm d WHERE d.EventID = :aeEventID INTO :aeStateID, :aePriorityID;\n"},
        {31, "aeEventTypeID = '31'",
         "      SELECT d.Description FROM RCPCommand d WHERE d.EventID = :aeEventID INTO :aeDescription;\n"}};
    // No type list is passed, so the procedure reads every event that the device filter, the last
    // id and the time window let through.
    return DetailEventsProc(QStringLiteral("AllEvents"), outs, cols, into, neutral, QString(), fills,
                            QStringLiteral("    IF (found = 1) THEN SUSPEND;\n"), v);
}

QString DataLogRecords(int v)
{
    // The columns have no table letter because a single table is read. The limits on dlrReserved1
    // and dlrAhDischarged meet at 33 and 34, where step 33 to 34 removes one column and adds the
    // other; both stand ninth, so the outputs after them keep their positions.
    std::vector<TCol> cols{{"dlrDataID", "INTEGER", "DataID"},
                           {"dlrTimeStamp", "TIMESTAMP", "theTimeStamp"},
                           {"dlrBusVoltage", "FLOAT", "BusVoltage"},
                           {"dlrACVoltage", "FLOAT", "ACVoltage"},
                           {"dlrLoadCurrent", "FLOAT", "LoadCurrent"},
                           {"dlrBatteryCurrent", "FLOAT", "BatteryCurrent"},
                           {"dlrBatteryTemperature", "FLOAT", "BatteryTemperature"},
                           {"dlrCapacityRemaining", "FLOAT", "CapacityRemaining"},
                           {"dlrReserved1", "INTEGER", "Reserved1", 5, 33},
                           {"dlrAhDischarged", "FLOAT", "AhDischarged", 34},
                           {"dlrDataSourceID", "INTEGER", "DataSourceID"},
                           {"dlrNote", NoteType(v), "Note"},
                           {"dlrRecordNumber", "INTEGER", "RecordNumber", 24},
                           {"dlrAuxTemp", "FLOAT", "AuxTemp", 30}};
    return SelectProc("DataLogRecords", DataParams(v), cols, "DataLog", DataWhere("RpsID", "theTimeStamp", "DataID", v), v);
}

// The log procedures of the first schema, as redefined before they were replaced.
QString FirstSchemaSystemEvents(bool onlyNew)
{
    // One text serves two procedures: SystemEvents without parameters for the whole log, and
    // NewSystemEvents, which takes the last id seen and returns what came after it. Step 05 to 20
    // drops both and replaces them with one procedure that takes the id.
    return QStringLiteral(
               "CREATE OR ALTER PROCEDURE %1 %2RETURNS (seEventID INTEGER, seTimeStamp TIMESTAMP, seEventTypeID INTEGER, "
               "seRpsID INTEGER, seUserID CHAR(15), seNoteID INTEGER, seNote VARCHAR(256)) AS\nBEGIN\n"
               "  FOR SELECT EventID, theTimeStamp, EventTypeID, RpsID, UserID, NoteID, Note FROM EventLog\n"
               "  WHERE RpsID IN (SELECT RpsID FROM RpsFilterList)%3 AND EventTypeID IN (%4)\n"
               "  INTO :seEventID, :seTimeStamp, :seEventTypeID, :seRpsID, :seUserID, :seNoteID, :seNote DO SUSPEND;\nEND")
        .arg(onlyNew ? "NewSystemEvents" : "SystemEvents", onlyNew ? "(inLastEventID INTEGER) " : "",
             onlyNew ? " AND EventID > :inLastEventID" : "", TypeList({1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18}));
}

QString FirstSchemaDataLogRecords(bool onlyNew)
{
    // The same pair for the data log. Both texts name Reserved1, so they can be created only after
    // step 04 to 05 has added that column.
    return QStringLiteral(
               "CREATE OR ALTER PROCEDURE %1 (inOnlyThisRpsID INTEGER%2) RETURNS (dlrDataID INTEGER, dlrTimeStamp TIMESTAMP, "
               "dlrBusVoltage FLOAT, dlrACVoltage FLOAT, dlrLoadCurrent FLOAT, dlrBatteryCurrent FLOAT, "
               "dlrBatteryTemperature FLOAT, dlrCapacityRemaining FLOAT, dlrReserved1 INTEGER, dlrDataSourceID INTEGER, "
               "dlrNote VARCHAR(256)) AS\nBEGIN\n"
               "  FOR SELECT DataID, theTimeStamp, BusVoltage, ACVoltage, LoadCurrent, BatteryCurrent, BatteryTemperature, "
               "CapacityRemaining, Reserved1, DataSourceID, Note FROM DataLog\n  WHERE RpsID = :inOnlyThisRpsID%3\n"
               "  INTO :dlrDataID, :dlrTimeStamp, :dlrBusVoltage, :dlrACVoltage, :dlrLoadCurrent, :dlrBatteryCurrent, "
               ":dlrBatteryTemperature, :dlrCapacityRemaining, :dlrReserved1, :dlrDataSourceID, :dlrNote DO SUSPEND;\nEND")
        .arg(onlyNew ? "NewDataLogRecords" : "DataLogRecords", onlyNew ? ", inLastDataID INTEGER" : "",
             onlyNew ? " AND DataID > :inLastDataID" : "");
}

// The four purges. From 26 a date purge with a day count of 0 (or less) empties its log through
// the count purge, and a count of 0 deletes every row up to the generator's value.
QStringList Purges(int v)
{
    QStringList texts;
    // What differs between the two logs: the table, its id column, its generator and the output
    // names. The two spellings of the first output differ only in the case of letters, which the
    // server ignores in unquoted names.
    const struct {
        const char* Log;
        const char* Id;
        const char* Gen;
        const char* OutThe;
        const char* Out;
        const char* DateOutThe;
    } logs[] = {{"EventLog", "EventID", "gEventID", "outTheEventId", "outEventId", "outTheEventID"},
                {"DataLog", "DataID", "gDataID", "outTheDataID", "outDataID", "outTheDataID"}};
    for (const auto& l : logs) {
        const QString log = QString::fromLatin1(l.Log).toUpper();
        // Walks the newest ids downwards and keeps the last one met as the limit. With ids 1 to 10
        // and a count of 3 it meets 10, 9 and 8, and deletes everything below 8. With fewer rows
        // than the count the limit is the lowest id, and on an empty log it is 0, so nothing goes.
        // Up to 25 a count of 0 or less does nothing.
        QString count = QStringLiteral(
                            "CREATE OR ALTER PROCEDURE %1COUNTPURGE (inRecCount INTEGER) RETURNS (%2 INTEGER, %3 INTEGER) AS\n"
                            "BEGIN\n  %2 = 0;\n  %3 = 0;\n  IF (inRecCount > 0) THEN\n  BEGIN\n"
                            "    FOR SELECT FIRST (:inRecCount) %4 FROM %5 ORDER BY %4 DESC INTO :%3 DO\n      %2 = %3;\n"
                            "    DELETE FROM %5 WHERE %4 < :%2;\n  END\n")
                            .arg(log, l.OutThe, l.Out, l.Id, l.Log);
        if (v >= 26) {
            // GEN_ID with a step of 0 reads the generator without moving it. At 500 the limit
            // becomes 501 and every id up to 500 is deleted, while the next new row still gets a
            // higher id than all before.
            count += QStringLiteral("  ELSE\n  BEGIN\n    %1 = GEN_ID(%2, 0) + 1;\n    DELETE FROM %3 WHERE %4 < :%1;\n  END\n")
                         .arg(l.OutThe, l.Gen, l.Log, l.Id);
        }
        count += QStringLiteral("END");
        QString date = QStringLiteral("CREATE OR ALTER PROCEDURE %1DATEPURGE (inPurgeDate TIMESTAMP, inDayCount INTEGER) "
                                      "RETURNS (%2 INTEGER, %3 INTEGER) AS\nBEGIN\n  %2 = 0;\n  %3 = 0;\n")
                           .arg(log, l.DateOutThe, l.Out);
        if (v >= 26) {
            // With a day count above 0 the date alone decides and both outputs stay 0; a row
            // stamped exactly at the date goes too. Otherwise the outputs are those of the count
            // purge.
            date += QStringLiteral("  IF (inDayCount > 0) THEN\n    DELETE FROM %1 WHERE theTimeStamp <= :inPurgeDate;\n"
                                   "  ELSE\n    EXECUTE PROCEDURE %2COUNTPURGE(0) RETURNING_VALUES :%3, :%4;\nEND")
                        .arg(l.Log, log, l.DateOutThe, l.Out);
        } else {
            // Up to 25 the day count is accepted but plays no part: the date decides alone.
            date += QStringLiteral("  DELETE FROM %1 WHERE theTimeStamp <= :inPurgeDate;\nEND").arg(l.Log);
        }
        // The count purge comes first because from 26 the date purge calls it by name.
        texts << count << date;
    }
    return texts;
}

QString MorraAnalogProc(const QString& name, bool strings, int v)
{
    // The selection of one device, the last id and the time window comes from DataWhere, as for
    // the data log. Every type here is fixed, since the procedure is first made at 24.
    std::vector<TCol> cols{{"anrDataID", "INTEGER", "DATAID"},
                           {"anrTimeStamp", "TIMESTAMP", "THETIMESTAMP"},
                           {"anrLOGTYPE", "INTEGER", "LOGTYPEID"},
                           {"anrRECORDNUMBER", "INTEGER", "RECORDNUMBER"},
                           {"anrSTRINGNUMBER", "INTEGER", "STRINGNUMBER"},
                           {"anrTHECURRENT", "FLOAT", "THECURRENT"},
                           {"anrSTRINGTEMP", "FLOAT", "STRINGTEMP"},
                           {"anrAMBIENTTEMP", "FLOAT", "AMBIENTTEMP"},
                           {"anrAmpHrsD", "INTEGER", "AmpHrsD"}};
    // For strings, the row has 25 columns for the single blocs, as many as step 23 to 24 puts into
    // the table; a change of this number needs both places. For the battery, one average takes
    // their place.
    if (strings) {
        for (int i = 1; i <= 25; ++i)
            cols.push_back({QStringLiteral("anrBLOCV%1").arg(i), "INTEGER", QStringLiteral("BLOCV%1").arg(i)});
    } else {
        cols.push_back({"anrAverageBlocVoltage", "FLOAT", "AverageBlocVoltage"});
    }
    cols.push_back({"anrNote", "BLOB", "Note"});
    cols.push_back({"anrDischargeNumber", "INTEGER", "DischargeNumber"});
    // Both variants apply the string filter, so the battery view also shows only rows of listed
    // strings.
    return SelectProc(name, DataParams(v), cols, "MorraAnalogValues",
                      DataWhere("RPSID", "THETIMESTAMP", "DATAID", v) + (" AND STRINGNUMBER IN " + kStringFilter), v);
}

QString LifeTimeProc(const QString& name, const QString& p, int v)
{
    // The prefix does double duty: it names the outputs and chooses the variant. "bltc" reads the
    // battery, "boltc" the blocs, and any other prefix, in practice "sltc", the strings.
    const bool battery = p == QLatin1String("bltc");
    const bool bloc = p == QLatin1String("boltc");
    std::vector<TCol> cols{{p + "DataID", "INTEGER", "DataID"}, {p + "TimeStamp", "TIMESTAMP", "theTimeStamp"}};
    if (!battery)
        cols.push_back({p + "StringNumber", "INTEGER", "StringNumber"});
    if (bloc)
        cols.push_back({p + "BlocNumber", "INTEGER", "BlocNumber"});
    Append(cols, {{p + "EstimatedCap", "INTEGER", "EstimatedCapacity"},
                  {p + "PreciseCap", "INTEGER", "PreciseCapacity"},
                  {p + "SOH", "INTEGER", "SOH"}});
    // The times of the three separate estimates are given for strings and blocs only; the battery
    // has just the time of the row.
    if (!battery) {
        Append(cols, {{p + "EstimatedCapTimeStamp", "TIMESTAMP", "EstCapTimeStamp"},
                      {p + "PreciseCapTimeStamp", "TIMESTAMP", "PrecCapTimeStamp"},
                      {p + "SOHTimeStamp", "TIMESTAMP", "SOHTimeStamp"}});
    }
    cols.push_back({p + "Note", "BLOB", "Note"});
    TWhere where = DataWhere("RPSID", "theTimeStamp", "DataID", v);
    // The battery's rows are those with string number 0, and they are read without regard to the
    // string filter.
    if (battery)
        where = where + QStringLiteral(" AND StringNumber = 0");
    else
        where = where + QStringLiteral(" AND StringNumber IN ") + kStringFilter;
    // A bloc must pass both filters: its string has to be listed in one table and its own number
    // in the other.
    if (bloc)
        where = where + QStringLiteral(" AND BlocNumber IN (SELECT BlocNumber FROM MorraBlocFilterList)");
    // From 29 a string's view leaves out rows that belong to a bloc. Before that, a bloc's row of
    // a listed string came out there as well, with nothing to tell it apart.
    if (!battery && !bloc && v >= 29)
        where = where + QStringLiteral(" AND BlocNumber IS NULL");
    return SelectProc(name, DataParams(v), cols, "MorraLifeTimeValues", where, v);
}

QStringList TenProcedures(int v)
{
    // The same ten procedures as in kTenNames, so a step may drop by that list and create by this
    // one. Their texts name tables and columns of the given version, which a step must have made
    // before it sends them.
    return {SystemEvents(v),          SystemAlarmEvents(v),  RectifierAlarmEvents(v),      ControlFunctionEvents(v),
            ConfigChangeEvents(v),    RealtimeChangeEvents(v), LoggedChannelChangeEvents(v), AllAlarmEvents(v),
            AllEvents(v),             DataLogRecords(v)};
}

// In capitals because step 35 to 36 compares these names directly with those stored by the server.
const QStringList kTenNames{"SYSTEMEVENTS",         "SYSTEMALARMEVENTS",         "RECTIFIERALARMEVENTS",
                            "CONTROLFUNCTIONEVENTS", "CONFIGCHANGEEVENTS",        "REALTIMECHANGEEVENTS",
                            "LOGGEDCHANNELCHANGEEVENTS", "ALLALARMEVENTS",        "ALLEVENTS",
                            "DATALOGRECORDS"};

QString InsertEventType(int id, const QString& description)
{
    // A quote inside the text would end the SQL literal early, so it is doubled. This matters
    // above all for translated descriptions, whose wording is not known here.
    QString quoted = description;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("INSERT INTO EventType (EventTypeID, Description) VALUES (%1, '%2')").arg(id).arg(quoted);
}

QString GroupName(int n)
{
    // Groups 2 to 127 keep their own number, and the reserved ones count from 1 again: 127 is
    // "User Specified Group 127", 128 is "Reserved 1" and 255 is "Reserved 128".
    if (n == 1)
        return TranslateText(QStringLiteral("General"));
    if (n <= 127)
        return TranslateFormat(QStringLiteral("User Specified Group %d"), {n});
    return TranslateFormat(QStringLiteral("Reserved %d"), {n - 127});
}

// The helpers the steps are written with. All go through TSingleUpgrade's methods or its
// statement, so the rule of metadata first and rows last holds for everything sent by Run, Procs
// and DropProcs.
class TStepBase : public TSingleUpgrade {
public:
    using TSingleUpgrade::TSingleUpgrade;

protected:
    // Every statement is judged by itself, so one list may hold metadata followed by rows. The
    // reverse order throws at the first metadata statement after a changed row.
    void Run(const QStringList& statements)
    {
        for (const QString& s : statements)
            ExecuteStatement(s);
    }
    void Procs(const QStringList& texts)
    {
        // Kept apart from Run because a body's ":name" references must not be read as parameters.
        for (const QString& s : texts)
            ExecuteProcedure(s);
    }
    void DropProcs(const QStringList& names)
    {
        // A procedure that is already gone is skipped, so an interrupted step can start over from
        // its first line.
        for (const QString& n : names)
            ExecuteStatement(QStringLiteral("DROP PROCEDURE ") + n);
    }
    void Progress(int position)
    {
        // Without a user interface the position is dropped. The window must have been opened by a
        // TProgressWindow in the step.
        if (IUpgradeUserInterface* ui = GetUpgradeUserInterface())
            ui->SetProgress(position);
    }
    // The table's Note column, VARCHAR until 22, made a BLOB through NoteBlob (see 21 to 22).
    void NoteToBlob(const QString& table)
    {
        // The type of Note tells how far an earlier run came. A VARCHAR means the copy is still to
        // be made or repeated; no column at all means the run ended after the drop; a BLOB means
        // the rename is done. The table name must be in capitals to be found.
        const QString noteType = Column(QStringLiteral(
            "SELECT f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
            "WHERE r.RDB$RELATION_NAME = '%1' AND r.RDB$FIELD_NAME = 'NOTE'").arg(table)).value(0);
        constexpr int kBlobType = 261;
        // Empty when the table has no Note column, in which case only the rename below is left to
        // do.
        if (!noteType.isEmpty() && noteType.toInt() != kBlobType) {
            Run({QStringLiteral("ALTER TABLE %1 ADD NoteBlob BLOB").arg(table)});
            // A blank note is left out, as the program never showed one.
            ExecuteCommittedData(QStringLiteral("UPDATE %1 SET NoteBlob = Note WHERE TRIM(Note) <> ''").arg(table));
            Run({QStringLiteral("ALTER TABLE %1 DROP Note").arg(table)});
        }
        // Reached in all cases: it is skipped by itself when NoteBlob is gone and Note exists.
        Run({QStringLiteral("ALTER TABLE %1 ALTER NoteBlob TO Note").arg(table)});
    }
    // The first column of every row of a query.
    QStringList Column(const QString& select)
    {
        // All rows are collected before the statement is closed, so a caller may send other
        // statements while it goes through the result. Values are trimmed because the system
        // tables pad names with blanks.
        QStringList values;
        Sql.Close();
        Sql.SetSQL(select);
        for (Sql.ExecQuery(); !Sql.Eof(); Sql.Next())
            values << Sql.Fields(0).AsString().trimmed();
        Sql.Close();
        return values;
    }
};

// The step's progress window, ended when the step ends or fails.
struct TProgressWindow {
    // A step declares it as a local variable, so the window closes on return and on an exception
    // alike.
    TProgressWindow()
    {
        if (IUpgradeUserInterface* ui = GetUpgradeUserInterface())
            ui->BeginProgress();
    }
    ~TProgressWindow()
    {
        if (IUpgradeUserInterface* ui = GetUpgradeUserInterface())
            ui->EndProgress();
    }
};

// Declares a step with nothing but its Execute. The name is not free: GetFromVersion and
// GetToVersion read the two numbers out of it, so both need two digits, in the places they have in
// TDBUpgrade05to20.
#define OVD_STEP(Name)                                         \
    class Name : public TStepBase {                            \
    public:                                                    \
        using TStepBase::TStepBase;                            \
        void Execute() override;                               \
    };

// The numbers must link up, each step starting where another ends. There is none from 6 to 19, so
// a database that reports such a version is refused.
OVD_STEP(TDBUpgrade01to02)
OVD_STEP(TDBUpgrade02to03)
OVD_STEP(TDBUpgrade03to04)
OVD_STEP(TDBUpgrade04to05)
OVD_STEP(TDBUpgrade05to20)
OVD_STEP(TDBUpgrade20to21)
OVD_STEP(TDBUpgrade21to22)
OVD_STEP(TDBUpgrade22to23)
OVD_STEP(TDBUpgrade23to24)
OVD_STEP(TDBUpgrade24to25)
OVD_STEP(TDBUpgrade25to26)
OVD_STEP(TDBUpgrade26to27)
OVD_STEP(TDBUpgrade27to28)
OVD_STEP(TDBUpgrade28to29)
OVD_STEP(TDBUpgrade29to30)
OVD_STEP(TDBUpgrade30to31)
OVD_STEP(TDBUpgrade31to32)
OVD_STEP(TDBUpgrade32to33)
OVD_STEP(TDBUpgrade33to34)
OVD_STEP(TDBUpgrade34to35)
OVD_STEP(TDBUpgrade35to36)
OVD_STEP(TDBUpgrade36to37)

void TDBUpgrade01to02::Execute()
{
    // The table commits at once; the event type and the first version row wait and are committed
    // by SetVersion, which turns 1 into 2 in the same transaction. A run cut in between leaves an
    // empty Version table, which ReadVersion takes for version 1, so the step runs again and skips
    // the CREATE.
    Run({QStringLiteral("CREATE TABLE Version (TheVersion INTEGER NOT NULL)"),
         InsertEventType(18, TranslateText(QStringLiteral("Monitor Reset"))),
         QStringLiteral("INSERT INTO Version (TheVersion) VALUES (01)")});
    SetVersion(2);
}

void TDBUpgrade02to03::Execute()
{
    // Changes nothing but the number; the step is needed so that the chain has no gap at 2.
    SetVersion(3);
}

void TDBUpgrade03to04::Execute()
{
    // Sends the whole-log and the new-rows variant together, so both return the same list of event
    // types.
    Procs({FirstSchemaSystemEvents(false), FirstSchemaSystemEvents(true)});
    SetVersion(4);
}

void TDBUpgrade04to05::Execute()
{
    // The column must exist before the two procedures that select it are created.
    Run({QStringLiteral("ALTER TABLE DataLog ADD Reserved1 INTEGER")});
    Procs({FirstSchemaDataLogRecords(false), FirstSchemaDataLogRecords(true)});
    SetVersion(5);
}

void TDBUpgrade05to20::Execute()
{
    // The procedures go before the tables they read are altered. Those with a "NEW" name are not
    // made again; the others return further down with the last id as a parameter. The list leaves
    // out the two for realtime and logged channel changes, which are first made by this step.
    DropProcs({"ALLALARMEVENTS", "ALLEVENTS", "CONFIGCHANGEEVENTS", "CONTROLFUNCTIONEVENTS", "DATALOGRECORDS",
               "NEWALLALARMEVENTS", "NEWALLEVENTS", "NEWCONFIGCHANGEEVENTS", "NEWCONTROLFUNCTIONEVENTS",
               "NEWDATALOGRECORDS", "NEWRECTIFIERALARMEVENTS", "NEWSYSTEMALARMEVENTS", "NEWSYSTEMEVENTS",
               "RECTIFIERALARMEVENTS", "SYSTEMALARMEVENTS", "SYSTEMEVENTS", "EVENTLOGDATEPURGE", "DATALOGDATEPURGE",
               "EVENTLOGCOUNTPURGE", "DATALOGCOUNTPURGE"});
    // A table comes after those its foreign keys point to: the types, the status and Pontals
    // before PontalChannels, the channel states before LoggedChannelChange. A drop and a create of
    // the same index name form a pair: if a run ends between them, the next one skips the drop and
    // makes the index.
    Run({QStringLiteral("ALTER TABLE EventLog ADD GroupId INTEGER DEFAULT 0 NOT NULL"),
         QStringLiteral("DROP INDEX iRPSID"),
         QStringLiteral("CREATE UNIQUE INDEX iRpsID ON Rps (RpsID)"),
         QStringLiteral("DROP INDEX iRpsName"),
         QStringLiteral("CREATE INDEX iRpsName ON Rps (Name)"),
         QStringLiteral("CREATE TABLE ChannelTypes (ChannelTypeID dUniqueID NOT NULL, Description dDesc, "
                        "CONSTRAINT pkChannelTypes PRIMARY KEY (ChannelTypeID))"),
         QStringLiteral("CREATE UNIQUE INDEX iChannelTypesTypeID ON ChannelTypes (ChannelTypeID)"),
         QStringLiteral("CREATE TABLE ChannelGroups (ChannelGroupID dUniqueID NOT NULL, Description dDesc, "
                        "CONSTRAINT pkChannelGroups PRIMARY KEY (ChannelGroupID))"),
         QStringLiteral("CREATE UNIQUE INDEX iChannelGroupID ON ChannelGroups (ChannelGroupID)"),
         QStringLiteral("CREATE TABLE ChannelStatus (ChannelStatusID dUniqueID NOT NULL, Description dDesc, "
                        "CONSTRAINT pkChannelStatus PRIMARY KEY (ChannelStatusID))"),
         QStringLiteral("CREATE UNIQUE INDEX iChannelStatusID ON ChannelStatus (ChannelStatusID)"),
         QStringLiteral("CREATE TABLE Pontals (PontalID dUniqueID NOT NULL, ValueTableName VARCHAR(20), "
                        "CONSTRAINT pkPontals PRIMARY KEY (PontalID), CONSTRAINT fkPontalsRps FOREIGN KEY (PontalID) "
                        "REFERENCES Rps (RpsID) ON UPDATE CASCADE ON DELETE CASCADE)"),
         QStringLiteral("CREATE UNIQUE INDEX iPontalID ON Pontals (PontalID)"),
         QStringLiteral("CREATE TABLE PontalChannels (ChannelFieldName VARCHAR(20) NOT NULL, PontalID dUniqueID NOT NULL, "
                        "RpsID dUniqueID NOT NULL, ChannelNumber dUniqueID NOT NULL, ChannelTypeID dUniqueID NOT NULL, "
                        "ChannelGroupID dUniqueID NOT NULL, AlphaLabel dDesc, Units dDesc, ThePrecision INTEGER, "
                        "ChannelStatusID dUniqueID NOT NULL, CONSTRAINT pkPontalChannels PRIMARY KEY (PontalID, ChannelFieldName), "
                        "CONSTRAINT fkPontalChannelsPontal FOREIGN KEY (PontalID) REFERENCES Pontals (PontalID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE, "
                        "CONSTRAINT fkPontalChannelsType FOREIGN KEY (ChannelTypeID) REFERENCES ChannelTypes (ChannelTypeID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE, "
                        "CONSTRAINT fkPontalChannelsStatus FOREIGN KEY (ChannelStatusID) REFERENCES ChannelStatus (ChannelStatusID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE)"),
         QStringLiteral("CREATE UNIQUE INDEX iChannelFieldName ON PontalChannels (ChannelFieldName)"),
         QStringLiteral("CREATE GENERATOR gPontalEventID"),
         QStringLiteral("CREATE TABLE Digital_State (StateID dUniqueID NOT NULL, Description VARCHAR(50), "
                        "CONSTRAINT pkDigital_State PRIMARY KEY (StateID))"),
         QStringLiteral("CREATE TABLE LoggedChannelStates (StateID dUniqueID NOT NULL, Description dDesc, "
                        "CONSTRAINT pkLoggedChannelStates PRIMARY KEY (StateID))"),
         QStringLiteral("CREATE UNIQUE INDEX iLoggedChannelStatesStateID ON LoggedChannelStates (StateID)"),
         QStringLiteral("CREATE TABLE LoggedChannelChange (EventID dUniqueID NOT NULL, AlphaLabel dDesc NOT NULL, "
                        "NewStateID INTEGER NOT NULL, ChannelNumber INTEGER NOT NULL, ChannelTypeID INTEGER NOT NULL, "
                        "SourceRpsID INTEGER NOT NULL, CONSTRAINT pkLoggedChannelChange PRIMARY KEY (EventID), "
                        "CONSTRAINT fkLoggedChannelChangeEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE, "
                        "CONSTRAINT fkLoggedChannelChangeState FOREIGN KEY (NewStateID) REFERENCES LoggedChannelStates (StateID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE, "
                        "CONSTRAINT fkLoggedChannelChangeType FOREIGN KEY (ChannelTypeID) REFERENCES ChannelTypes (ChannelTypeID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE, "
                        "CONSTRAINT fkLoggedChannelChangeRps FOREIGN KEY (SourceRpsID) REFERENCES Rps (RpsID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE)"),
         QStringLiteral("CREATE INDEX iLoggedChannelChangeEventID ON LoggedChannelChange (EventID)"),
         QStringLiteral("CREATE TABLE Alarm_State (StateID dUniqueID NOT NULL, Description VARCHAR(50), "
                        "CONSTRAINT pkAlarm_State PRIMARY KEY (StateID))"),
         QStringLiteral("CREATE TABLE RealtimeChange (EventID dUniqueID NOT NULL, RealtimeItem VARCHAR(256) NOT NULL, "
                        "OldValue VARCHAR(256) NOT NULL, NewValue VARCHAR(256) NOT NULL, "
                        "CONSTRAINT pkRealtimeChange PRIMARY KEY (EventID), "
                        "CONSTRAINT fkRealtimeChangeEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE)"),
         QStringLiteral("CREATE INDEX iRealtimeChangeEventID ON RealtimeChange (EventID)")});
    // Collected here and run last, because once a row has changed the step may no longer touch the
    // metadata, and tables and procedures are still to come.
    QStringList rows;
    const char* channelTypes[] = {"Analog Summation",        "Internal Analog Input",   "External Analog Input",
                                  "External Analog Output",  "Analog State",            "Digital State",
                                  "Internal Digital Input",  "External Digital Input",  "Frequency Input",
                                  "Internal Digital Output", "External Digital Output", "System Alarm"};
    // A type's number is its place in the array, from 0 for "Analog Summation" to 11 for "System
    // Alarm". Reordering the texts would change the meaning of stored numbers.
    for (int i = 0; i < 12; ++i)
        rows << QStringLiteral("INSERT INTO ChannelTypes VALUES (%1, '%2')").arg(i).arg(QLatin1String(channelTypes[i]));
    rows << QStringLiteral("INSERT INTO ChannelGroups VALUES (0, 'Unspecified Group')");
    // Together with group 0 above this gives 256 groups. The names may be translated, so quotes in
    // them are doubled as in InsertEventType.
    for (int n = 1; n <= 255; ++n) {
        QString name = GroupName(n);
        name.replace(QLatin1Char('\''), QStringLiteral("''"));
        rows << QStringLiteral("INSERT INTO ChannelGroups VALUES (%1, '%2')").arg(n).arg(name);
    }
    rows << "INSERT INTO ChannelStatus VALUES (0, 'Enabled')" << "INSERT INTO ChannelStatus VALUES (1, 'Disabled')"
         << "INSERT INTO Digital_State VALUES (150, 'active')" << "INSERT INTO Digital_State VALUES (151, 'inactive')"
         << "INSERT INTO Digital_State VALUES (152, 'indeterminate')" << "INSERT INTO Alarm_State VALUES (1, 'inactive')"
         << "INSERT INTO Alarm_State VALUES (2, 'active')"
         << "INSERT INTO LoggedChannelStates VALUES (0, 'Added to database')"
         << "INSERT INTO LoggedChannelStates VALUES (1, 'Deleted from database')"
         << "INSERT INTO LoggedChannelStates VALUES (2, 'Enabled')"
         << "INSERT INTO LoggedChannelStates VALUES (3, 'Disabled')" << InsertEventType(19, "Logged Channel Change")
         << InsertEventType(20, "Realtime Change");
    // Needs the new tables, since the texts name LoggedChannelChange, RealtimeChange and the
    // GroupId column.
    Procs(TenProcedures(20));
    Procs(Purges(20));
    // The rows stay uncommitted until SetVersion, so a run cut here does not insert them twice.
    Run(rows);
    SetVersion(20);
}

void TDBUpgrade20to21::Execute()
{
    // From 21 on the text fills in the details of types 19 and 20, which the version made for 20
    // returned with neutral values.
    Procs({AllEvents(21)});
    SetVersion(21);
}

// The notes become BLOBs. Each log's notes are copied to a new column, committed, before the old
// column goes and the new one takes its name: a run cut anywhere leaves every note in one of the
// two, and the next run goes on from the columns it finds.
void TDBUpgrade21to22::Execute()
{
    // Ended by its destructor, also when one of the copies below fails.
    TProgressWindow window;
    // They read the Note columns, and the server refuses to drop a column that a procedure still
    // uses.
    DropProcs(kTenNames);
    Progress(5);
    // Names in capitals, as NoteToBlob looks them up in the system tables. The two logs are
    // independent: if a run ends after the first, the next finds its note to be a BLOB already and
    // goes on to the second.
    NoteToBlob(QStringLiteral("EVENTLOG"));
    Progress(50);
    NoteToBlob(QStringLiteral("DATALOG"));
    Progress(90);
    // Reads the generator with a step of 0, so asking for the last id does not use one up.
    Procs({QStringLiteral("CREATE OR ALTER PROCEDURE GetLastDataID RETURNS (DataID INTEGER) AS\nBEGIN\n"
                          "  DataID = GEN_ID(gDataID, 0);\nEND")});
    Run({QStringLiteral("CREATE TABLE DATERESTRICTION (GREATERTHAN TIMESTAMP, LESSTHAN TIMESTAMP)")});
    // Made again with BLOB notes but still without a time window in their parameters; that comes
    // at 23.
    Procs(TenProcedures(22));
    Progress(100);
    SetVersion(22);
}

void TDBUpgrade22to23::Execute()
{
    // The procedures get new parameters here: from 23 the time window is passed in with every
    // call, and the DATERESTRICTION table that step 21 to 22 made is removed.
    DropProcs(kTenNames);
    Run({QStringLiteral("DROP TABLE DATERESTRICTION")});
    Procs(TenProcedures(23));
    SetVersion(23);
}

void TDBUpgrade23to24::Execute()
{
    // Each piece ends in a comma and a blank, so the text fits straight in front of
    // AverageBlocVoltage. The names BLOCV1 to BLOCV25 are those MorraAnalogProc selects.
    QString blocs;
    for (int i = 1; i <= 25; ++i)
        blocs += QStringLiteral("BLOCV%1 INTEGER, ").arg(i);
    // Tables come before the indexes on them. MorraStringBlocAlarm is made without a description,
    // which step 27 to 28 adds. The last pairs drop and rebuild indexes of State and Rps under the
    // same names; each drop has to stay directly before its create.
    QStringList statements{
        QStringLiteral("CREATE GENERATOR gMorraLifeTimeValuesID"),
        QStringLiteral("CREATE GENERATOR gMorraAnalogValuesID"),
        QStringLiteral("CREATE TABLE MorraAnalogValues (DATAID dUniqueID NOT NULL, RPSID dUniqueID NOT NULL, "
                       "LOGTYPEID INTEGER NOT NULL, THETIMESTAMP TIMESTAMP NOT NULL, RECORDNUMBER INTEGER, "
                       "STRINGNUMBER INTEGER, THECURRENT FLOAT, STRINGTEMP FLOAT, AmpHrsD INTEGER, AMBIENTTEMP FLOAT, %1"
                       "AverageBlocVoltage FLOAT, Note BLOB, DischargeNumber INTEGER, "
                       "CONSTRAINT pkMorraAnalogValues PRIMARY KEY (DATAID), CONSTRAINT fkMorraAnalogValuesRps "
                       "FOREIGN KEY (RPSID) REFERENCES Rps (RpsID) ON UPDATE CASCADE ON DELETE CASCADE)")
            .arg(blocs),
        QStringLiteral("CREATE INDEX iMorraAnalogValuesRpsId ON MorraAnalogValues (RpsId)"),
        QStringLiteral("CREATE INDEX iMorraAnalogValuesStringnumber ON MorraAnalogValues (StringNumber)"),
        QStringLiteral("CREATE INDEX iMorraAnalogValuesTimeStamp ON MorraAnalogValues (theTimeStamp)"),
        QStringLiteral("CREATE ASCENDING INDEX iMorraAnalogValuesTimeStampAsc ON MorraAnalogValues (theTimeStamp)"),
        QStringLiteral("CREATE DESCENDING INDEX iMorraAnalogValuesTimeStampDes ON MorraAnalogValues (theTimeStamp)"),
        QStringLiteral("CREATE TABLE MorraLifeTimeValues (DataID dUniqueID NOT NULL, RPSID dUniqueID NOT NULL, "
                       "theTimeStamp TIMESTAMP NOT NULL, StringNumber INTEGER, BlocNumber INTEGER, EstimatedCapacity INTEGER, "
                       "EstCapTimeStamp TIMESTAMP, PreciseCapacity INTEGER, PrecCapTimeStamp TIMESTAMP, SOH INTEGER, "
                       "SOHTimeStamp TIMESTAMP, Note BLOB, CONSTRAINT pkMorraLifeTimeValues PRIMARY KEY (DataID), "
                       "CONSTRAINT fkMorraLifeTimeValuesRps FOREIGN KEY (RPSID) REFERENCES Rps (RpsID) "
                       "ON UPDATE CASCADE ON DELETE CASCADE)"),
        QStringLiteral("CREATE TABLE MorraLatestLogNumbers (RpsId dUniqueID NOT NULL, StringNumber INTEGER NOT NULL, "
                       "DischargeRecordNumber INTEGER, DischargeLogNumber INTEGER, Weekly INTEGER, Yearly INTEGER, "
                       "PartialA INTEGER, PartialALogNumber INTEGER, PartialB INTEGER, PartialBLogNumber INTEGER, "
                       "CONSTRAINT pkMorraLatestLogNumbers PRIMARY KEY (RpsId, StringNumber), "
                       "CONSTRAINT fkMorraLatestLogNumbersRps FOREIGN KEY (RpsId) REFERENCES Rps (RpsID) "
                       "ON UPDATE CASCADE ON DELETE CASCADE)"),
        QStringLiteral("CREATE TABLE MorraLatestLifeTimeStamps (RpsId dUniqueID NOT NULL, StringNumber INTEGER NOT NULL, "
                       "EstimatedCap INTEGER, PreciseCap INTEGER, SOH INTEGER, "
                       "CONSTRAINT pkMorraLatestLifeTimeStamps PRIMARY KEY (RpsId, StringNumber), "
                       "CONSTRAINT fkMorraLatestLifeTimeStampsRps FOREIGN KEY (RpsId) REFERENCES Rps (RpsID) "
                       "ON UPDATE CASCADE ON DELETE CASCADE)"),
        QStringLiteral("CREATE TABLE MorraStringFilterList (StringNumber INTEGER)"),
        QStringLiteral("CREATE TABLE MorraBlocFilterList (BlocNumber INTEGER)"),
        QStringLiteral("CREATE TABLE MorraStringBlocAlarm (EventID dUniqueID NOT NULL, StateID dUniqueID NOT NULL, "
                       "AlarmNumber dUniqueID NOT NULL, PriorityID dUniqueID NOT NULL, String INTEGER, Bloc INTEGER, "
                       "CONSTRAINT pkMorraStringBlocAlarm PRIMARY KEY (EventID), "
                       "CONSTRAINT fkMorraStringBlocAlarmEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) "
                       "ON UPDATE CASCADE ON DELETE CASCADE, "
                       "CONSTRAINT fkMorraStringBlocAlarmState FOREIGN KEY (StateID) REFERENCES State (StateID) "
                       "ON UPDATE CASCADE ON DELETE CASCADE, "
                       "CONSTRAINT fkMorraStringBlocAlarmPriority FOREIGN KEY (PriorityID) REFERENCES Priority (PriorityID) "
                       "ON UPDATE CASCADE ON DELETE CASCADE)"),
        QStringLiteral("CREATE INDEX iMorraStringBlocAlarmEventId ON MorraStringBlocAlarm (EventID)"),
        QStringLiteral("CREATE TABLE MorraSystemEvent (EventID dUniqueID NOT NULL, String INTEGER, Bloc INTEGER, "
                       "CONSTRAINT pkMorraSystemEvent PRIMARY KEY (EventID), "
                       "CONSTRAINT fkMorraSystemEventEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) "
                       "ON UPDATE CASCADE ON DELETE CASCADE)"),
        QStringLiteral("CREATE INDEX iMorraSystemEventEventId ON MorraSystemEvent (EventID)"),
        QStringLiteral("ALTER TABLE EventLog ADD RecordNumber INTEGER"),
        QStringLiteral("ALTER TABLE DataLog ADD RecordNumber INTEGER"),
        QStringLiteral("DROP INDEX iStateID"),
        QStringLiteral("CREATE UNIQUE INDEX iStateID ON State (StateID)"),
        QStringLiteral("DROP INDEX iRpsID"),
        QStringLiteral("CREATE UNIQUE INDEX iRpsID ON Rps (RpsID)"),
        QStringLiteral("DROP INDEX iRpsName"),
        QStringLiteral("CREATE INDEX iRpsName ON Rps (Name)")};
    Run(statements);
    // The triggers are made with plain CREATE, so on a second run ExecuteProcedure finds them by
    // name and skips them. They set the id from the generator on every insert, whatever value the
    // statement gave, and therefore need the generators and tables made above.
    Procs({QStringLiteral("CREATE TRIGGER MorraAnalogValues_BEFOREINSERT FOR MorraAnalogValues ACTIVE BEFORE INSERT "
                          "POSITION 0 AS\nBEGIN\n  NEW.DATAID = GEN_ID(gMorraAnalogValuesID, 1);\nEND"),
           // Names are at most 31 characters long: this one loses its last letter.
           QStringLiteral("CREATE TRIGGER MorraLifeTimeValues_BEFOREINSER FOR MorraLifeTimeValues ACTIVE BEFORE INSERT "
                          "POSITION 0 AS\nBEGIN\n  NEW.DataID = GEN_ID(gMorraLifeTimeValuesID, 1);\nEND"),
           LifeTimeProc("BlocLifeTimeRecords", "boltc", 24), LifeTimeProc("StringLifeTimeRecords", "sltc", 24),
           LifeTimeProc("BatteryLifeTimeRecords", "bltc", 24),
           MorraAnalogProc("AnalogValuesStringRecords", true, 24),
           MorraAnalogProc("AnalogValuesBatteryRecords", false, 24), MorraStringBlocAlarmEvents(24)});
    // Their texts for 24 read RecordNumber, MorraStringBlocAlarm and MorraSystemEvent, all made by
    // the statements above.
    Procs(TenProcedures(24));
    // Last, because nothing but SetVersion may follow changed rows.
    Run({InsertEventType(21, "RTC Set"),
        InsertEventType(22, "Morra System Restart"),
        InsertEventType(23, "Config Database Initialised"),
        InsertEventType(24, "String/Bloc Alarm"),
        InsertEventType(25, "String Alarm"),
        InsertEventType(26, "Bloc Alarm"),
        InsertEventType(27, "Full Discharge Complete"),
        InsertEventType(28, "Partial Discharge Complete"),
        InsertEventType(29, "Discharge Table Initialised")});
    SetVersion(24);
}

void TDBUpgrade24to25::Execute()
{
    // No procedure returns this column, so none has to be made again.
    Run({QStringLiteral("ALTER TABLE Rps ADD LastRegisteredAppVersion VARCHAR(40)")});
    SetVersion(25);
}

void TDBUpgrade25to26::Execute()
{
    // From here on a count or a day count of 0 empties a log instead of leaving it alone or going
    // by the date. The parameters and outputs stay the same, so CREATE OR ALTER is enough.
    Procs(Purges(26));
    SetVersion(26);
}

void TDBUpgrade26to27::Execute()
{
    // The table must be there before the two procedures that read it for events of type 30. Its
    // foreign keys let a deleted event take its summary alarm along.
    Run({QStringLiteral("CREATE TABLE SummaryAlarm (EventID dUniqueID NOT NULL, StateID dUniqueID NOT NULL, "
                        "PriorityID dUniqueID NOT NULL, CONSTRAINT pkSummaryAlarm PRIMARY KEY (EventID), "
                        "CONSTRAINT fkSummaryAlarmEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE, "
                        "CONSTRAINT fkSummaryAlarmState FOREIGN KEY (StateID) REFERENCES State (StateID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE, "
                        "CONSTRAINT fkSummaryAlarmPriority FOREIGN KEY (PriorityID) REFERENCES Priority (PriorityID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE)"),
         QStringLiteral("CREATE INDEX iSummaryAlarmEventID ON SummaryAlarm (EventID)"),
         QStringLiteral("CREATE INDEX iSummaryAlarmStateID ON SummaryAlarm (StateID)"),
         QStringLiteral("DROP INDEX iStateID"),
         QStringLiteral("CREATE UNIQUE INDEX iStateID ON State (StateID)")});
    // The summary alarm changes only AllAlarmEvents and AllEvents; for the other two the text is
    // the same as at 24, and sending it again does no harm.
    Procs({RealtimeChangeEvents(27), AllAlarmEvents(27), AllEvents(27), ConfigChangeEvents(27)});
    Run({InsertEventType(30, "Summary Alarm")});
    SetVersion(27);
}

void TDBUpgrade27to28::Execute()
{
    // The three procedures below select the new column, so it has to be committed before they are
    // sent.
    Run({QStringLiteral("ALTER TABLE MorraStringBlocAlarm ADD Description dDesc")});
    Procs({AllEvents(28), AllAlarmEvents(28), MorraStringBlocAlarmEvents(28)});
    SetVersion(28);
}

void TDBUpgrade28to29::Execute()
{
    // Only the view of the strings changes: it now leaves out the rows that carry a bloc number.
    Procs({LifeTimeProc("StringLifeTimeRecords", "sltc", 29)});
    SetVersion(29);
}

void TDBUpgrade29to30::Execute()
{
    // Added before DataLogRecords is sent, whose text for 30 returns it as the last output.
    Run({QStringLiteral("ALTER TABLE DataLog ADD AuxTemp FLOAT")});
    Procs({DataLogRecords(30)});
    SetVersion(30);
}

void TDBUpgrade30to31::Execute()
{
    // RCPCommand comes first because AllEvents for 31 fills the description of type 31 from it.
    Run({QStringLiteral("ALTER TABLE Rps ADD LatestEventlogTimeStamp TIMESTAMP"),
         QStringLiteral("CREATE TABLE RCPCommand (EventID dUniqueID NOT NULL, Description dDesc, "
                        "CONSTRAINT pkRCPCommand PRIMARY KEY (EventID), "
                        "CONSTRAINT fkRCPCommandEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) "
                        "ON UPDATE CASCADE ON DELETE CASCADE)")});
    Procs({SystemEvents(31), AllEvents(31)});
    // Type 32 appears in SystemEvents, type 31 does not: it is returned by AllEvents, with its
    // description.
    Run({InsertEventType(31, "RCP Command"), InsertEventType(32, "Database updated")});
    SetVersion(31);
}

void TDBUpgrade31to32::Execute()
{
    // Only names the type. The procedures stay as they are, and SystemEvents returns type 33 from
    // 35 on.
    Run({InsertEventType(33, "Logs Cleared")});
    SetVersion(32);
}

void TDBUpgrade32to33::Execute()
{
    // The order matters: 2 moves to 5 and 1 to 3 before the new 1, 2 and 4 are inserted, or the
    // numbers would clash. As all five wait for SetVersion, a run cut here starts again from the
    // old numbers; half of it committed would make the next run move the new priorities as well.
    // Foreign keys with ON UPDATE CASCADE carry the new numbers into the alarm rows.
    Run({QStringLiteral("UPDATE Priority SET PriorityID = 5 WHERE PriorityID = 2"),
         QStringLiteral("UPDATE Priority SET PriorityID = 3 WHERE PriorityID = 1"),
         QStringLiteral("INSERT INTO Priority (PriorityID, Description) VALUES (1, 'Critical')"),
         QStringLiteral("INSERT INTO Priority (PriorityID, Description) VALUES (2, 'Major')"),
         QStringLiteral("INSERT INTO Priority (PriorityID, Description) VALUES (4, 'Minor')")});
    SetVersion(33);
}

void TDBUpgrade33to34::Execute()
{
    TProgressWindow window;
    // DataLogRecords goes first because it selects Reserved1, and the column cannot be dropped
    // while it does.
    Run({QStringLiteral("DROP PROCEDURE DATALOGRECORDS"), QStringLiteral("ALTER TABLE DataLog DROP Reserved1"),
         QStringLiteral("ALTER TABLE DataLog ADD AhDischarged FLOAT")});
    Procs({DataLogRecords(34)});
    Progress(1);
    // Marks every row as not computed. It also goes through Run, which notes that rows are
    // pending; the queries sent directly below share the same transaction, so from here on any
    // metadata change in this step would throw.
    Run({QStringLiteral("UPDATE datalog set AhDischarged = -1")});
    Progress(3);
    std::vector<int> devices;
    // Reads the whole list first: the loop below gives the same statement new texts, which would
    // end a query still open.
    const auto readDevices = [&](const QString& text) {
        Sql.Close();
        Sql.SetSQL(text);
        for (Sql.ExecQuery(); !Sql.Eof(); Sql.Next())
            devices.push_back(Sql.Fields(0).AsInteger());
        Sql.Close();
    };
    // Stored for a row whose remaining capacity is unknown, so that it differs from a real 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty server name means a local database, whose rows are read and computed here one
    // device at a time. With a server the work is done by a few statements that run there, so the
    // rows need not travel.
    if (GetAppConfig().GetDataLogServer().isEmpty()) {
        readDevices(QStringLiteral("SELECT rpsid from rps"));
        for (size_t i = 0; i < devices.size(); ++i) {
            std::vector<std::pair<int, double>> rows;
            Sql.SetSQL(QStringLiteral("SELECT DataID, CapacityRemaining FROM DataLog WHERE RpsID = %1").arg(devices[i]));
            // The highest remaining capacity found is taken as the device's full capacity; -1
            // means none was found. With 80, 100 and a null, the capacity becomes 100 and the rows
            // get 20, 0 and NaN.
            double capacity = -1;
            for (Sql.ExecQuery(); !Sql.Eof(); Sql.Next()) {
                const double remaining = Sql.Fields(1).IsNull() ? nan : Sql.Fields(1).AsDouble();
                rows.emplace_back(Sql.Fields(0).AsInteger(), remaining);
                // NaN is tested explicitly so that unknown values visibly take no part in the
                // maximum.
                if (!std::isnan(remaining) && remaining > capacity)
                    capacity = remaining;
            }
            Sql.Close();
            if (capacity != -1) {
                // The text is set once and then run per row with new parameter values, and the
                // statement is closed before each new pair.
                Sql.SetSQL(QStringLiteral("UPDATE datalog SET AhDischarged = :ahd WHERE dataId = :dataid"));
                for (const auto& [id, remaining] : rows) {
                    Sql.Close();
                    Sql.ParamByName(QStringLiteral("ahd")).SetAsDouble(std::isnan(remaining) ? nan : capacity - remaining);
                    Sql.ParamByName(QStringLiteral("dataid")).SetAsInteger(id);
                    Sql.ExecQuery();
                }
            } else {
                // No row of the device had a usable value, so all of them are marked unknown in
                // one statement.
                Sql.SetSQL(QStringLiteral("UPDATE datalog SET AhDischarged = :nan WHERE Rpsid = ") + QString::number(devices[i]));
                Sql.ParamByName(QStringLiteral("nan")).SetAsDouble(nan);
                Sql.ExecQuery();
            }
            Sql.Close();
            Progress(3 + int(100 * (i + 1) / devices.size()));
        }
    } else {
        // First copies the usable values into the new column, where the maximum per device is then
        // taken. The rest keep the -1 set above.
        Run({QStringLiteral("UPDATE datalog set AhDischarged = CapacityRemaining where CapacityRemaining > -1")});
        Progress(10);
        std::vector<std::pair<int, double>> capacities;
        Sql.Close();
        Sql.SetSQL(QStringLiteral("SELECT Rpsid, MAX(AhDischarged) FROM datalog GROUP BY rpsid"));
        // The maxima are collected before any update, since the updates use the same statement. A
        // null maximum becomes -1 and is passed over below.
        for (Sql.ExecQuery(); !Sql.Eof(); Sql.Next())
            capacities.emplace_back(Sql.Fields(0).AsInteger(), Sql.Fields(1).IsNull() ? -1.0 : Sql.Fields(1).AsDouble());
        Sql.Close();
        for (size_t i = 0; i < capacities.size(); ++i) {
            // A device with nothing above -1 keeps its rows at -1. For the others all rows are
            // recomputed from CapacityRemaining: 80 and 100 with a maximum of 100 become 20 and 0,
            // and a null stays null.
            if (capacities[i].second > -1) {
                Sql.Close();
                Sql.SetSQL(QStringLiteral("UPDATE datalog SET AhDischarged = (:bc - CapacityRemaining) WHERE Rpsid = :rpsid"));
                Sql.ParamByName(QStringLiteral("bc")).SetAsDouble(capacities[i].second);
                Sql.ParamByName(QStringLiteral("rpsid")).SetAsInteger(capacities[i].first);
                Sql.ExecQuery();
                Sql.Close();
            }
            // Runs from 13 to 98 in equal parts: with two devices it shows 55 and then 98.
            Progress(13 + int(85 * (i + 1) / capacities.size()));
        }
    }
    Progress(100);
    // The new column's values land with the version.
    SetVersion(34);
}

void TDBUpgrade34to35::Execute()
{
    // The text for 35 adds types 33, 34 and 35; the first of them already has its row in EventType
    // from step 31 to 32.
    Procs({SystemEvents(35)});
    Run({InsertEventType(34, "OS Sleep"), InsertEventType(35, "OS Wake-up")});
    SetVersion(35);
}

// The log views at a plant's size. The device filter becomes each attachment's own table, keyed by
// device: the procedures look a row's device up in it rather than scan it for every row, and a
// reader finds its last filter still there. The procedures that read it are dropped with it and
// made again, and every log procedure finds new rows by the ids' index. Each Pontal value table
// gets the index of its EventIDs. Every statement commits on its own, so each part looks first at
// what a run that failed half-way left.
void TDBUpgrade35to36::Execute()
{
    // Any row will do: the queries select the constant 1, so a result that is not empty means the
    // object is there.
    const auto exists = [this](const QString& select) { return !Column(select).isEmpty(); };
    // The event procedures: the data-log one reads no device filter.
    for (const QString& name : kTenNames + QStringList{QStringLiteral("MORRASTRINGBLOCALARMEVENTS")}) {
        // The data-log procedure stays in place and is replaced by CREATE OR ALTER below. The
        // others must go first, as the server will not drop a table that procedures still read.
        if (name != QLatin1String("DATALOGRECORDS")
            && exists(QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '%1'").arg(name)))
            DropProcs({name});
    }
    // The old table has to go before the new one is made: the check for finished statements
    // compares names only and would take the old table for the new one. After an interrupted run
    // this drops the new table and makes it once more.
    if (exists(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'RPSFILTERLIST'")))
        Run({QStringLiteral("DROP TABLE RpsFilterList")});
    // The definition is shared, but each attachment sees only its own rows, which last past a
    // commit until it disconnects. The primary key gives the lookup by device and refuses a device
    // listed twice.
    Run({QStringLiteral("CREATE GLOBAL TEMPORARY TABLE RpsFilterList (RpsID dUniqueID NOT NULL, "
                        "CONSTRAINT pkRpsFilterList PRIMARY KEY (RpsID)) ON COMMIT PRESERVE ROWS")});
    Procs(TenProcedures(36));
    // Apart from the string and bloc alarms, these read no device filter and were not dropped;
    // they are sent again for the branch that finds new rows by id.
    Procs({MorraStringBlocAlarmEvents(36), LifeTimeProc("BlocLifeTimeRecords", "boltc", 36),
           LifeTimeProc("StringLifeTimeRecords", "sltc", 36), LifeTimeProc("BatteryLifeTimeRecords", "bltc", 36),
           MorraAnalogProc("AnalogValuesStringRecords", true, 36), MorraAnalogProc("AnalogValuesBatteryRecords", false, 36)});
    // Takes only tables that exist and lack their index. A ValueTableName of "Pontal7" is looked
    // up as PONTAL7 and its index as PONTAL7_EVENTID. If a run ends half-way, the tables already
    // done are no longer listed.
    const QStringList tables = Column(QStringLiteral(
        "SELECT TRIM(p.ValueTableName) FROM Pontals p WHERE EXISTS (SELECT 1 FROM RDB$RELATIONS r "
        "WHERE r.RDB$RELATION_NAME = UPPER(TRIM(p.ValueTableName))) AND NOT EXISTS (SELECT 1 FROM RDB$INDICES i "
        "WHERE i.RDB$INDEX_NAME = UPPER(TRIM(p.ValueTableName) || '_EventID'))"));
    for (const QString& table : tables)
        Run({CreatePontalEventIndexSql(table)});
    SetVersion(36);
}

// The descriptions the program writes of its alarms and commands take its whole message. The
// procedures that return them are dropped first and made again with the wider outputs.
void TDBUpgrade36to37::Execute()
{
    // These are the procedures whose output type comes from DescriptionType; the rest keep their
    // text from 36. AllEvents also reads RCPCommand, whose column is widened below.
    DropProcs({QStringLiteral("SYSTEMALARMEVENTS"), QStringLiteral("RECTIFIERALARMEVENTS"),
               QStringLiteral("CONTROLFUNCTIONEVENTS"), QStringLiteral("ALLALARMEVENTS"), QStringLiteral("ALLEVENTS"),
               QStringLiteral("MORRASTRINGBLOCALARMEVENTS")});
    // Widening a column to the width it has is no change: a run cut half-way does it again.
    for (const char* table : {"SystemAlarm", "RectifierAlarm", "ControlFunction", "RCPCommand", "MorraStringBlocAlarm"})
        Run({QStringLiteral("ALTER TABLE %1 ALTER Description TYPE VARCHAR(%2)").arg(QLatin1String(table)).arg(kEventDescriptionLength)});
    // Sent after all the columns are widened. Outputs and columns take their width from the same
    // constant, 2000 characters, so they cannot drift apart.
    Procs({SystemAlarmEvents(37), RectifierAlarmEvents(37), ControlFunctionEvents(37), AllAlarmEvents(37), AllEvents(37),
           MorraStringBlocAlarmEvents(37)});
    SetVersion(37);
}

template <class T>
std::unique_ptr<TSingleUpgrade> Make(TIBSQL& sql)
{
    // Gives every step class a plain function of the type that TUpgradeStep::Create points to;
    // RunStep calls it with the upgrade's statement.
    return std::make_unique<T>(sql);
}

}  // namespace

// Turns the class name into text as well, and the versions are read from that text: renaming a
// class changes where its step stands in the chain.
#define OVD_ROW(Name, Backup) {#Name, Backup, &Make<Name>}

const std::vector<TUpgradeStep>& UpgradeSteps()
{
    // Steps are found by their numbers, and the flag only decides whether a backup is asked for
    // before the first one runs. A new step needs its class, a row here and kCurrentSchemaVersion
    // raised to its target: the upgrade stops at that constant, and the backup check starts from
    // it.
    static const std::vector<TUpgradeStep> steps{
        OVD_ROW(TDBUpgrade01to02, false), OVD_ROW(TDBUpgrade02to03, false), OVD_ROW(TDBUpgrade03to04, false),
        OVD_ROW(TDBUpgrade04to05, true),  OVD_ROW(TDBUpgrade05to20, true),  OVD_ROW(TDBUpgrade20to21, false),
        OVD_ROW(TDBUpgrade21to22, true),  OVD_ROW(TDBUpgrade22to23, true),  OVD_ROW(TDBUpgrade23to24, true),
        OVD_ROW(TDBUpgrade24to25, false), OVD_ROW(TDBUpgrade25to26, false), OVD_ROW(TDBUpgrade26to27, true),
        OVD_ROW(TDBUpgrade27to28, true),  OVD_ROW(TDBUpgrade28to29, false), OVD_ROW(TDBUpgrade29to30, true),
        OVD_ROW(TDBUpgrade30to31, true),  OVD_ROW(TDBUpgrade31to32, false), OVD_ROW(TDBUpgrade32to33, false),
        OVD_ROW(TDBUpgrade33to34, true),  OVD_ROW(TDBUpgrade34to35, false), OVD_ROW(TDBUpgrade35to36, false),
        OVD_ROW(TDBUpgrade36to37, false)};
    return steps;
}

}  // namespace ovd
