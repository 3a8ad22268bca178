/*
 * Keeps the devices in a deque sorted by text key and mirrors its changes in three indexes: by id,
 * by expected serial number, and in the set shared with other threads. AddRps, TakeAt and
 * ReplaceRps are where entries change, so a new way in or out must update all of them. Loading
 * reads the whole file, adds each device through AddRps, and writes the file again when its
 * version or marker differs. Saving builds the bytes in memory before touching the disk, either at
 * once or from a single-shot timer.
 */
#include "devices/framework/RpsList.h"

#include "comms/CommManager.h"
#include "core/AppConfig.h"
#include "core/BackupFiles.h"
#include "core/FaultReporter.h"
#include "core/FileSave.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/Writer.h"
#include "devices/framework/PolledValueWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace ovd {
namespace {

// Ids below this are the ones of old installations; the program hands out ids from here on.
constexpr int kFirstProgramRpsId = 100;
constexpr quint32 kPollingStopWaitMs = 10000;
// How long a requested save waits for more changes to take along.
constexpr int kSaveCoalesceMs = 500;
// A long list takes long to write: a requested save waits this many times as long as the last
// save took, so that a burst of changes (thousands of devices registering, each adopting its
// serial number) writes the list a bounded number of times instead of twice a second throughout.
constexpr quint32 kSaveCostFactor = 100;
constexpr int kLongestSaveWaitMs = 10000;
// The last version whose entries are in the old format.
constexpr int kLastOldFormatVersion = 6;
// The first version that carries the duplicate-serial-number marker.
constexpr int kFirstVersionWithMarker = 31;

// Versions 4, 5 and 20 to 23 are refused, as is anything below 2 or above 32. The upper bound has
// to move with kFileVersion, or the program would refuse the file it has just saved.
bool IsReadableVersion(int version)
{
    return version == 2 || version == 3 || (version >= 6 && version <= 19) || (version >= 24 && version <= 32);
}

bool DuplicateSerialNumberFixSet()
{
    return GetAppConfig().DuplicateSerialNumberFix() == 1;
}

quint32 DefaultTicks()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return static_cast<quint32>(timer.elapsed());
}

std::unique_ptr<TRpsList>& Instance()
{
    static std::unique_ptr<TRpsList> list;
    return list;
}

}  // namespace

// Zero padding makes text order equal number order up to 999999: 42 gives "000042", which sorts
// before "000100". A longer id keeps all its digits but still sorts as text, so 1000000 comes
// before 999999.
QString RpsKey(int rpsId)
{
    // A plain formatter: every look-up by id makes a key, thousands of them while a large list loads.
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%.6d", rpsId);
    return QString::fromLatin1(digits, length);
}

TRpsList::TRpsList() : FLive(std::make_shared<TLiveRpsSet>()), FTicks(DefaultTicks) {}

TRpsList::~TRpsList()
{
    Clear();
}

// Finds the first entry whose key is not below the given one. That can be end() or another device,
// so callers compare the key before taking it as a hit; AddRps uses a miss as the insertion point.
std::deque<TRpsList::TEntry>::iterator TRpsList::Find(const QString& key)
{
    return std::lower_bound(FEntries.begin(), FEntries.end(), key,
                            [](const TEntry& e, const QString& k) { return e.Key < k; });
}

std::deque<TRpsList::TEntry>::const_iterator TRpsList::Find(const QString& key) const
{
    return std::lower_bound(FEntries.cbegin(), FEntries.cend(), key,
                            [](const TEntry& e, const QString& k) { return e.Key < k; });
}

bool TRpsList::IsPontal(const TRps& rps) const
{
    return rps.Identity && rps.Identity->MonitorType == TMonitorType::Pontal;
}

int TRpsList::GetDeviceCount() const
{
    return static_cast<int>(
        std::count_if(FEntries.cbegin(), FEntries.cend(), [this](const TEntry& e) { return !IsPontal(*e.Rps); }));
}

