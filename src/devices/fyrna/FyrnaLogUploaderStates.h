#pragma once
// The states of the two Fyrna log-upload machines, one class per state. The automatic machine runs
// Idle -> Prepare -> Upload -> Prepare ... -> Idle from the real-time polls; the manual machine the
// same from a requested range. Every Stop queues the release token and ends in idle.

#include "devices/fyrna/FyrnaLogUploader.h"

namespace ovd {

class TFyrnaAutomaticUploaderState : public TFyrnaUploaderStateBase {
public:
    explicit TFyrnaAutomaticUploaderState(TFyrnaAutomaticLogUploader& uploader) : Uploader(uploader) {}

    virtual void Enter() = 0;
    // The release token; the busy states also cancel and go back to idle.
    virtual void Stop();
    // The stored latest number checked against the device's log, then Check.
    virtual void Poll();
    virtual void Check() {}
    virtual bool IsBusy() const { return false; }

    TFyrnaAutomaticLogUploader& Uploader;
};

class TASUninitialized : public TFyrnaAutomaticUploaderState {
public:
    using TFyrnaAutomaticUploaderState::TFyrnaAutomaticUploaderState;
    void Enter() override {}
    void Check() override;
    const char* Name() const override { return "TASUninitialized"; }
};

class TASIdle : public TFyrnaAutomaticUploaderState {
public:
    using TFyrnaAutomaticUploaderState::TFyrnaAutomaticUploaderState;
    void Enter() override;
    void Check() override;
    const char* Name() const override { return "TASIdle"; }
};

class TASPrepareUpload : public TFyrnaAutomaticUploaderState {
public:
    explicit TASPrepareUpload(TFyrnaAutomaticLogUploader& uploader);
    void Enter() override;
    void Stop() override;
    // A query that failed is asked again.
    void Check() override;
    bool IsBusy() const override { return true; }
    const char* Name() const override { return "TASPrepareUpload"; }

    TPrepareUploadStateFunctions Prepare;
};

class TASUploadRecords : public TFyrnaAutomaticUploaderState {
public:
    explicit TASUploadRecords(TFyrnaAutomaticLogUploader& uploader);
    void Enter() override;
    void Stop() override;
    bool IsBusy() const override { return true; }
    const char* Name() const override { return "TASUploadRecords"; }

    TUploadRecordsStateFunctions Upload;
};

class TFyrnaManualUploaderState : public TFyrnaUploaderStateBase {
public:
    explicit TFyrnaManualUploaderState(TFyrnaManualLogUploader& uploader) : Uploader(uploader) {}

    virtual void Enter() = 0;
    virtual void Poll();
    virtual void Check() {}
    virtual void Stop();
    virtual void RequestUpload() = 0;
    virtual bool IsBusy() const { return false; }

    TFyrnaManualLogUploader& Uploader;

protected:
    // The range clamped, progress from its start, then preparing.
    void StartUpload();
};

class TMSUninitialized : public TFyrnaManualUploaderState {
public:
    using TFyrnaManualUploaderState::TFyrnaManualUploaderState;
    void Enter() override {}
    // Ignored while the database is not ready.
    void RequestUpload() override;
    const char* Name() const override { return "TMSUninitialized"; }
};

class TMSIdle : public TFyrnaManualUploaderState {
public:
    using TFyrnaManualUploaderState::TFyrnaManualUploaderState;
    void Enter() override;
    void RequestUpload() override;
    const char* Name() const override { return "TMSIdle"; }
};

class TMSPrepareUpload : public TFyrnaManualUploaderState {
public:
    explicit TMSPrepareUpload(TFyrnaManualLogUploader& uploader);
    void Enter() override;
    void Stop() override;
    void Check() override;
    // A request while busy waits for the current one.
    void RequestUpload() override {}
    bool IsBusy() const override { return true; }
    const char* Name() const override { return "TMSPrepareUpload"; }

    TPrepareUploadStateFunctions Prepare;
};

class TMSUploadRecords : public TFyrnaManualUploaderState {
public:
    explicit TMSUploadRecords(TFyrnaManualLogUploader& uploader);
    void Enter() override;
    void Stop() override;
    void RequestUpload() override {}
    bool IsBusy() const override { return true; }
    const char* Name() const override { return "TMSUploadRecords"; }

    TUploadRecordsStateFunctions Upload;
};

}  // namespace ovd
