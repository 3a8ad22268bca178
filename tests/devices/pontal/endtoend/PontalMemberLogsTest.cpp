// The event logs of Ryndo-family controllers placed in a Pontal, each polled against a simulator of
// its own over loopback TCP and stored through the real facade into an embedded database: a record
// of a channel group becomes a row of the Pontal, the others rows of the member, and every member's
// record is stored once, however the members' numbers meet, across a member's log that went back
// and marks read again from the database.

#include "devices/ryndo/RyndoEndToEndWorld.h"

#include "devices/pontal/PontalModel.h"
#include "devices/pontal/PontalRps.h"
#include "devices/ryndo/common/RyndoLogElement.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "simulator/RyndoAlarms.h"
#include "simulator/RyndoChannels.h"
#include "simulator/RyndoLogs.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// 2026-03-01 00:00:00 UTC.
constexpr quint32 kLogStart = 1772323200;
constexpr qint64 kYear = 365 * 86400;
// Every third record is one of the member's own (a database update), the others of a channel group.
constexpr quint32 kOwnEvery = 3;

// How a model's records are made and where its log's numbers are.
struct TMemberModel {
    const char* Name;
    TMonitorType Model;
    int Version;
    int ServedVersion;
    const char* Earliest;
    const char* Latest;
    // The channel whose records go to the Pontal, in a group and named label.
    void (*Channel)(TDeviceSimulator& device, const TMibSpec& spec, const QByteArray& label);
    // Record n, shift seconds after where it would be with shift 0.
    void (*Record)(TDeviceSimulator& device, const TMibSpec& spec, quint32 n, qint64 shift);
};

const TMemberModel kMemberModels[] = {
    {"Kemba", Kemba, 56, 0, "rLogIndices-Event-Log-Earliest-Index", "rLogIndices-Event-Log-Latest-Index",
     [](TDeviceSimulator& device, const TMibSpec& spec, const QByteArray& label) {
         SetRyndoCell(device, spec, QStringLiteral("cDOConfig-DO-Status"), 1, QByteArray(1, '\x01'));
         SetRyndoCell(device, spec, QStringLiteral("cDOConfig-DO-Group"), 1, QByteArray(1, 2));
         SetRyndoCell(device, spec, QStringLiteral("cDOConfig-DO-Name"), 1, RyndoText(label));
     },
     [](TDeviceSimulator& device, const TMibSpec& spec, quint32 n, qint64 shift) {
         // Output 1 set by hand, or a database update.
         SetRyndoEventRecord(device, spec, n, static_cast<quint32>(kLogStart + 60 * n + shift), n % kOwnEvery ? 21 : 4, 1);
     }},
    {"Gelvo", Gelvo, 20, 29, "rlog-Earliest-Event-Log-Number", "rlog-Latest-Event-Log-Number",
     [](TDeviceSimulator& device, const TMibSpec& spec, const QByteArray& label) {
         FillRyndoGelvoChannels(device, spec);
         SetRyndoCell(device, spec, QStringLiteral("ceai-Alpha-Label"), 1, RyndoText(label));
     },
     [](TDeviceSimulator& device, const TMibSpec& spec, quint32 n, qint64 shift) {
         // The first external input's high alarm, or a database update; seconds since the unit started.
         SetGelvoEventRecord(device, spec, n, static_cast<quint32>(10 * n + shift), n % kOwnEvery ? 37 : 126, 130);
     }},
};

struct TMember {
    TMiniRps* Rps = nullptr;
    TDeviceSimulator* Device = nullptr;
    const TMibSpec* Spec = nullptr;
    TRyndoLogUpload* Log = nullptr;
    QString Label;
};