TRps* TRpsList::GetRps(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return FEntries[static_cast<std::size_t>(index)].Rps.get();
}

TRps* TRpsList::FindRps(int rpsId) const
{
    const auto it = FById.find(rpsId);
    return it != FById.end() ? it->second : nullptr;
}

// The duplicate check comes before the first change, so a refused device leaves the list as it
// was. With keys 000100 and 000105 listed, id 103 is inserted before 000105.
TRps& TRpsList::AddRps(std::unique_ptr<TRps> rps)
{
    const QString key = RpsKey(rps->RpsId);
    // A saved list comes in its order: each device then goes last, found by one comparison.
    const auto it = FEntries.empty() || FEntries.back().Key < key ? FEntries.end() : Find(key);
    if (it != FEntries.end() && it->Key == key)
        throw Exception(TranslateFormat(QStringLiteral("The RPS id %d is listed already."), {rps->RpsId}));
    TRps& added = *rps;
    added.FOwnerList = this;
    FEntries.insert(it, TEntry{key, std::move(rps)});
    FById[added.RpsId] = &added;
    FLive->Put(added.RpsId, added.Identity->MonitorType);
    SerialNumberChanged(added);
    return added;
}

// Undoes AddRps and hands the device to the caller without shutting it down. The index must be in
// range, and later entries move down by one.
std::unique_ptr<TRps> TRpsList::TakeAt(std::size_t index)
{
    std::unique_ptr<TRps> rps = std::move(FEntries[index].Rps);
    FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(index));
    FById.erase(rps->RpsId);
    FLive->Remove(rps->RpsId);
    UnfileSerialNumber(*rps);
    rps->FOwnerList = nullptr;
    return rps;
}

TRps& TRpsList::AddNewRps(std::unique_ptr<TRpsIdentity> identity)
{
    int id = GetAppConfig().GetNextRpsId();
    // The stored counter may point at an id in use: with 100 and 101 listed and a counter of 100,
    // the device gets 102 and the counter becomes 103.
    while (FindRps(id))
        ++id;
    GetAppConfig().SetNextRpsId(id + 1);
    return AddRps(TRps::CreateNew(id, std::move(identity)));
}

TRps& TRpsList::AddRpsWithId(int rpsId, std::unique_ptr<TRpsIdentity> identity)
{
    return AddRps(TRps::CreateNew(rpsId, std::move(identity)));
}

TRps* TRpsList::FindRpsWithIdentity(int rpsId, std::unique_ptr<TRpsIdentity>& identity)
{
    TRps* rps = FindRps(rpsId);
    if (!rps)
        return nullptr;
    const TMonitorType wanted = identity->MonitorType;
    identity.reset();
    if (rps->Identity->MonitorType != wanted)
        throw ENodeListRpsListMismatch(
            TranslateText(QStringLiteral("The Monitor Types in the RpsList and the NodeList files do not match.")));
    return rps;
}

void TRpsList::DeleteRps(int rpsId)
{
    const QString key = RpsKey(rpsId);
    const auto it = Find(key);
    if (it == FEntries.end() || it->Key != key)
        return;
    // The iterator is used again after this call, so Shutdown must not add or remove entries.
    it->Rps->Shutdown();
    TRps::Release(TakeAt(static_cast<std::size_t>(it - FEntries.begin())));
}

