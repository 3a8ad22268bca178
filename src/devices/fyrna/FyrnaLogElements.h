#pragma once
// The Fyrna event-log and data-log elements. Each binds the device's newest and oldest record
// numbers of its log (read with real-time group 1) and owns an automatic uploader, which copies new
// records into the database after every real-time poll, and a manual uploader for a range the user
// asks for. The data-log element also writes a local data-log row of the polled values after every
// real-time group 2 poll. Both keep their switches in the RPS list file.

#include "devices/framework/LogNumberCheck.h"
#include "devices/fyrna/FyrnaElement.h"
#include "polling/LogNumbersReread.h"

#include <QString>
#include <memory>

namespace ovd {

class TFyrna;
class TFyrnaAutomaticLogUploader;
class TFyrnaManualLogUploader;
class TReader;
class TWriter;

// What distinguishes the two logs' elements.
struct TFyrnaLogElementKind {
    const char* ClassName;
    // The uploaders' kinds as the log page's messages carry them.
    int AutomaticKind;
    int ManualKind;
    const char* LatestName;
    const char* EarliestName;
};

class TFyrnaLogElement : public TFyrnaElement {
public:
    TFyrnaLogElement(IFyrnaDevice& device, const TFyrnaLogElementKind& kind);
    ~TFyrnaLogElement() override;

    // Automatic upload: the uploader's switch, or the remembered one while there is no uploader.
    bool IsAutomatic() const;
    void EnableAutomatic();
    void DisableAutomatic();
    void SetLocalLogging();
    void ClearLocalLogging();
    // The automatic uploader stops and starts again at the device's newest record, so the
    // outstanding records are skipped.
    void RestartAutomatic();
    void StopAutomatic();
    void StopManual();
    // A range of record numbers for the manual uploader; ignored while it is busy or while the
    // database is not ready.
    void RequestUpload(int from, int to);
    bool IsManualBusy() const;
    // Percent of the requested range passed over, 0 to 100.
    int GetManualProgress() const;
    // The automatic uploader's latest number; -1 without an uploader.
    virtual int GetLastUploadedNumber() const;
    // The device's newest and oldest record numbers; -1 while unbound or unread.
    int GetLatestNumber() const;
    int GetEarliestNumber() const;
    // A replaced or re-programmed controller numbers its records anew: the stored numbers are
    // cleared and both uploaders restart at the newest record. Only while the database is ready.
    virtual void CheckIdentity();
    virtual void ClearStoredRecordNumbers() = 0;

    // Its class name as identifier, then the automatic-upload and the local-logging switch.
    void WriteToStream(TWriter& writer) const;
    // After the identifier, which the caller has read; list versions up to 20 stored no switches.
    void ReadFromStream(TReader& reader, int listVersion);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void PollingDisabled() override;
    void Config2Available() override;
    void RealTime1Available() override;
    void RealTime1Changed() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;

    std::unique_ptr<TFyrnaAutomaticLogUploader> AutomaticUploader;
    std::unique_ptr<TFyrnaManualLogUploader> ManualUploader;
    bool LocalLogging = true;
    bool AutomaticWhenUnbound = false;
    bool Bound = false;
    TMibObject* LatestObject = nullptr;
    TMibObject* EarliestObject = nullptr;
    QString SerialNumber;
    QString SoftwareVersion;
    bool Registered = false;
    // The device's log numbers as believed, shared by both uploaders.
    TLogNumberCheck Numbers{0, 0};

protected:
    TFyrna& Fyrna() const;
    // The data-log element binds only on a device that has a data log.
    virtual bool HasLog() const { return true; }
    virtual std::unique_ptr<TFyrnaAutomaticLogUploader> CreateAutomaticUploader() = 0;
    virtual std::unique_ptr<TFyrnaManualLogUploader> CreateManualUploader() = 0;
    // Identity check, then the automatic and the manual uploader polled.
    void PollUploaders();

    const TFyrnaLogElementKind& Kind;

private:
    void StopUploaders();
    // One read of the device's log numbers: at each poll of the group that holds them, or again
    // at once to bear out the one before.
    void TakeNumbers(bool again);
    // The numbers taken, then the uploaders polled; numbers that moved are read again first.
    void NumbersPolled();

    // The numbers' reads again, in the poll's session.
    TLogNumbersReread FReread;
};

class TFyrnaDataLogElement : public TFyrnaLogElement {
public:
    explicit TFyrnaDataLogElement(IFyrnaDevice& device);

    void ClearStoredRecordNumbers() override;
    // Then the local data-log row.
    void RealTime2Available() override;
    void RealTime2Changed() override;
    // The local data-log row of the polled values, while local logging is on.
    void LogLocalValues();

protected:
    bool HasLog() const override;
    std::unique_ptr<TFyrnaAutomaticLogUploader> CreateAutomaticUploader() override;
    std::unique_ptr<TFyrnaManualLogUploader> CreateManualUploader() override;
};

class TFyrnaEventLogElement : public TFyrnaLogElement {
public:
    explicit TFyrnaEventLogElement(IFyrnaDevice& device);

    void ClearStoredRecordNumbers() override;

protected:
    std::unique_ptr<TFyrnaAutomaticLogUploader> CreateAutomaticUploader() override;
    std::unique_ptr<TFyrnaManualLogUploader> CreateManualUploader() override;
};

}  // namespace ovd
