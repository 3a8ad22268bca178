/*
 * Keeps the list of SNMP managers and their common trap settings, and stores them in a versioned
 * binary file. ReadFromStream accepts version 1 up to the current one, and WriteToStream writes
 * the current one, so an old file is converted at its next save. One shared instance is loaded on
 * first use; the notifier reaches it through an adapter that turns a load error into default
 * values, while direct callers of GetSnmpManagers get the exception. UseSnmpManagers connects the
 * adapter and arranges the save at program end.
 */
#include "alarms/notify/SnmpManagers.h"

#include "core/AppConfig.h"
#include "core/FileSave.h"
#include "core/Filer.h"
#include "core/Format.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkInterface>

namespace ovd {

namespace {

// Stands at the head of the file and is compared on reading, so changing it makes existing files
// unreadable. The manager's class name below is written too, but skipped on reading.
const QString kClassName = QStringLiteral("TSnmpManagers");
const QString kManagerClassName = QStringLiteral("TSnmpManager");
// The system alarm filter "Critical only" came before "None" in this version.
constexpr int kCriticalOnlyVersion = 4;

}  // namespace

TSnmpManager::TSnmpManager() : Name(TranslateText(QStringLiteral("New manager"))) {}

TSnmpManagers::TSnmpManagers() : TSnmpManagers(GetAppConfig().GetDataPath() + QStringLiteral("SnmpManagers.bin")) {}

TSnmpManagers::TSnmpManagers(QString fileName)
    : FileName(std::move(fileName)),
      Community(TranslateText(QStringLiteral("Public"))),
      HeartbeatString(TranslateText(QStringLiteral("Status OK")))
{
}

void TSnmpManagers::Load()
{
    QFile file(FileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(TranslateFormat(QStringLiteral("Cannot open file \"%s\". %s"), {FileName, file.errorString()}));
    TReader reader(file);
    ReadFromStream(reader);
}

void TSnmpManagers::Save() const
{
    SaveFile(FileName, [this](QIODevice& device) {
        TWriter writer(device);
        WriteToStream(writer);
    });
}

// The fields have no tags, so their order must match WriteToStream exactly. A new field needs a
// higher kVersion and a version test here; for an older file, a top-level field it lacks keeps the
// value it had before the call.
void TSnmpManagers::ReadFromStream(TReader& reader)
{
    if (reader.ReadIdent() != kClassName)
        throw EReadError(TranslateText(QStringLiteral("The SNMP managers file is invalid.")));
    const int version = reader.ReadInteger();
    if (version < 1 || version > kVersion)
        throw EReadError(Format(TranslateText(QStringLiteral("'%s' is a version %d file. A version %d file is required")),
                                {FileName, version, kVersion}));
    NextId = reader.ReadInteger();
    DefaultRepeatDelay = reader.ReadInteger();
    RemotePort = reader.ReadInteger();
    if (version > 1)
        Community = reader.ReadString();
    if (version > 2) {
        HeartbeatString = reader.ReadString();
        HeartbeatRepeatDelay = reader.ReadInteger();
    }
    if (version > 4)
        AgentAddress = reader.ReadString();
    FManagers.clear();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        reader.ReadIdent();
        auto manager = std::make_unique<TSnmpManager>();
        manager->Id = reader.ReadInteger();
        manager->Name = reader.ReadString();
        manager->Address = reader.ReadString();
        manager->SystemAlarms = static_cast<std::uint8_t>(reader.ReadInteger());
        // Up to version 3 the value 2 meant none, which is now 3. Without this step, a manager
        // that wanted no system alarms would start to receive the critical ones.
        if (version < kCriticalOnlyVersion && manager->SystemAlarms == 2)
            manager->SystemAlarms = 3;
        manager->RectifierAlarms = static_cast<std::uint8_t>(reader.ReadInteger());
        manager->Frequency = static_cast<std::uint8_t>(reader.ReadInteger());
        if (version > 2)
            manager->Heartbeat = reader.ReadBoolean();
        FManagers.push_back(std::move(manager));
    }
    reader.ReadListEnd();
}

void TSnmpManagers::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(kClassName);
    writer.WriteInteger(kVersion);
    writer.WriteInteger(NextId);
    writer.WriteInteger(DefaultRepeatDelay);
    writer.WriteInteger(RemotePort);
    writer.WriteString(Community);
    writer.WriteString(HeartbeatString);
    writer.WriteInteger(HeartbeatRepeatDelay);
    writer.WriteString(AgentAddress);
    writer.WriteListBegin();
    for (const auto& manager : FManagers) {
        writer.WriteIdent(kManagerClassName);
        writer.WriteInteger(manager->Id);
        writer.WriteString(manager->Name);
        writer.WriteString(manager->Address);
        writer.WriteInteger(manager->SystemAlarms);
        writer.WriteInteger(manager->RectifierAlarms);
        writer.WriteInteger(manager->Frequency);
        writer.WriteBoolean(manager->Heartbeat);
    }
    writer.WriteListEnd();
}

// The copy shares nothing with the original, so it can be edited and then either dropped or taken
// over with Assign.
std::unique_ptr<TSnmpManagers> TSnmpManagers::Clone() const
{
    auto clone = std::make_unique<TSnmpManagers>(FileName);
    clone->Assign(*this);
    return clone;
}