// The key stays the same, so the new device takes over the slot and the order holds. The old
// device is returned without a shutdown, which is left to the caller. When the id was not listed,
// this is a plain AddRps and the result is null.
std::unique_ptr<TRps> TRpsList::ReplaceRps(std::unique_ptr<TRps> newRps)
{
    const QString key = RpsKey(newRps->RpsId);
    auto it = Find(key);
    if (it == FEntries.end() || it->Key != key) {
        AddRps(std::move(newRps));
        return nullptr;
    }
    std::unique_ptr<TRps> old = std::move(it->Rps);
    UnfileSerialNumber(*old);
    old->FOwnerList = nullptr;
    newRps->FOwnerList = this;
    FById[newRps->RpsId] = newRps.get();
    it->Rps = std::move(newRps);
    TRps& current = *it->Rps;
    FLive->Put(current.RpsId, current.Identity->MonitorType);
    SerialNumberChanged(current);
    for (const TEntry& e : FEntries) {
        if (IsPontal(*e.Rps) && e.Rps->HasMember(*old)) {
            e.Rps->ReplaceMember(*old, current);
            break;
        }
    }
    return old;
}

// Walks the list in key order and returns the first match. The model compared is the one in the
// comms settings, not the one in the identity.
TRps* TRpsList::FindRegisteredRps(TMonitorType monitorType, const QString& serialNumber) const
{
    for (const TEntry& e : FEntries) {
        const TRps& rps = *e.Rps;
        if (!rps.CommsSettings || rps.CommsSettings->MonitorType != monitorType || !rps.Registered)
            continue;
        QString serial;
        rps.GetSerialNumber(serial);
        if (serial == serialNumber)
            return e.Rps.get();
    }
    return nullptr;
}

// Goes by the remembered FFiledSerial, because the settings may already hold the new number. A
// serial number left without devices is erased from the index.
void TRpsList::UnfileSerialNumber(TRps& rps)
{
    if (rps.FFiledSerial.isEmpty())
        return;
    const auto it = FBySerial.find(rps.FFiledSerial);
    if (it != FBySerial.end()) {
        it->removeOne(&rps);
        if (it->isEmpty())
            FBySerial.erase(it);
    }
    rps.FFiledSerial.clear();
}

// Does nothing when the number is unchanged, so repeated calls do not file a device twice. An
// empty number is not filed, and several devices may share one number.
void TRpsList::SerialNumberChanged(TRps& rps)
{
    QString serial;
    rps.GetSerialNumber(serial);
    if (serial == rps.FFiledSerial)
        return;
    UnfileSerialNumber(rps);
    if (serial.isEmpty())
        return;
    FBySerial[serial].append(&rps);
    rps.FFiledSerial = serial;
}

const ICommsSettings* TRpsList::FindCommsSettings(int rpsId) const
{
    const TRps* rps = FindRps(rpsId);
    return rps ? rps->CommsSettings.get() : nullptr;
}

void TRpsList::Clear()
{
    // Counts down so that taking entry i only shifts entries already looked at. Devices are
    // released here without a shutdown, so callers that need one run ShutdownAll first.
    for (std::size_t i = FEntries.size(); i-- > 0;)
        if (IsPontal(*FEntries[i].Rps))
            TRps::Release(TakeAt(i));
    while (!FEntries.empty())
        TRps::Release(TakeAt(0));
}

void TRpsList::UpdateNextRpsId()
{
    // Starting at 99 makes an empty list, or one with only old ids, give 100 next; a highest id of
    // 120 gives 121.
    int highest = kFirstProgramRpsId - 1;
    for (const TEntry& e : FEntries)
        highest = std::max(highest, e.Rps->RpsId);
    GetAppConfig().SetNextRpsId(highest + 1);
}

void TRpsList::ForEachRps(void (TRps::*operation)())
{
    // By index: an operation may not change the list, but it may run events that look at it.
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        (FEntries[i].Rps.get()->*operation)();
}

void TRpsList::StartAllComms()
{
    ForEachRps(&TRps::RestartComms);
}

void TRpsList::MarkAllSuspended()
{
    ForEachRps(&TRps::MarkSuspended);
}

void TRpsList::ShutdownAll()
{
    ForEachRps(&TRps::Shutdown);
}

void TRpsList::SuspendAllComms()
{
    ForEachRps(&TRps::SuspendComms);
}

void TRpsList::ResumeAllComms()
{
    ForEachRps(&TRps::ResumeComms);
}

