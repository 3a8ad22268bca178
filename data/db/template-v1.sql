/* The program's empty database as installed: schema version 1 (no Version table). The upgrade
   chain takes it to the current version on the first start. Run by isql-fb -i after the database
   name has been put in place of @DATABASE@. */
SET SQL DIALECT 3;
CREATE DATABASE '@DATABASE@' USER 'KavrinV2' PASSWORD '58203174' PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1252;

CREATE DOMAIN dUniqueID AS INTEGER;
CREATE DOMAIN dDesc AS VARCHAR(256);

CREATE GENERATOR gEventID;
CREATE GENERATOR gDataID;
CREATE GENERATOR gNoteID;

CREATE TABLE Rps (
  RpsID dUniqueID NOT NULL,
  Name VARCHAR(80),
  Location VARCHAR(80),
  Note VARCHAR(256),
  LatestEventlogNumber INTEGER,
  LatestDatalogNumber INTEGER,
  LastRegisteredSerialNumber VARCHAR(40),
  CONSTRAINT pkRps PRIMARY KEY (RpsID));
CREATE UNIQUE INDEX iRpsID ON Rps (RpsID);
CREATE INDEX iRpsName ON Rps (Name);

CREATE TABLE RpsFilterList (RpsID dUniqueID);

CREATE TABLE EventType (EventTypeID dUniqueID NOT NULL, Description dDesc, CONSTRAINT pkEventType PRIMARY KEY (EventTypeID));
CREATE TABLE State (StateID dUniqueID NOT NULL, Description dDesc, CONSTRAINT pkState PRIMARY KEY (StateID));
CREATE UNIQUE INDEX iStateID ON State (StateID);
CREATE TABLE Priority (PriorityID dUniqueID NOT NULL, Description dDesc, CONSTRAINT pkPriority PRIMARY KEY (PriorityID));

CREATE TABLE EventLog (
  EventID dUniqueID NOT NULL,
  RpsID dUniqueID NOT NULL,
  UserID CHAR(15),
  theTimeStamp TIMESTAMP,
  EventTypeID dUniqueID,
  NoteID INTEGER,
  Note VARCHAR(256),
  CONSTRAINT pkEventLog PRIMARY KEY (EventID),
  CONSTRAINT fkEventLogRps FOREIGN KEY (RpsID) REFERENCES Rps (RpsID) ON UPDATE CASCADE ON DELETE CASCADE,
  CONSTRAINT fkEventLogType FOREIGN KEY (EventTypeID) REFERENCES EventType (EventTypeID) ON UPDATE CASCADE);
CREATE UNIQUE INDEX iEventLogID ON EventLog (EventID);
CREATE INDEX iEventLogTimeStamp ON EventLog (theTimeStamp);

CREATE TABLE SystemAlarm (
  EventID dUniqueID NOT NULL,
  StateID dUniqueID,
  AlarmNumber INTEGER,
  PriorityID dUniqueID,
  Description dDesc,
  CONSTRAINT pkSystemAlarm PRIMARY KEY (EventID),
  CONSTRAINT fkSystemAlarmEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) ON UPDATE CASCADE ON DELETE CASCADE,
  CONSTRAINT fkSystemAlarmState FOREIGN KEY (StateID) REFERENCES State (StateID) ON UPDATE CASCADE,
  CONSTRAINT fkSystemAlarmPriority FOREIGN KEY (PriorityID) REFERENCES Priority (PriorityID) ON UPDATE CASCADE);

CREATE TABLE RectifierAlarm (
  EventID dUniqueID NOT NULL,
  StateID dUniqueID,
  AlarmNumber INTEGER,
  PriorityID dUniqueID,
  ThePosition dDesc,
  Description dDesc,
  CONSTRAINT pkRectifierAlarm PRIMARY KEY (EventID),
  CONSTRAINT fkRectifierAlarmEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) ON UPDATE CASCADE ON DELETE CASCADE,
  CONSTRAINT fkRectifierAlarmState FOREIGN KEY (StateID) REFERENCES State (StateID) ON UPDATE CASCADE,
  CONSTRAINT fkRectifierAlarmPriority FOREIGN KEY (PriorityID) REFERENCES Priority (PriorityID) ON UPDATE CASCADE);

