/*
 * Loads, saves and shares the list of users. GetUserList creates the shared list and loads it on
 * first demand, counting holders, and Release frees it at zero. Load passes the file through
 * ReadFile, which fills the list and the configuration's security settings, and turns an exception
 * into the fallback user. SaveToFile writes the same sequence that ReadFile expects: class name,
 * version, three settings, then the users, so the two must change together.
 */
#include "app/users/UserList.h"

#include "core/AppConfig.h"
#include "core/EncryptedReader.h"
#include "core/EncryptedWriter.h"
#include "core/FileSave.h"
#include "core/Translations.h"
#include "core/UserMessages.h"

#include <QFile>
#include <algorithm>

namespace ovd {
namespace {

const QString kListClassName = QStringLiteral("TUserList");
const QString kUserClassName = QStringLiteral("TUser");

// Owns the shared list between the first GetUserList and the last Release; null means that nobody
// holds it.
std::unique_ptr<TUserList>& Shared()
{
    static std::unique_ptr<TUserList> list;
    return list;
}

[[noreturn]] void CorruptFile(const QString& fileName)
{
    throw ESecurityFileError(TranslateFormat(QStringLiteral("Security file '%s' is corrupt."), {fileName}));
}

}  // namespace

TSecuritySettings TSecuritySettings::FromConfig()
{
    const TAppConfig& config = GetAppConfig();
    return {.ForceLogon = config.ForceLogon,
            .PasswordForShutdown = config.PasswordForShutdown,
            .InactivityMinutes = config.InactivityMinutes};
}

void TSecuritySettings::ToConfig() const
{
    TAppConfig& config = GetAppConfig();
    config.ForceLogon = ForceLogon;
    config.PasswordForShutdown = PasswordForShutdown;
    config.InactivityMinutes = InactivityMinutes;
}

void TUserList::Load()
{
    // Set before reading, so that LoadFailed answers true during the load. It is cleared only once
    // ReadFile has returned normally.
    FLoadFailed = true;
    FUsers.clear();
    const QString fileName = GetAppConfig().GetUserListFileName();
    try {
        ReadFile(fileName);
        FLoadFailed = false;
    } catch (const Exception& e) {
        SetFallback(e.Text());
    }
}

void TUserList::ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EStreamError(TranslateFormat(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    TEncryptedReader reader(file);
    if (reader.ReadString() != kListClassName)
        CorruptFile(fileName);
    const int version = reader.ReadInteger();
    // Checked before anything after the version is read, because the layout that follows depends
    // on it.
    if (version != kFileVersion)
        throw ESecurityFileError(TranslateFormat(
            QStringLiteral("\"%s\" contains a version %d security list. A version %d security list is required"),
            {fileName, version, kFileVersion}));
    TSecuritySettings settings;
    settings.ForceLogon = reader.ReadBoolean();
    settings.PasswordForShutdown = reader.ReadBoolean();
    settings.InactivityMinutes = reader.ReadInteger();
    // Copied to the configuration only when all three values have been read, so a failure among
    // them changes none.
    settings.ToConfig();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // The class name before each user is consumed here, because CreateFromReader starts at the
        // id.
        if (reader.ReadString() != kUserClassName)
            CorruptFile(fileName);
        FUsers.push_back(TUser::CreateFromReader(reader));
    }
    reader.ReadListEnd();
}

// Nobody can log on with a file that cannot be read, but the program can still be shut down.
void TUserList::SetFallback(const QString& message)
{
    // Drops the users that ReadFile added before it failed, so that no part of a broken list stays
    // in use.
    FUsers.clear();
    TAppConfig& config = GetAppConfig();
    config.ForceLogon = false;
    config.PasswordForShutdown = false;
    auto user = std::make_unique<TUser>();
    user->SetRight(ar_ApplicationShutDown, true);
    FUsers.push_back(std::move(user));
    FLoadFailed = true;
    ShowNonModalUserMessage(
        TranslateFormat(QStringLiteral("Error reading security file: '%s'."), {message}) + QStringLiteral("\n\n")
        + TranslateText(QStringLiteral("Current user will have NO access rights. Please contact your System Administrator.")));
}

void TUserList::Save() const
{
    SaveToFile(GetAppConfig().GetUserListFileName(), TSecuritySettings::FromConfig());
}

// Through a temporary file: a write cut short must not leave a file that locks every administrator out.
void TUserList::SaveToFile(const QString& fileName, const TSecuritySettings& settings) const
{
    QByteArray data;
    {
        // The block destroys the writer before its buffer is handed to SaveFile.
        TEncryptedWriter writer(data);
        writer.WriteString(kListClassName);
        writer.WriteInteger(kFileVersion);
        writer.WriteBoolean(settings.ForceLogon);
        writer.WriteBoolean(settings.PasswordForShutdown);
        writer.WriteInteger(settings.InactivityMinutes);
        writer.WriteListBegin();
        for (const auto& user : FUsers) {
            writer.WriteString(kUserClassName);
            user->SaveToWriter(writer);
        }
        writer.WriteListEnd();
    }
    SaveFile(fileName, data);
}

void TUserList::Release()
{
    // With two holders the count goes from 2 to 1 and the list stays; the next Release brings it
    // to 0.
    if (--FRefCount > 0)
        return;
    // A list that somebody created directly is not the shared one and stays with its owner.
    if (Shared().get() == this)
        Shared().reset();  // frees this object: nothing may follow
}

TUser* TUserList::GetDefaultUser() const
{
    const auto it = std::find_if(FUsers.begin(), FUsers.end(), [](const auto& user) { return user->IsDefault; });
    return it == FUsers.end() ? nullptr : it->get();
}

int TUserList::CountAdministrators() const
{
    // The right itself decides, so a default user holding it counts too.
    return static_cast<int>(std::count_if(FUsers.begin(), FUsers.end(),
                                          [](const auto& user) { return user->HasRight(ar_EditUserSecurity); }));
}

TUser* TUserList::FindUser(const QString& id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : FUsers[static_cast<std::size_t>(index)].get();
}

int TUserList::IndexOf(const QString& id) const
{
    // The first match wins, without regard to case: "ADMIN" finds "admin".
    for (std::size_t i = 0; i < FUsers.size(); ++i)
        if (SameUserText(FUsers[i]->UserId(), id))
            return static_cast<int>(i);
    return -1;
}

// The reference stays valid while the list grows, since the vector moves only the pointers. Ids
// are not compared here; IsUserIdFree answers that beforehand.
TUser& TUserList::Add(std::unique_ptr<TUser> user)
{
    FUsers.push_back(std::move(user));
    return *FUsers.back();
}

// Looks up by id, so a clone serves as well as the list's own user. If the argument is the list's
// own object, the reference is dead afterwards. An unknown id changes nothing.
void TUserList::Delete(const TUser& user)
{
    const int index = IndexOf(user.UserId());
    if (index >= 0)
        FUsers.erase(FUsers.begin() + index);
}

TUserList& GetUserList()
{
    if (!Shared()) {
        Shared() = std::make_unique<TUserList>();
        // A failed load still leaves a usable list, holding the fallback user.
        Shared()->Load();
    }
    // Counts the creating call as well, so every GetUserList is matched by exactly one Release.
    ++Shared()->FRefCount;
    return *Shared();
}

}  // namespace ovd