bool TRpsList::AnyStopping() const
{
    return std::any_of(FEntries.cbegin(), FEntries.cend(), [](const TEntry& e) { return e.Rps->Stopping; });
}

quint32 TRpsList::WaitForPollingToStop()
{
    // The stop check comes before the events, so they are processed at least once, and once more
    // after the last device has stopped. Across the counter's wrap, a start of 4294967290 and a
    // reading of 4 give 10 ms.
    const quint32 start = FTicks();
    quint32 elapsed = 0;
    bool done = false;
    do {
        done = !AnyStopping();
        QCoreApplication::processEvents();
        elapsed = FTicks() - start;  // unsigned: right across the counter's wrap
    } while (!done && elapsed <= kPollingStopWaitMs);
    return elapsed;
}

void TRpsList::BackupFile()
{
    ovd::BackupFile(GetAppConfig().GetRpsListFileName());
}

void TRpsList::SaveSoon()
{
    if (!FSaveTimer) {
        FSaveTimer = std::make_unique<QTimer>();
        FSaveTimer->setSingleShot(true);
        QObject::connect(FSaveTimer.get(), &QTimer::timeout, [this] { SaveToFile(); });
    }
    // A running timer is not restarted, so a steady stream of changes cannot keep pushing the save
    // back. The timer needs a running event loop; without one, FlushSave writes the waiting
    // changes.
    if (!FSaveTimer->isActive())
        FSaveTimer->start(SaveWaitMs());
}

int TRpsList::SaveWaitMs() const
{
    // A last save of 3 ms gives 300, raised to 500 ms; 40 ms gives 4000 ms; 100 ms or more gives
    // the 10000 ms ceiling. Capping the cost before multiplying keeps the product within 1000000,
    // far from overflow.
    const quint32 wait = std::min<quint32>(FLastSaveMs, kLongestSaveWaitMs) * kSaveCostFactor;
    return static_cast<int>(std::clamp<quint32>(wait, kSaveCoalesceMs, kLongestSaveWaitMs));
}

bool TRpsList::SavePending() const
{
    return FSaveTimer && FSaveTimer->isActive();
}

void TRpsList::FlushSave()
{
    if (SavePending())
        SaveToFile();
}

bool TRpsList::SaveToFile()
{
    if (FSaveTimer)
        FSaveTimer->stop();  // this save takes the waiting changes along
    // The destructor of timed stores the duration on every way out, failed saves included, and
    // SaveWaitMs scales the next wait by it.
    const quint32 started = FTicks();
    struct TTimed {
        TRpsList& List;
        quint32 Started;
        ~TTimed() { List.FLastSaveMs = List.FTicks() - Started; }
    } timed{*this, started};
    const QString fileName = GetAppConfig().GetRpsListFileName();
    QByteArray data;
    {
        TWriter writer(data);
        writer.WriteIdent(QStringLiteral("TRpsList"));
        writer.WriteInteger(kFileVersion);
        writer.WriteInteger(GetCount());
        writer.WriteBoolean(DuplicateSerialNumberFixSet());
        writer.WriteListBegin();
        for (const TEntry& e : FEntries)
            e.Rps->WriteToStream(writer);
        writer.WriteListEnd();
    }
    // An existing file that is read-only for its owner would make the save fail, so owner access
    // is added to the permissions it has.
    if (QFile::exists(fileName))
        QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    try {
        SaveFile(fileName, data);
        return true;
    } catch (const EFileSaveError& e) {
        EWriteError error(TranslateFormat(QStringLiteral("The RPS list cannot be written to the file %s. %s"),
                                          {fileName, e.Reason()}));
        WriteFaultReport(error);
        ShowWarningBox(error.Text());
        return false;
    }
}