CREATE TABLE ControlFunction (
  EventID dUniqueID NOT NULL,
  StateID dUniqueID,
  InitiatedFromID INTEGER,
  Description dDesc,
  CONSTRAINT pkControlFunction PRIMARY KEY (EventID),
  CONSTRAINT fkControlFunctionEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) ON UPDATE CASCADE ON DELETE CASCADE,
  CONSTRAINT fkControlFunctionState FOREIGN KEY (StateID) REFERENCES State (StateID) ON UPDATE CASCADE);

CREATE TABLE ConfigChange (
  EventID dUniqueID NOT NULL,
  InitiatedFromID INTEGER,
  ConfigItem dDesc,
  OldValue dDesc,
  NewValue dDesc,
  CONSTRAINT pkConfigChange PRIMARY KEY (EventID),
  CONSTRAINT fkConfigChangeEvent FOREIGN KEY (EventID) REFERENCES EventLog (EventID) ON UPDATE CASCADE ON DELETE CASCADE);

CREATE TABLE DataLog (
  DataID dUniqueID NOT NULL,
  RpsID dUniqueID NOT NULL,
  theTimeStamp TIMESTAMP,
  ACVoltage FLOAT,
  BusVoltage FLOAT,
  LoadCurrent FLOAT,
  BatteryCurrent FLOAT,
  BatteryTemperature FLOAT,
  CapacityRemaining FLOAT,
  DataSourceID INTEGER,
  Note VARCHAR(256),
  CONSTRAINT pkDataLog PRIMARY KEY (DataID),
  CONSTRAINT fkDataLogRps FOREIGN KEY (RpsID) REFERENCES Rps (RpsID) ON UPDATE CASCADE ON DELETE CASCADE);
CREATE INDEX iDataLogTimeStamp ON DataLog (theTimeStamp);

SET TERM ^ ;

/* Ids given on insert are kept per connection, so that the id procedures answer for the row this
   connection inserted last. */
CREATE TRIGGER EventLog_BeforeInsert FOR EventLog ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  NEW.EventID = GEN_ID(gEventID, 1);
  RDB$SET_CONTEXT('USER_SESSION', 'LastEventID', NEW.EventID);
  IF (NEW.NoteID = -1) THEN
  BEGIN
    NEW.NoteID = GEN_ID(gNoteID, 1);
    RDB$SET_CONTEXT('USER_SESSION', 'LastNoteID', NEW.NoteID);
  END
END^

CREATE TRIGGER DataLog_BeforeInsert FOR DataLog ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  NEW.DataID = GEN_ID(gDataID, 1);
END^

CREATE PROCEDURE GetLastEventID RETURNS (EventID INTEGER) AS
BEGIN
  EventID = CAST(RDB$GET_CONTEXT('USER_SESSION', 'LastEventID') AS INTEGER);
END^

CREATE PROCEDURE GetLastNoteID RETURNS (NoteID INTEGER) AS
BEGIN
  NoteID = CAST(RDB$GET_CONTEXT('USER_SESSION', 'LastNoteID') AS INTEGER);
END^

/* The log procedures of this version: the NEW variants return only rows after a given id. */
CREATE PROCEDURE SystemEvents RETURNS (seEventID INTEGER, seTimeStamp TIMESTAMP, seEventTypeID INTEGER, seRpsID INTEGER, seUserID CHAR(15), seNoteID INTEGER, seNote VARCHAR(256)) AS
BEGIN
  FOR SELECT EventID, theTimeStamp, EventTypeID, RpsID, UserID, NoteID, Note FROM EventLog
      WHERE RpsID IN (SELECT RpsID FROM RpsFilterList) AND EventTypeID IN (1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15, 16, 17)
      INTO :seEventID, :seTimeStamp, :seEventTypeID, :seRpsID, :seUserID, :seNoteID, :seNote DO SUSPEND;