void TSnmpManagers::Assign(const TSnmpManagers& source)
{
    // Without this test, assigning an object to itself would clear the very list it is about to
    // copy.
    if (&source == this)
        return;
    FileName = source.FileName;
    NextId = source.NextId;
    DefaultRepeatDelay = source.DefaultRepeatDelay;
    RemotePort = source.RemotePort;
    Community = source.Community;
    HeartbeatString = source.HeartbeatString;
    HeartbeatRepeatDelay = source.HeartbeatRepeatDelay;
    AgentAddress = source.AgentAddress;
    // Pointers and references to this object's former managers end here, even where the source has
    // a manager with the same id.
    FManagers.clear();
    for (const auto& manager : source.FManagers)
        FManagers.push_back(std::make_unique<TSnmpManager>(*manager));
}

int TSnmpManagers::IndexOfId(int id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FManagers[i]->Id == id)
            return i;
    return -1;
}

// The pointer stays owned by the list and is valid until that manager is deleted or the list is
// replaced by Assign or a read.
TSnmpManager* TSnmpManagers::FindById(int id) const
{
    const int index = IndexOfId(id);
    return index < 0 ? nullptr : FManagers[index].get();
}

TSnmpManager& TSnmpManagers::AddManager()
{
    auto manager = std::make_unique<TSnmpManager>();
    // NextId is saved with the file and not lowered by a deletion, so an id is not given out
    // again: after deleting 2 of 0, 1, 2 the next manager gets 3. The first id is 0, which is
    // therefore an ordinary id.
    manager->Id = NextId++;
    FManagers.push_back(std::move(manager));
    // Each manager has its own heap object, so this reference survives later growth of the vector.
    return *FManagers.back();
}

// Matches by id, not by address, so a manager taken from a clone deletes its counterpart here. If
// the argument is this list's own object, it is gone after the call.
bool TSnmpManagers::DeleteManager(const TSnmpManager& manager)
{
    const int index = IndexOfId(manager.Id);
    if (index < 0)
        return false;
    FManagers.erase(FManagers.begin() + index);
    return true;
}

QString TSnmpManagers::GetAgentAddress()
{
    // The address found is stored in the setting, so the next Save writes it to the file. With no
    // suitable address it stays empty and the search is repeated on the next call.
    if (AgentAddress.isEmpty()) {
        const QStringList addresses = GetLocalAddresses();
        if (!addresses.isEmpty())
            AgentAddress = addresses.first();
    }
    return AgentAddress;
}

QStringList TSnmpManagers::GetLocalAddresses()
{
    // A version 1 trap carries an IPv4 agent address; the loopback one names no machine to a manager.
    QStringList addresses;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            addresses << address.toString();
    return addresses;
}

// Returns copies, so the result stays valid when managers are changed or deleted afterwards.
std::vector<TTrapManagerInfo> TSnmpManagers::Managers() const
{
    std::vector<TTrapManagerInfo> managers;
    for (const auto& m : FManagers)
        managers.push_back({.Id = m->Id,
                            .Address = m->Address,
                            .SystemAlarms = m->SystemAlarms,
                            .RectifierAlarms = m->RectifierAlarms,
                            .Frequency = m->Frequency,
                            .Heartbeat = m->Heartbeat});
    return managers;
}

namespace {

// Made when first loaded; never freed, like the notifier that reads it.
TSnmpManagers* gShared = nullptr;

// The notifier's view of the shared managers, loaded when the notifier first asks. An unreadable
// file is reported once and read as no managers.
class TSharedSnmpManagers : public ITrapManagers {
public:
    std::vector<TTrapManagerInfo> Managers() const override
    {
        const TSnmpManagers* m = Shared();
        return m ? m->Managers() : std::vector<TTrapManagerInfo>();
    }
    // Shared() runs first and may load the managers, which is why gShared can be read after it.
    // The fallback of 30 minutes equals the default of TSnmpManagers.
    int GetDefaultRepeatDelay() const override { return Shared() ? gShared->DefaultRepeatDelay : 30; }
    QString GetHeartbeatString() const override { return Shared() ? gShared->HeartbeatString : QString(); }
    int GetHeartbeatRepeatDelay() const override { return Shared() ? gShared->HeartbeatRepeatDelay : 30; }

private:
    const TSnmpManagers* Shared() const
    {
        // After a failed load the file is not tried again from here, but if a direct
        // GetSnmpManagers call succeeds later, gShared is set and used.
        if (!gShared && !FFailed) {
            try {
                GetSnmpManagers();
            } catch (const std::exception& e) {
                FFailed = true;
                qWarning("%s", e.what());
            }
        }
        return gShared;
    }
    mutable bool FFailed = false;
};

}  // namespace

TSnmpManagers& GetSnmpManagers()
{
    if (!gShared) {
        auto managers = std::make_unique<TSnmpManagers>();
        managers->Load();
        // Published only after Load has returned. If it throws, the half-read object is destroyed,
        // gShared stays null and the next call reads the file again.
        gShared = managers.release();
    }
    return *gShared;
}

void UseSnmpManagers()
{
    // Static because the notifier is given only its address, which has to stay valid after this
    // function returns.
    static TSharedSnmpManagers shared;
    GetAlarmNotifier().SetTrapManagers(&shared);
    // Only a file that was read is written back: an unreadable one is not replaced by the defaults.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
            // Checked when the program quits, not when connecting, so managers loaded in the
            // meantime are saved too.
            if (!gShared)
                return;
            // An exception must not leave a handler called by Qt, so a failed save ends as a
            // warning.
            try {
                gShared->Save();
            } catch (const std::exception& e) {
                qWarning("%s", e.what());
            }
        });
}

}  // namespace ovd
