#pragma once
// The event log of a plant, shared by the event-log benchmarks: a kept database of a million events
// of 10,000 RPSs and of the program itself, and the RPS list that names those devices, over which
// a view reads every device and the program's own events (10,001 ids in its filter).

#include "../../fuzz/FuzzRps.h"
#include "../BenchDatabase.h"
#include "ViewBenchFigures.h"

#include "core/IntList.h"
#include "devices/framework/RpsList.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace ovd::bench {

inline constexpr int kPlantEvents = 1000000;
inline constexpr int kPlantDevices = 10000;
inline constexpr int kFirstPlantDevice = 1000;

inline QString PlantDatabasePath()
{
    return KeptDatabasePath(QStringLiteral("EventLogPlant-v1.fdb"));
}

// Made from the template and upgraded by the program; then the devices' rows and the events in one
// EXECUTE BLOCK through isql-fb, one second apart from 1 January 2026. Of every ten events: three
// system alarms and two configuration changes of a device (the procedure's detail selects run),
// one event with a note, four of the program's own (startup, shutdown, log-on, log-off). Events
// go to the devices in turn, every device in every ten thousand.
inline bool MakePlantDatabase()
{
    const QString path = PlantDatabasePath();
    if (const QString error = MakeUpgradedDatabase(QFileInfo(path).absolutePath(), path); !error.isEmpty()) {
        Out() << error << Qt::endl;
        return false;
    }
    const QString fill = QStringLiteral(
        "SET TERM ^;\n"
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE k INTEGER; DECLARE t INTEGER; DECLARE id INTEGER;\n"
        "DECLARE rps INTEGER; DECLARE note VARCHAR(256); DECLARE usr CHAR(15); BEGIN\n"
        "  WHILE (i < %2) DO BEGIN\n"
        "    INSERT INTO Rps (RpsID, Name) VALUES (%3 + :i, 'RPS-' || (%3 + :i));\n"
        "    i = i + 1;\n"
        "  END\n"
        "  i = 0;\n"
        "  WHILE (i < %1) DO BEGIN\n"
        "    k = MOD(i, 10); note = NULL;\n"
        "    usr = CASE MOD(i, 7) WHEN 0 THEN 'Operator' WHEN 1 THEN 'Supervisor' WHEN 2 THEN 'Night Shift'\n"
        "      WHEN 3 THEN 'Maintenance' WHEN 4 THEN 'Engineer 2' WHEN 5 THEN 'Engineer 10' ELSE 'System' END;\n"
        "    t = CASE WHEN k < 3 THEN 5 WHEN k < 5 THEN 10 ELSE 1 + MOD(i, 4) END;\n"
        "    rps = CASE WHEN k < 6 THEN %3 + MOD(i / 10 * 6 + k, %2) ELSE -1 END;\n"
        "    IF (k = 5) THEN note = 'Checked on site, call ' || MOD(i, 1000);\n"
        "    INSERT INTO EventLog (RpsID, UserID, theTimeStamp, EventTypeID, NoteID, Note, GroupId, RecordNumber)\n"
        "    VALUES (:rps, :usr, DATEADD(:i SECOND TO TIMESTAMP '2026-01-01 00:00:00'), :t, :i, :note, 0,\n"
        "      CASE WHEN MOD(:i, 3) = 0 THEN -1 ELSE MOD(:i, 5000) END) RETURNING EventID INTO :id;\n"
        "    IF (t = 5) THEN INSERT INTO SystemAlarm (EventID, StateID, AlarmNumber, PriorityID, Description)\n"
        "      VALUES (:id, 1 + MOD(:i, 3), MOD(:i, 40), 1 + MOD(:i, 2), 'Alarm ' || MOD(:i, 40) || ' Mains Fail');\n"
        "    IF (t = 10) THEN INSERT INTO ConfigChange (EventID, InitiatedFromID, ConfigItem, OldValue, NewValue)\n"
        "      VALUES (:id, MOD(:i, 3), 'Float Voltage', '54.00', '54.' || MOD(:i, 100));\n"
        "    i = i + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ;^\n"
        "COMMIT;\n")
                             .arg(kPlantEvents)
                             .arg(kPlantDevices)
                             .arg(kFirstPlantDevice);
    return FillKeptDatabase(fill, path, QStringLiteral("%1 events of %2 RPSs").arg(kPlantEvents).arg(kPlantDevices));
}

// The RPS list's devices of the plant, for the reader, which reads only the listed ones.
inline std::vector<fuzz::TAlarmedFuzzRps*> ListPlantDevices()
{
    std::vector<fuzz::TAlarmedFuzzRps*> devices;
    for (int i = 0; i < kPlantDevices; ++i) {
        auto rps = std::make_unique<fuzz::TAlarmedFuzzRps>(kFirstPlantDevice + i);
        devices.push_back(rps.get());
        GetRpsList().AddRps(std::move(rps));
    }
    return devices;
}

// Every device and the program's own events (0), as a view over the whole plant has them.
inline TIntList PlantViewIds()
{
    TIntList ids;
    ids.Add(0);
    for (int i = 0; i < kPlantDevices; ++i)
        ids.Add(kFirstPlantDevice + i);
    return ids;
}

// The filter as the reader writes it for those ids.
inline std::vector<int> PlantFilter()
{
    std::vector<int> ids{-1};
    for (int i = 0; i < kPlantDevices; ++i)
        ids.push_back(kFirstPlantDevice + i);
    return ids;
}

}  // namespace ovd::bench