// Devices are listed as they are read, so a failure part way leaves some behind for LoadFromFile
// to clear.
void TRpsList::ReadFile(int& version)
{
    const QString fileName = GetAppConfig().GetRpsListFileName();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFilerError(TranslateFormat(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    // Read whole first: a reader on the file itself asks the file system for its size at every
    // field, which took a quarter of the load of a large list.
    const QByteArray bytes = file.readAll();
    TReader reader(bytes);
    reader.ReadIdent();
    version = reader.ReadInteger();
    if (!IsReadableVersion(version))
        throw EIncorrectRpsListFileVersion(
            TranslateFormat(QStringLiteral("\"%s\" contains a version %d rpslist. A version %d rpslist is required"),
                            {fileName, version, kFileVersion}));
    reader.ReadInteger();  // the stored count: the list grows with what is really there
    const bool marker = version >= kFirstVersionWithMarker ? reader.ReadBoolean() : false;
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // The ident is read past and not looked at: the list version alone chooses the entry
        // reader, with 2, 3 and 6 going to ReadOldRpsListEntry.
        reader.ReadIdent();
        AddRps(version > kLastOldFormatVersion ? TRps::CreateFromStream(reader, version)
                                               : ReadOldRpsListEntry(reader, version));
    }
    reader.ReadListEnd();
    // Files before version 31 count as having the marker off. When marker and setting disagree,
    // the expected serial numbers are dropped, and version 0 makes LoadFromFile write the file
    // again with the current marker.
    if (marker != DuplicateSerialNumberFixSet()) {
        ForEachRps(&TRps::ClearExpectedSerialNumber);
        version = 0;
    }
}

void TRpsList::ShowLoadError(const QString& message) const
{
    const QString fileName = GetAppConfig().GetRpsListFileName();
    ShowWarningBox(TranslateFormat(QStringLiteral("Error : %s"), {message}) + QStringLiteral("\n\n")
                   + TranslateFormat(QStringLiteral("The RPS list cannot be loaded from the file %s."), {fileName})
                   + QStringLiteral("\n") + TranslateText(QStringLiteral("Default settings will be used for each rps.")));
}

void TRpsList::LoadFromFile()
{
    int version = 0;
    FLive->SetLoadClean(false);
    try {
        // A new data directory has no list: an empty one, without a box. The load is not counted
        // clean, so that no row of the database is taken for a device the list lost.
        if (!QFile::exists(GetAppConfig().GetRpsListFileName())) {
            ShutdownAll();
            Clear();
        } else {
            ReadFile(version);
            FLive->SetLoadClean(true);
        }
    } catch (const std::exception& e) {
        // Beyond stream errors: a duplicate id or a model's own failure must not stop the start.
        ShowLoadError(ExceptionText(e));
        ShutdownAll();
        Clear();
        version = 0;
    }
    // Version 0 here means a missing file, a failed load or a changed marker. The backup must come
    // first, because after a failed load the save replaces the file with an empty list.
    if (version != kFileVersion) {
        BackupFile();
        SaveToFile();
    }
}

TRpsList& GetRpsList()
{
    if (!Instance()) {
        Instance() = std::make_unique<TRpsList>();
        UseRpsListForCommsSettings(GetCommManager());
    }
    return *Instance();
}

void ResetRpsList()
{
    // The save runs while the devices are still listed. The polled values are flushed even when
    // there is no list. At the end, reset() nulls the pointer before destroying the list, so a
    // comms look-up made meanwhile gets null.
    if (Instance()) {
        Instance()->FlushSave();
        Instance()->ShutdownAll();
    }
    GetPolledValueWriter().Flush();
    Instance().reset();
}

void UseRpsListForCommsSettings(TCommManager& manager)
{
    // Captures nothing and asks for the instance at each call, so it stays valid after the list is
    // freed, and it does not create a list.
    manager.SetRpsSettingsLookup([](int rpsId) -> const ICommsSettings* {
        return Instance() ? Instance()->FindCommsSettings(rpsId) : nullptr;
    });
}

}  // namespace ovd
