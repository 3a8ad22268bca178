#pragma once
// The users of the program and the security file "UserList.bin" that holds them together with the
// three security settings. One shared list at most: every holder takes it with GetUserList and gives
// it back with Release; once nobody holds it, the next GetUserList reads the file again.

#include "app/users/User.h"
#include "core/Filer.h"

#include <QString>
#include <memory>
#include <vector>

namespace ovd {

// A security file that is not one, or of another version.
class ESecurityFileError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// The settings stored in the security file; the program reads them from the configuration object.
struct TSecuritySettings {
    bool ForceLogon = false;
    bool PasswordForShutdown = false;
    int InactivityMinutes = 0;

    static TSecuritySettings FromConfig();
    void ToConfig() const;
};

class TUserList {
public:
    static constexpr int kFileVersion = 2;

    TUserList() = default;
    TUserList(const TUserList&) = delete;
    TUserList& operator=(const TUserList&) = delete;

    // Reads the configuration's security file into a list emptied first, and its settings into the
    // configuration. Never raises: an unreadable file leaves the fallback, a default user that may
    // only shut down, sets LoadFailed and warns the user.
    void Load();
    void Reload() { Load(); }
    // Writes the file whole or not at all; raises EWriteError when it cannot.
    void Save() const;
    void SaveToFile(const QString& fileName, const TSecuritySettings& settings) const;

    // True while a load runs and after a load that failed.
    bool LoadFailed() const { return FLoadFailed; }
    int RefCount() const { return FRefCount; }
    // Gives the shared list back; the last holder frees it.
    void Release();

    int Count() const { return static_cast<int>(FUsers.size()); }
    TUser& GetUser(int index) const { return *FUsers.at(static_cast<std::size_t>(index)); }
    // The first default user, or null.
    TUser* GetDefaultUser() const;
    // Users that may administer users.
    int CountAdministrators() const;
    bool IsUserIdFree(const QString& id) const { return IndexOf(id) < 0; }
    TUser* FindUser(const QString& id) const;
    int IndexOf(const QString& id) const;
    TUser& Add(std::unique_ptr<TUser> user);
    // Removes and frees the list's user with that user's id.
    void Delete(const TUser& user);

private:
    friend TUserList& GetUserList();

    void ReadFile(const QString& fileName);
    void SetFallback(const QString& message);

    std::vector<std::unique_ptr<TUser>> FUsers;
    int FRefCount = 0;
    bool FLoadFailed = false;
};

// The shared list, created and loaded when nobody holds it; the caller must Release it.
TUserList& GetUserList();

}  // namespace ovd
