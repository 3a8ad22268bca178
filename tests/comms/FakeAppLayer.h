/*
 * Get and Set take the one object of the list they are given as the outstanding request and log it
 * by its data id. The test then ends that request through Reply, Done, Refuse or Silence, which
 * raise the matching event on the protocol base class, while Cancel and Reset drop it without an
 * event. Both fakes hold the log by reference, so it must outlive them, and their entries land in
 * it in the order of the calls.
 */
#pragma once
// Stand-ins for the layers under a device-database transaction. Both write what they are asked to
// do into one shared log ("Get 16384", "Set 16385=400", "Cancel", "Disconnect"), and the test ends
// each request as the device would: a reply, a refusal or silence.

#include "comms/devices/Connection.h"
#include "comms/base/Protocol.h"
#include "mib/MibObjectList.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ovd::test {

class TFakeConnection : public TConnection {
public:
    explicit TFakeConnection(QStringList& log) : TConnection(QStringLiteral("fake")), FLog(log) {}

    bool IsConnected() const override { return Connected; }
    void Disconnect() override { FLog << QStringLiteral("Disconnect"); }
    void Cancel() override { FLog << QStringLiteral("Cancel link"); }

    bool Connected = true;

private:
    QStringList& FLog;
};

class TFakeAppLayer : public TProtocol {
public:
    TFakeAppLayer(TConnection& connection, QStringList& log) : TProtocol(connection), FLog(log) {}

    void StartWriteTracking() override { FLog << QStringLiteral("StartWriteTracking"); }
    void StopWriteTracking() override { FLog << QStringLiteral("StopWriteTracking"); }
    bool WasWritten() const override { return Written; }

    void Get(const QString& address, TMibObjectList& objects) override
    {
        Take(address, objects);
        FLog << QStringLiteral("Get %1").arg(FObject->GetSpec()->DataId);
    }

    void Set(const QString& address, TMibObjectList& objects) override
    {
        Take(address, objects);
        const int dataId = FObject->GetSpec()->DataId;
        // An item without data has no value to show, so its entry is the bare id, as "Set 16384"
        // against "Set 16385=400".
        if (FObject->GetSpec()->GetSysType() == TSysType::stNoData)
            FLog << QStringLiteral("Set %1").arg(dataId);
        else
            FLog << QStringLiteral("Set %1=%2").arg(dataId).arg(FObject->GetIntegerValue());
    }

    void Cancel() override
    {
        FObject = nullptr;
        FLog << QStringLiteral("Cancel");
    }

    void Reset() override
    {
        FObject = nullptr;
        FLog << QStringLiteral("Reset");
    }

    bool Pending() const { return FObject != nullptr; }

    // The device answers the request out: a read receives value.
    void Reply(int value)
    {
        ASSERT_TRUE(Pending());
        // The value goes into the caller's own object before completion is raised, so a completion
        // handler can already read it.
        FObject->SetIntegerValue(value);
        Done();
    }
    void Done()
    {
        ASSERT_TRUE(Pending());
        // Cleared before the event, since a handler may send its next request from inside it and
        // Take would reject that as a second one.
        FObject = nullptr;
        OnComplete();
    }
    void Refuse(int code, const QString& text = QStringLiteral("refused"))
    {
        ASSERT_TRUE(Pending());
        FObject = nullptr;
        OnError(code, text);
    }
    void Silence()
    {
        ASSERT_TRUE(Pending());
        FObject = nullptr;
        OnNoResponse();
    }

    QString LastAddress;
    bool Written = false;

private:
    void Take(const QString& address, TMibObjectList& objects)
    {
        ASSERT_FALSE(Pending()) << "a second request while one is out";
        ASSERT_EQ(objects.Count(), 1);
        LastAddress = address;
        FObject = objects.GetMibObject(0);
    }

    QStringList& FLog;
    // Borrowed from the caller's list, and null while no request is out.
    TMibObject* FObject = nullptr;
};

}  // namespace ovd::test