END^
CREATE PROCEDURE NewSystemEvents (inLastEventID INTEGER) RETURNS (seEventID INTEGER, seTimeStamp TIMESTAMP, seEventTypeID INTEGER, seRpsID INTEGER, seUserID CHAR(15), seNoteID INTEGER, seNote VARCHAR(256)) AS
BEGIN
  FOR SELECT EventID, theTimeStamp, EventTypeID, RpsID, UserID, NoteID, Note FROM EventLog
      WHERE RpsID IN (SELECT RpsID FROM RpsFilterList) AND EventID > :inLastEventID AND EventTypeID IN (1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15, 16, 17)
      INTO :seEventID, :seTimeStamp, :seEventTypeID, :seRpsID, :seUserID, :seNoteID, :seNote DO SUSPEND;
END^
CREATE PROCEDURE SystemAlarmEvents RETURNS (saeEventID INTEGER, saeTimeStamp TIMESTAMP, saeRpsID INTEGER, saeStateID INTEGER, saeAlarmNumber INTEGER, saePriorityID INTEGER, saeDescription VARCHAR(256)) AS
BEGIN
  FOR SELECT e.EventID, e.theTimeStamp, e.RpsID, d.StateID, d.AlarmNumber, d.PriorityID, d.Description FROM EventLog e JOIN SystemAlarm d ON d.EventID = e.EventID
      WHERE e.RpsID IN (SELECT RpsID FROM RpsFilterList)
      INTO :saeEventID, :saeTimeStamp, :saeRpsID, :saeStateID, :saeAlarmNumber, :saePriorityID, :saeDescription DO SUSPEND;
END^
CREATE PROCEDURE NewSystemAlarmEvents (inLastEventID INTEGER) RETURNS (saeEventID INTEGER, saeTimeStamp TIMESTAMP, saeRpsID INTEGER, saeStateID INTEGER, saeAlarmNumber INTEGER, saePriorityID INTEGER, saeDescription VARCHAR(256)) AS
BEGIN
  FOR SELECT e.EventID, e.theTimeStamp, e.RpsID, d.StateID, d.AlarmNumber, d.PriorityID, d.Description FROM EventLog e JOIN SystemAlarm d ON d.EventID = e.EventID
      WHERE e.RpsID IN (SELECT RpsID FROM RpsFilterList) AND e.EventID > :inLastEventID
      INTO :saeEventID, :saeTimeStamp, :saeRpsID, :saeStateID, :saeAlarmNumber, :saePriorityID, :saeDescription DO SUSPEND;
END^
CREATE PROCEDURE RectifierAlarmEvents RETURNS (raeEventID INTEGER, raeTimeStamp TIMESTAMP, raeRpsID INTEGER, raeStateID INTEGER, raeAlarmNumber INTEGER, raePriorityID INTEGER, raeThePosition VARCHAR(256), raeDescription VARCHAR(256)) AS
BEGIN
  FOR SELECT e.EventID, e.theTimeStamp, e.RpsID, d.StateID, d.AlarmNumber, d.PriorityID, d.ThePosition, d.Description FROM EventLog e JOIN RectifierAlarm d ON d.EventID = e.EventID
      WHERE e.RpsID IN (SELECT RpsID FROM RpsFilterList)
      INTO :raeEventID, :raeTimeStamp, :raeRpsID, :raeStateID, :raeAlarmNumber, :raePriorityID, :raeThePosition, :raeDescription DO SUSPEND;
END^
CREATE PROCEDURE NewRectifierAlarmEvents (inLastEventID INTEGER) RETURNS (raeEventID INTEGER, raeTimeStamp TIMESTAMP, raeRpsID INTEGER, raeStateID INTEGER, raeAlarmNumber INTEGER, raePriorityID INTEGER, raeThePosition VARCHAR(256), raeDescription VARCHAR(256)) AS
BEGIN
  FOR SELECT e.EventID, e.theTimeStamp, e.RpsID, d.StateID, d.AlarmNumber, d.PriorityID, d.ThePosition, d.Description FROM EventLog e JOIN RectifierAlarm d ON d.EventID = e.EventID
      WHERE e.RpsID IN (SELECT RpsID FROM RpsFilterList) AND e.EventID > :inLastEventID
      INTO :raeEventID, :raeTimeStamp, :raeRpsID, :raeStateID, :raeAlarmNumber, :raePriorityID, :raeThePosition, :raeDescription DO SUSPEND;
