#pragma once
// The elements of a Morra's logs: the event log's Earliest and Latest and its uploader, and per
// data log the four strings' LogExists, Earliest, Latest (and discharge log number) with one
// uploader each. A string's numbers are polled only while its log exists.

#include "db/MorraLogType.h"
#include "devices/morra/MorraElement.h"

#include <QString>
#include <array>
#include <memory>

namespace ovd {

class TMorraDatalogUploader;
class TMorraLogSettings;

// The uploader of a log element: made at the first poll at which its log is to be read (its upload
// on and, for a string's log, the string present), as most of a unit's 21 logs are never uploaded;
// freed with the interface's objects.
class TMorraLogElementBase : public TMorraElement {
public:
    TMorraLogElementBase(TMorraParts& morra, TMorraLogSettings& settings);
    ~TMorraLogElementBase() override;

    void RealTime2Available() override { Poll(); }
    void RealTime2Changed() override { Poll(); }
    void PollingDisabled() override;
    void LogDatabaseChanged() override;

    // The records the unit holds; 0 before its numbers were read.
    int GetTotalEntries() const;
    int GetOutstanding() const;
    void CancelUpload();

    TMorraLogSettings& Settings;
    TMibObject* Earliest = nullptr;
    TMibObject* Latest = nullptr;
    // The serial number last registered for the device when the objects were bound: the uploader
    // made later tells a replaced unit by it.
    QString SerialAtBinding;
    std::unique_ptr<TMorraDatalogUploader> Uploader;

protected:
    // The uploader made first when its log is to be read.
    void Poll();
    // Cancels what the uploader has queued and frees it.
    void FreeUploader();
    virtual bool WantsUploader() const;
    virtual std::unique_ptr<TMorraDatalogUploader> MakeUploader() = 0;
};

class TMorraEventlogElement : public TMorraLogElementBase {
public:
    using TMorraLogElementBase::TMorraLogElementBase;
    ~TMorraEventlogElement() override { TMorraEventlogElement::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

protected:
    std::unique_ptr<TMorraDatalogUploader> MakeUploader() override;
};

class TMorraDatalogStringElement : public TMorraLogElementBase {
public:
    // String is 1-based.
    TMorraDatalogStringElement(TMorraParts& morra, TMorraLogType logType, int string, TMorraLogSettings& settings)
        : TMorraLogElementBase(morra, settings), LogType(logType), String(string)
    {
    }
    ~TMorraDatalogStringElement() override { TMorraDatalogStringElement::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    // Earliest and Latest (and the log number) polled in real-time list 2 while the log exists.
    void RealTime1Available() override { FollowLogExists(); }
    void RealTime1Changed() override { FollowLogExists(); }

    const TMorraLogType LogType;
    const int String;
    TMibObject* LogExists = nullptr;
    TMibObject* LogNumber = nullptr;
    bool NumbersRegistered = false;

protected:
    bool WantsUploader() const override;
    std::unique_ptr<TMorraDatalogUploader> MakeUploader() override;

private:
    void FollowLogExists();
    void UnregisterNumbers();
};

class TMorraDataLogElement : public TMorraElement {
public:
    TMorraDataLogElement(TMorraParts& morra, TMorraLogType logType, TMorraLogSettings& settings);
    ~TMorraDataLogElement() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime1Available() override;
    void RealTime1Changed() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;
    void PollingDisabled() override;
    void LogDatabaseChanged() override;

    // Over the installed strings.
    int GetTotalEntries() const;
    int GetOutstanding() const;
    void CancelUploads();

    const TMorraLogType LogType;
    TMorraLogSettings& Settings;
    std::array<std::unique_ptr<TMorraDatalogStringElement>, kMorraMaxStrings> Strings;

private:
    template <class TEvent>
    void ForEach(TEvent event)
    {
        for (const auto& string : Strings)
            event(*string);
    }
    bool FDestroying = false;
};

}  // namespace ovd