class PontalMemberLogs : public RyndoEndToEnd {
protected:
    void SetUp() override
    {
        RyndoEndToEnd::SetUp();
        RegisterPontalModel();
        Pontal = &dynamic_cast<TPontalRps&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Pontal)));
        ASSERT_GT(GetDBQueuer().AddPontal(Pontal->RpsId, QStringLiteral("Pontal"), QStringLiteral("\\Site")), 0);
    }

    // A controller of the model in the Pontal, registered, its event log switched on.
    TMember Join(const TMemberModel& m, const char* serial, const QByteArray& label)
    {
        TMember member;
        member.Rps = &Start(m.Model, m.Version, serial, m.ServedVersion);
        member.Device = Device;
        member.Spec = Spec;
        member.Label = QString::fromLatin1(label);
        m.Channel(*Device, *Spec, label);
        if (m.Model == Gelvo)
            member.Log = dynamic_cast<TGelvo&>(*member.Rps).Eventlog;
        else
            member.Log = dynamic_cast<TKemba&>(*member.Rps).Eventlog;
        Pontal->AddMember(*member.Rps);
        member.Rps->EnableComms();
        EXPECT_TRUE(WaitForIdle(*member.Rps, [&] { return member.Rps->Registered; })) << Trail(*member.Rps);
        member.Log->SetUploadEnabled(true);
        return member;
    }
    // The member's device holds records first..last, shift seconds later than with shift 0.
    static void Hold(const TMemberModel& m, const TMember& member, quint32 first, quint32 last, qint64 shift)
    {
        for (quint32 n = first; n <= last; ++n)
            m.Record(*member.Device, *member.Spec, n, shift);
        SetRyndoLogNumbers(*member.Device, *member.Spec, QLatin1String(m.Earliest), QLatin1String(m.Latest), 1, last);
    }
    // Data polls of the member, and every upload they started, until its log stored that record:
    // the device's numbers are believed once the next read bears them out.
    bool Upload(const TMember& member, std::int64_t last)
    {
        constexpr int kPolls = 3;
        const QString asked = QStringLiteral("Read %1").arg(member.Log->FLatestIndex->GetSpec()->DataId);
        bool done = false;
        for (int poll = 0; poll < kPolls && !done; ++poll) {
            member.Device->Log.clear();
            member.Rps->PollDataNow();
            done = WaitForIdle(*member.Rps, [&] { return member.Device->Log.contains(asked) && !member.Log->IsUploading(); })
                   && member.Log->FLastRecord == last;
        }
        WaitForWriter();
        return done;
    }
    // The record numbers of the member's rows: those of its channel group (the Pontal's rows that
    // name its channel), then its own, each in the order stored.
    QStringList Stored(const TMember& member) const
    {
        const QStringList group = Rows(QStringLiteral(
            "SELECT e.RecordNumber FROM EventLog e LEFT JOIN RealtimeChange r ON r.EventID = e.EventID LEFT JOIN "
            "SystemAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1 AND COALESCE(r.RealtimeItem, s.Description) "
            "CONTAINING '%2' ORDER BY e.EventID").arg(Pontal->RpsId).arg(member.Label));
        const QStringList own =
            Rows(QStringLiteral("SELECT RecordNumber FROM EventLog WHERE RpsID = %1 ORDER BY EventID").arg(member.Rps->RpsId));
        return group + QStringList{QStringLiteral("/")} + own;
    }
    // As Stored would list records first..last of a log whose own rows were cleared cleared times.
    static QStringList Expected(const QList<std::pair<quint32, quint32>>& logs, int cleared = 0)
    {
        QStringList group;
        QStringList own;
        for (const auto& [first, last] : logs) {
            for (quint32 n = first; n <= last; ++n)
                (n % kOwnEvery ? group : own) << QString::number(n);
        }
        for (int i = 0; i < cleared; ++i)
            own[i] = QStringLiteral("-3");
        return group + QStringList{QStringLiteral("/")} + own;
    }

    TPontalRps* Pontal = nullptr;
};

// Two members' logs count from 1 alike, the second's records half a minute after the first's: each
// member's records are all stored, the Pontal's rows of both side by side; marks read again from
// the database read nothing twice; a member whose log went back (cleared or another unit, a little
// later or a year behind, or a Gelvo restarted) has every record of its new log stored once, the
// old rows kept, and the other member's rows untouched.
TEST_F(PontalMemberLogs, EveryMembersRecordIsStoredOnce)
{
    for (const TMemberModel& m : kMemberModels) {
        SCOPED_TRACE(m.Name);
        const TMember first = Join(m, "FIRST-01", QByteArray(m.Name) + " first");
        const TMember second = Join(m, "SECOND-02", QByteArray(m.Name) + " second");
        Hold(m, first, 1, 31, 0);
        Hold(m, second, 1, 31, 30);
        ASSERT_TRUE(Upload(first, 31)) << Trail(*first.Rps);
        ASSERT_TRUE(Upload(second, 31)) << Trail(*second.Rps);
        EXPECT_EQ(Stored(first), Expected({{1, 31}}));
        EXPECT_EQ(Stored(second), Expected({{1, 31}}));

        // The marks as the program's next start reads them: nothing more is stored.
        for (const TMember* member : {&first, &second}) {
            member->Log->LogDatabaseChanged();
            ASSERT_TRUE(Upload(*member, 31)) << Trail(*member->Rps);
        }
        EXPECT_EQ(Stored(first), Expected({{1, 31}}));
        EXPECT_EQ(Stored(second), Expected({{1, 31}}));

        if (m.Model == Gelvo) {
            // The first member restarted a minute ago and numbers its log anew, already past the old
            // records' numbers.
            first.Device->SetData(RyndoDataId(*first.Spec, QStringLiteral("rsv-Seconds-On")), QByteArray::fromHex("0000003C"));
            Hold(m, first, 1, 40, 0);
            ASSERT_TRUE(Upload(first, 40)) << Trail(*first.Rps);
            EXPECT_EQ(Stored(first), Expected({{1, 31}, {1, 40}}, 10));
        } else {
            Hold(m, first, 1, 12, 30);
            ASSERT_TRUE(Upload(first, 12)) << Trail(*first.Rps);
            Hold(m, first, 1, 8, -kYear);
            ASSERT_TRUE(Upload(first, 8)) << Trail(*first.Rps);
            EXPECT_EQ(Stored(first), Expected({{1, 31}, {1, 12}, {1, 8}}, 14));
        }
        EXPECT_EQ(Stored(second), Expected({{1, 31}}));
        for (const TMember* member : {&first, &second})
            member->Rps->DisableComms();
    }
}

}  // namespace
}  // namespace ovd::test