END^
CREATE PROCEDURE ControlFunctionEvents RETURNS (cfeEventID INTEGER, cfeTimeStamp TIMESTAMP, cfeRpsID INTEGER, cfeStateID INTEGER, cfeInitiatedFromID INTEGER, cfeDescription VARCHAR(256)) AS
BEGIN
  FOR SELECT e.EventID, e.theTimeStamp, e.RpsID, d.StateID, d.InitiatedFromID, d.Description FROM EventLog e JOIN ControlFunction d ON d.EventID = e.EventID
      WHERE e.RpsID IN (SELECT RpsID FROM RpsFilterList)
      INTO :cfeEventID, :cfeTimeStamp, :cfeRpsID, :cfeStateID, :cfeInitiatedFromID, :cfeDescription DO SUSPEND;
END^
CREATE PROCEDURE NewControlFunctionEvents (inLastEventID INTEGER) RETURNS (cfeEventID INTEGER, cfeTimeStamp TIMESTAMP, cfeRpsID INTEGER, cfeStateID INTEGER, cfeInitiatedFromID INTEGER, cfeDescription VARCHAR(256)) AS
BEGIN
  FOR SELECT e.EventID, e.theTimeStamp, e.RpsID, d.StateID, d.InitiatedFromID, d.Description FROM EventLog e JOIN ControlFunction d ON d.EventID = e.EventID
      WHERE e.RpsID IN (SELECT RpsID FROM RpsFilterList) AND e.EventID > :inLastEventID
      INTO :cfeEventID, :cfeTimeStamp, :cfeRpsID, :cfeStateID, :cfeInitiatedFromID, :cfeDescription DO SUSPEND;
END^
CREATE PROCEDURE ConfigChangeEvents RETURNS (cceEventID INTEGER, cceTimeStamp TIMESTAMP, cceRpsID INTEGER, cceInitiatedFromID INTEGER, cceConfigItem VARCHAR(256), cceOldValue VARCHAR(256), cceNewValue VARCHAR(256)) AS
BEGIN
  FOR SELECT e.EventID, e.theTimeStamp, e.RpsID, d.InitiatedFromID, d.ConfigItem, d.OldValue, d.NewValue FROM EventLog e JOIN ConfigChange d ON d.EventID = e.EventID
      WHERE e.RpsID IN (SELECT RpsID FROM RpsFilterList)
      INTO :cceEventID, :cceTimeStamp, :cceRpsID, :cceInitiatedFromID, :cceConfigItem, :cceOldValue, :cceNewValue DO SUSPEND;
END^
CREATE PROCEDURE NewConfigChangeEvents (inLastEventID INTEGER) RETURNS (cceEventID INTEGER, cceTimeStamp TIMESTAMP, cceRpsID INTEGER, cceInitiatedFromID INTEGER, cceConfigItem VARCHAR(256), cceOldValue VARCHAR(256), cceNewValue VARCHAR(256)) AS
BEGIN
  FOR SELECT e.EventID, e.theTimeStamp, e.RpsID, d.InitiatedFromID, d.ConfigItem, d.OldValue, d.NewValue FROM EventLog e JOIN ConfigChange d ON d.EventID = e.EventID
      WHERE e.RpsID IN (SELECT RpsID FROM RpsFilterList) AND e.EventID > :inLastEventID
      INTO :cceEventID, :cceTimeStamp, :cceRpsID, :cceInitiatedFromID, :cceConfigItem, :cceOldValue, :cceNewValue DO SUSPEND;
END^
CREATE PROCEDURE AllAlarmEvents RETURNS (aaeEventID INTEGER, aaeTimeStamp TIMESTAMP, aaeEventTypeID INTEGER, aaeRpsID INTEGER) AS
BEGIN
  FOR SELECT EventID, theTimeStamp, EventTypeID, RpsID FROM EventLog
      WHERE RpsID IN (SELECT RpsID FROM RpsFilterList) AND EventTypeID IN (5, 6, 7, 8)
      INTO :aaeEventID, :aaeTimeStamp, :aaeEventTypeID, :aaeRpsID DO SUSPEND;
END^
CREATE PROCEDURE NewAllAlarmEvents (inLastEventID INTEGER) RETURNS (aaeEventID INTEGER, aaeTimeStamp TIMESTAMP, aaeEventTypeID INTEGER, aaeRpsID INTEGER) AS
BEGIN
  FOR SELECT EventID, theTimeStamp, EventTypeID, RpsID FROM EventLog
      WHERE RpsID IN (SELECT RpsID FROM RpsFilterList) AND EventID > :inLastEventID AND EventTypeID IN (5, 6, 7, 8)
      INTO :aaeEventID, :aaeTimeStamp, :aaeEventTypeID, :aaeRpsID DO SUSPEND;
END^
CREATE PROCEDURE AllEvents RETURNS (aeEventID INTEGER, aeTimeStamp TIMESTAMP, aeEventTypeID INTEGER, aeRpsID INTEGER, aeUserID CHAR(15)) AS
BEGIN
  FOR SELECT EventID, theTimeStamp, EventTypeID, RpsID, UserID FROM EventLog
      WHERE RpsID IN (SELECT RpsID FROM RpsFilterList)
      INTO :aeEventID, :aeTimeStamp, :aeEventTypeID, :aeRpsID, :aeUserID DO SUSPEND;
END^
CREATE PROCEDURE NewAllEvents (inLastEventID INTEGER) RETURNS (aeEventID INTEGER, aeTimeStamp TIMESTAMP, aeEventTypeID INTEGER, aeRpsID INTEGER, aeUserID CHAR(15)) AS
BEGIN
  FOR SELECT EventID, theTimeStamp, EventTypeID, RpsID, UserID FROM EventLog
      WHERE RpsID IN (SELECT RpsID FROM RpsFilterList) AND EventID > :inLastEventID
      INTO :aeEventID, :aeTimeStamp, :aeEventTypeID, :aeRpsID, :aeUserID DO SUSPEND;
END^
CREATE PROCEDURE DataLogRecords (inOnlyThisRpsID INTEGER) RETURNS (dlrDataID INTEGER, dlrTimeStamp TIMESTAMP, dlrBusVoltage FLOAT, dlrACVoltage FLOAT, dlrLoadCurrent FLOAT, dlrBatteryCurrent FLOAT, dlrBatteryTemperature FLOAT, dlrCapacityRemaining FLOAT, dlrDataSourceID INTEGER, dlrNote VARCHAR(256)) AS
BEGIN
  FOR SELECT DataID, theTimeStamp, BusVoltage, ACVoltage, LoadCurrent, BatteryCurrent, BatteryTemperature, CapacityRemaining, DataSourceID, Note FROM DataLog
      WHERE RpsID = :inOnlyThisRpsID
      INTO :dlrDataID, :dlrTimeStamp, :dlrBusVoltage, :dlrACVoltage, :dlrLoadCurrent, :dlrBatteryCurrent, :dlrBatteryTemperature, :dlrCapacityRemaining, :dlrDataSourceID, :dlrNote DO SUSPEND;
END^
CREATE PROCEDURE NewDataLogRecords (inOnlyThisRpsID INTEGER, inLastDataID INTEGER) RETURNS (dlrDataID INTEGER, dlrTimeStamp TIMESTAMP, dlrBusVoltage FLOAT, dlrACVoltage FLOAT, dlrLoadCurrent FLOAT, dlrBatteryCurrent FLOAT, dlrBatteryTemperature FLOAT, dlrCapacityRemaining FLOAT, dlrDataSourceID INTEGER, dlrNote VARCHAR(256)) AS
BEGIN
  FOR SELECT DataID, theTimeStamp, BusVoltage, ACVoltage, LoadCurrent, BatteryCurrent, BatteryTemperature, CapacityRemaining, DataSourceID, Note FROM DataLog
      WHERE RpsID = :inOnlyThisRpsID AND DataID > :inLastDataID
      INTO :dlrDataID, :dlrTimeStamp, :dlrBusVoltage, :dlrACVoltage, :dlrLoadCurrent, :dlrBatteryCurrent, :dlrBatteryTemperature, :dlrCapacityRemaining, :dlrDataSourceID, :dlrNote DO SUSPEND;
END^

CREATE PROCEDURE EventLogCountPurge (inRecCount INTEGER) RETURNS (outTheEventId INTEGER, outEventId INTEGER) AS
BEGIN
  outTheEventId = 0;
  FOR SELECT FIRST (:inRecCount) EventID FROM EventLog ORDER BY EventID DESC INTO :outEventId DO
    outTheEventId = outEventId;
  DELETE FROM EventLog WHERE EventID < :outTheEventId;
END^
CREATE PROCEDURE EventLogDatePurge (inPurgeDate TIMESTAMP, inDayCount INTEGER) RETURNS (outTheEventID INTEGER, outEventId INTEGER) AS
BEGIN
  outTheEventID = 0;
  outEventId = 0;
  DELETE FROM EventLog WHERE theTimeStamp <= :inPurgeDate;
END^
CREATE PROCEDURE DataLogCountPurge (inRecCount INTEGER) RETURNS (outTheDataID INTEGER, outDataID INTEGER) AS
BEGIN
  outTheDataID = 0;
  FOR SELECT FIRST (:inRecCount) DataID FROM DataLog ORDER BY DataID DESC INTO :outDataID DO
    outTheDataID = outDataID;
  DELETE FROM DataLog WHERE DataID < :outTheDataID;
END^
CREATE PROCEDURE DataLogDatePurge (inPurgeDate TIMESTAMP, inDayCount INTEGER) RETURNS (outTheDataID INTEGER, outDataID INTEGER) AS
BEGIN
  outTheDataID = 0;
  outDataID = 0;
  DELETE FROM DataLog WHERE theTimeStamp <= :inPurgeDate;
END^

SET TERM ; ^

INSERT INTO Rps (RpsID, Name, Location) VALUES (-1, 'Ovidane', '');

INSERT INTO EventType VALUES (1, 'Application Startup');
INSERT INTO EventType VALUES (2, 'Application Shutdown');
INSERT INTO EventType VALUES (3, 'User Logon');
INSERT INTO EventType VALUES (4, 'User Logoff');
INSERT INTO EventType VALUES (5, 'System Alarm');
INSERT INTO EventType VALUES (6, 'Rectifier Alarm');
INSERT INTO EventType VALUES (7, 'Alarm Isolated');
INSERT INTO EventType VALUES (8, 'Alarm Reconnected');
INSERT INTO EventType VALUES (9, 'Control Function');
INSERT INTO EventType VALUES (10, 'Configuration Change');
INSERT INTO EventType VALUES (11, 'Monitor Reset');
INSERT INTO EventType VALUES (12, 'Monitor Reset');
INSERT INTO EventType VALUES (13, 'Communications Enabled');
INSERT INTO EventType VALUES (14, 'Communications Disabled');
INSERT INTO EventType VALUES (15, 'Communications Suspended');
INSERT INTO EventType VALUES (16, 'Communications Resumed');
INSERT INTO EventType VALUES (17, 'Database Connection Reset');

INSERT INTO State VALUES (0, 'Unknown');
INSERT INTO State VALUES (1, 'Active');
INSERT INTO State VALUES (2, 'Inactive');
INSERT INTO State VALUES (3, 'Acknowledged');
INSERT INTO State VALUES (4, 'State 4');
INSERT INTO State VALUES (5, 'State 5');
INSERT INTO State VALUES (6, 'State 6');
INSERT INTO State VALUES (7, 'State 7');
INSERT INTO State VALUES (8, 'State 8');
INSERT INTO State VALUES (9, 'State 9');
INSERT INTO State VALUES (10, 'State 10');
INSERT INTO State VALUES (11, 'State 11');
INSERT INTO State VALUES (12, 'State 12');
INSERT INTO State VALUES (13, 'State 13');
INSERT INTO State VALUES (14, 'Shutdown');

INSERT INTO Priority VALUES (1, 'Urgent');
INSERT INTO Priority VALUES (2, 'Non-urgent');

COMMIT;
