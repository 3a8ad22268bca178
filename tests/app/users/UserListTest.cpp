/*
 * Checks users with their rights and passwords, and the security file that stores the user list.
 * The tests write that file through TUserList or value by value, then call GetUserList(), which
 * reads it when nobody holds the shared list and puts its three settings into the application
 * configuration. Each holder ends with Release(), so that the next call reads the file anew. The
 * failure tests check that a bad file gives a fallback user with a warning, and that a failed or
 * killed save leaves a complete file behind.
 */
#include "app/users/UserList.h"

#include "core/EncryptedReader.h"
#include "core/EncryptedWriter.h"
#include "core/FullDisk.h"
#include "core/KillLoop.h"
#include "core/TempConfigDir.h"
#include "core/UserMessageRecorder.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <unistd.h>
#include <functional>
#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(UserTest, RightsAreNamedInFileOrderWithTheirCaptionsAndGroups)
{
    EXPECT_EQ(kUserAccessRightCount, 11);
    EXPECT_STREQ(GetUserAccessRightInfo(ar_AcknowledgeAlarms).Caption, "Alarm Ac&knowedgement");
    EXPECT_STREQ(GetUserAccessRightInfo(ar_EditComms).Group, "Ovidane Setup");
    EXPECT_STREQ(GetUserAccessRightInfo(ar_LogManagement).Group, "Ovidane Operation");
    // Looking up each right's name must give its own index back, so no two rights can share a
    // name. The security file stores rights by these names.
    for (int i = 0; i < kUserAccessRightCount; ++i)
        EXPECT_EQ(FindUserAccessRight(GetUserAccessRightInfo(static_cast<TUserAccessRights>(i)).Name), i);
    // Unlike user ids and passwords, the names of rights are matched with case; -1 means that no
    // right has the name.
    EXPECT_EQ(FindUserAccessRight("ar_editcomms"), -1);
    EXPECT_EQ(FindUserAccessRight("ar_FutureRight"), -1);
}

TEST(UserTest, NewUserIsTheDefaultUserWithoutRights)
{
    const TUser user;
    EXPECT_EQ(user.UserId(), "<Default User>");
    EXPECT_TRUE(user.IsDefault);
    EXPECT_TRUE(user.Password().isEmpty());
    for (int i = 0; i < kUserAccessRightCount; ++i)
        EXPECT_FALSE(user.HasRight(static_cast<TUserAccessRights>(i)));
}

TEST(UserTest, PasswordsIgnoreCaseAndFollowTheIdWhileEqualToIt)
{
    TUser user;
    user.SetUserId("Fred");
    user.SetPassword("Secret");
    EXPECT_TRUE(user.CheckPassword("sECRET"));
    // Only case is ignored: the extra space makes this a different password.
    EXPECT_FALSE(user.CheckPassword("Secret "));
    EXPECT_FALSE(user.PasswordIsUserId());

    user.SetUserId("Frederick");  // a real password stays
    EXPECT_EQ(user.Password(), "Secret");

    user.ResetPassword();
    EXPECT_EQ(user.Password(), "Frederick");
    // Differs from the id "Frederick" only in case, so it still counts as the id, and the next
    // change of id replaces it.
    user.SetPassword("FREDERICK");
    EXPECT_TRUE(user.PasswordIsUserId());
    user.SetUserId("Fritz");  // a password that is still the id goes with it
    EXPECT_EQ(user.Password(), "Fritz");
    EXPECT_EQ(user.UserId(), "Fritz");
}

TEST(UserTest, CloneCopiesEverything)
{
    TUser user;
    user.SetUserId("Ann");
    user.SetPassword("pw");
    user.IsDefault = false;
    user.SetRight(ar_EditMapLayout, true);
    const std::unique_ptr<TUser> copy = user.Clone();
    // Changed after the cloning, to show that the copy keeps rights of its own.
    user.SetRight(ar_EditMapLayout, false);
    EXPECT_EQ(copy->UserId(), "Ann");
    EXPECT_EQ(copy->Password(), "pw");
    EXPECT_FALSE(copy->IsDefault);
    EXPECT_TRUE(copy->HasRight(ar_EditMapLayout));
    EXPECT_FALSE(copy->HasRight(ar_EditComms));
}

// Fixture with two independent ways to a security file: SaveSample uses the program's own save,
// while Stream puts down the bytes value by value. Comparing the two pins the layout, and Stream
// alone gives the damaged files and those with unknown names.
class UserListTest : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("");
    }

    QString FileName() const { return GetAppConfig().GetUserListFileName(); }

    // A security file written value by value, for files the program itself would never write.
    static QByteArray Stream(const std::function<void(TEncryptedWriter&)>& write)
    {
        QByteArray data;
        TEncryptedWriter writer(data);
        write(writer);
        return data;
    }

    static std::unique_ptr<TUser> NamedUser(const QString& id, const QString& password,
                                            std::initializer_list<TUserAccessRights> rights)
    {
        auto user = std::make_unique<TUser>();
        // A new TUser starts as the default user, so a named one has to clear the flag.
        user->IsDefault = false;
        user->SetUserId(id);
        user->SetPassword(password);
        for (TUserAccessRights right : rights)
            user->SetRight(right, true);
        return user;
    }

    // A list of a default user, an administrator and an operator with one-character texts.
    void SaveSample(const TSecuritySettings& settings)
    {
        TUserList list;
        // Add returns the user now held by the list, so the right set here is part of what gets
        // saved.
        list.Add(std::make_unique<TUser>()).SetRight(ar_ApplicationShutDown, true);
        list.Add(NamedUser("Admin", "Top Secret", {ar_EditUserSecurity, ar_LogManagement}));
        list.Add(NamedUser("X", "y", {ar_AcknowledgeAlarms}));
        list.SaveToFile(FileName(), settings);
    }
};

TEST_F(UserListTest, SavedFileLoadsBackEqualAndSetsTheConfigurationOnly)
{
    SaveSample({.ForceLogon = true, .PasswordForShutdown = true, .InactivityMinutes = 17});
    // Taken before the list is loaded, to show later that loading changes the configuration in
    // memory but not its file.
    const QByteArray cfgBefore = ReadFile(InstalledFile());

    TUserList& list = GetUserList();
    EXPECT_FALSE(list.LoadFailed());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetDefaultUser(), &list.GetUser(0));
    EXPECT_TRUE(list.GetUser(0).HasRight(ar_ApplicationShutDown));
    const TUser& admin = list.GetUser(1);
    EXPECT_EQ(admin.UserId(), "Admin");
    EXPECT_EQ(admin.Password(), "Top Secret");
    EXPECT_FALSE(admin.IsDefault);
    EXPECT_TRUE(admin.HasRight(ar_EditUserSecurity));
    EXPECT_TRUE(admin.HasRight(ar_LogManagement));
    EXPECT_FALSE(admin.HasRight(ar_ApplicationShutDown));
    EXPECT_EQ(list.GetUser(2).Password(), "y");
    EXPECT_TRUE(GetAppConfig().ForceLogon);
    EXPECT_TRUE(GetAppConfig().PasswordForShutdown);
    EXPECT_EQ(GetAppConfig().InactivityMinutes, 17);
    EXPECT_EQ(ReadFile(InstalledFile()), cfgBefore);

    // Written back from the configuration, the file is the same bytes.
    const QByteArray first = ReadFile(FileName());
    list.Save();
    EXPECT_EQ(ReadFile(FileName()), first);
    list.Release();
}

TEST_F(UserListTest, FileLayoutScramblesOnlyTextsLongerThanOneCharacter)
{
    // 300 does not fit in one byte, so it shows the wider integer form: 300 is 256 + 44, or
    // 0x012C, stored with the low byte 2c before 01.
    SaveSample({.ForceLogon = false, .PasswordForShutdown = true, .InactivityMinutes = 300});
    // The layout is the class name, the version, the three settings and then a list of users. Each
    // user carries a class name, id, password and default flag, followed by a nested list of
    // rights.
    const QByteArray expected = Stream([](TEncryptedWriter& w) {
        w.WriteString("TUserList");
        w.WriteInteger(2);
        w.WriteBoolean(false);
        w.WriteBoolean(true);
        w.WriteInteger(300);
        w.WriteListBegin();
        for (const auto& [id, password, isDefault, rights] :
             std::initializer_list<std::tuple<const char*, const char*, bool, QStringList>>{
                 {"<Default User>", "", true, {"ar_ApplicationShutDown"}},
                 {"Admin", "Top Secret", false, {"ar_EditUserSecurity", "ar_LogManagement"}},
                 {"X", "y", false, {"ar_AcknowledgeAlarms"}}}) {
            w.WriteString("TUser");
            w.WriteString(id);
            w.WriteString(password);
            w.WriteBoolean(isDefault);
            w.WriteListBegin();
            // Only the rights that a user holds are written; a right missing from the list is one
            // the user lacks.
            for (const QString& right : rights)
                w.WriteString(right);
            w.WriteListEnd();
        }
        w.WriteListEnd();
    });
    const QByteArray actual = ReadFile(FileName());
    // Compared as hex text so that a mismatch prints readable bytes.
    EXPECT_EQ(actual.toHex().toStdString(), expected.toHex().toStdString());
    // The integer takes 16 bits; the one-character id and password stand in clear.
    EXPECT_TRUE(actual.contains(QByteArray("\x03\x2c\x01", 3)));
    EXPECT_TRUE(actual.contains(QByteArray("\x06\x01X\x06\x01y", 6)));
    EXPECT_FALSE(actual.contains("TUserList"));
    EXPECT_FALSE(actual.contains("Admin"));
}

TEST_F(UserListTest, UnknownRightNamesAreSkipped)
{
    WriteFile(FileName(), Stream([](TEncryptedWriter& w) {
        w.WriteString("TUserList");
        w.WriteInteger(2);
        w.WriteBoolean(false);
        w.WriteBoolean(false);
        w.WriteInteger(0);
        w.WriteListBegin();
        w.WriteString("TUser");
        w.WriteString("Later");
        w.WriteString("pw");
        w.WriteBoolean(false);
        w.WriteListBegin();
        w.WriteString("ar_EditComms");
        // Stands between two known rights, so that finding the one after it shows that reading
        // goes on past an unknown name.
        w.WriteString("ar_RightOfALaterVersion");
        w.WriteString("ar_LogManagement");
        w.WriteListEnd();
        w.WriteListEnd();
    }));
    TUserMessageRecorder messages;
    TUserList& list = GetUserList();
    EXPECT_FALSE(list.LoadFailed());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.GetUser(0).HasRight(ar_EditComms));
    EXPECT_TRUE(list.GetUser(0).HasRight(ar_LogManagement));
    // The only user in the file is not marked as default, and a successful load adds no default
    // user of its own.
    EXPECT_EQ(list.GetDefaultUser(), nullptr);
    EXPECT_TRUE(messages.Entries.empty());
    list.Release();
}

TEST_F(UserListTest, UnreadableFilesGiveTheFallbackUserAndTheWarning)
{
    // Writes everything before the list of users. Its 9 minutes differ from the 4 that the loop
    // below sets, which shows how far a load got: a wrong class or version stops it before the
    // settings and leaves 4, while a fault in the list comes after them and leaves 9.
    const auto header = [](TEncryptedWriter& w, const QString& className, int version) {
        w.WriteString(className);
        w.WriteInteger(version);
        w.WriteBoolean(true);
        w.WriteBoolean(true);
        w.WriteInteger(9);
    };
    // A complete, valid file. The truncated case cuts its last three bytes, which lie after the
    // settings, so the minutes are already read when the stream runs out.
    const QByteArray good = Stream([&](TEncryptedWriter& w) {
        header(w, "TUserList", 2);
        w.WriteListBegin();
        w.WriteString("TUser");
        TUser().SaveToWriter(w);
        w.WriteListEnd();
    });
    struct TCase {
        const char* Name;
        std::optional<QByteArray> File;  // none: no file at all
        QString Message;                 // the error's text in the warning
        int Minutes = 4;                 // as before, or as far as the file was read
    };
    const QString path = QDir(Dir()).filePath("UserList.bin");
    const std::vector<TCase> cases{
        {"other class", Stream([&](TEncryptedWriter& w) { header(w, "TRpsList", 2); }),
         "Security file '" + path + "' is corrupt."},
        {"class name in another case", Stream([&](TEncryptedWriter& w) { header(w, "TUSERLIST", 2); }),
         "Security file '" + path + "' is corrupt."},
        {"version 1", Stream([&](TEncryptedWriter& w) { header(w, "TUserList", 1); }),
         "\"" + path + "\" contains a version 1 security list. A version 2 security list is required."},
        {"record not a user", Stream([&](TEncryptedWriter& w) {
             header(w, "TUserList", 2);
             w.WriteListBegin();
             w.WriteString("TRps");
         }),
         "Security file '" + path + "' is corrupt.", 9},
        {"truncated", good.left(good.size() - 3), "Stream read error.", 9},
        {"missing", std::nullopt, "Cannot open file \"" + path + "\". No such file or directory."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(FileName());
        if (c.File)
            WriteFile(FileName(), *c.File);
        // Both flags start as true and the files' headers carry true as well, so finding false
        // afterwards shows that a failed load clears them.
        GetAppConfig().ForceLogon = true;
        GetAppConfig().PasswordForShutdown = true;
        GetAppConfig().InactivityMinutes = 4;

        TUserMessageRecorder messages;
        TUserList& list = GetUserList();
        EXPECT_TRUE(list.LoadFailed());
        ASSERT_EQ(list.Count(), 1);
        const TUser& user = list.GetUser(0);
        EXPECT_TRUE(user.IsDefault);
        EXPECT_EQ(user.UserId(), "<Default User>");
        // The fallback user may shut the program down and do nothing else.
        for (int i = 0; i < kUserAccessRightCount; ++i)
            EXPECT_EQ(user.HasRight(static_cast<TUserAccessRights>(i)), i == ar_ApplicationShutDown) << i;
        EXPECT_FALSE(GetAppConfig().ForceLogon);
        EXPECT_FALSE(GetAppConfig().PasswordForShutdown);
        EXPECT_EQ(GetAppConfig().InactivityMinutes, c.Minutes);
        ASSERT_EQ(messages.Entries.size(), 1u);
        EXPECT_FALSE(messages.Entries[0].Modal);
        EXPECT_EQ(messages.Entries[0].Kind, TUserMessageKind::Warning);
        EXPECT_EQ(messages.Entries[0].Text.toStdString(),
                  ("Error reading security file: '" + c.Message
                   + "'.\n\nCurrent user will have NO access rights. Please contact your System Administrator.")
                      .toStdString());
        // Has to come before the next case: while the list is held, GetUserList() returns the same
        // object and would not read the next file.
        list.Release();
    }
}

TEST_F(UserListTest, LookUpsIgnoreCaseOfIds)
{
    TUserList list;
    list.Add(std::make_unique<TUser>());
    list.Add(NamedUser("Admin", "a", {ar_EditUserSecurity}));
    list.Add(NamedUser("Boss", "b", {ar_EditUserSecurity, ar_EditComms}));
    list.Add(NamedUser("Clerk", "c", {ar_EditComms}));
    // Administrators are the users with ar_EditUserSecurity: Admin and Boss have it, while Clerk
    // has only ar_EditComms, which gives 2.
    EXPECT_EQ(list.CountAdministrators(), 2);
    EXPECT_EQ(list.IndexOf("bOSS"), 2);
    EXPECT_EQ(list.FindUser("CLERK"), &list.GetUser(3));
    EXPECT_EQ(list.FindUser("Nobody"), nullptr);
    EXPECT_FALSE(list.IsUserIdFree("admin"));
    EXPECT_TRUE(list.IsUserIdFree("Admin2"));

    const std::unique_ptr<TUser> other = NamedUser("ADMIN", "x", {});
    // The user to delete is found by id without regard to case, not by object: this separate
    // "ADMIN" removes the list's "Admin", leaving 3 users and Boss as the one administrator.
    list.Delete(*other);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.CountAdministrators(), 1);
    list.Delete(list.GetUser(0));
    EXPECT_EQ(list.GetDefaultUser(), nullptr);
}

TEST_F(UserListTest, SharedListIsReadAgainOnlyOnceNobodyHoldsIt)
{
    SaveSample({});
    TUserList& first = GetUserList();
    // Added in memory only. The held list therefore has 3 + 1 = 4 users, and the one read after
    // the last release has the file's 3 again.
    first.Add(NamedUser("Unsaved", "u", {}));
    TUserList& second = GetUserList();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.RefCount(), 2);
    // Gives up one of two holds; the list and its unsaved user stay until the other is released
    // too.
    second.Release();
    EXPECT_EQ(first.RefCount(), 1);
    EXPECT_EQ(first.Count(), 4);
    first.Release();

    TUserList& again = GetUserList();
    EXPECT_EQ(again.RefCount(), 1);
    EXPECT_EQ(again.Count(), 3);  // the unsaved user is gone with the list
    EXPECT_EQ(again.FindUser("Unsaved"), nullptr);
    again.Release();
}

TEST_F(UserListTest, SaveReplacesTheFileWholeAndReportsWhatCannotBeWritten)
{
    SaveSample({});
    const QByteArray before = ReadFile(FileName());
    TUserList list;
    list.Add(std::make_unique<TUser>());
    // The directories do not exist, so the file cannot be created there; the save must throw and
    // leave nothing at that path.
    const QString blocked = QDir(Dir()).filePath("no/such/dir/UserList.bin");
    EXPECT_THROW(list.SaveToFile(blocked, {}), EWriteError);
    EXPECT_FALSE(QFile::exists(blocked));

    // The new file takes the old one's place by rename: the old contents, reached through a second
    // link, were never truncated or overwritten in place.
    const QString oldLink = QDir(Dir()).filePath("old-link");
    ASSERT_EQ(::link(QFile::encodeName(FileName()).constData(), QFile::encodeName(oldLink).constData()), 0);
    list.Save();
    EXPECT_EQ(ReadFile(oldLink), before);
    EXPECT_NE(ReadFile(FileName()), before);
    QFile::remove(oldLink);
    // The pattern also matches names that only begin with the file's name, so a temporary file
    // left there under such a name would fail the check.
    EXPECT_EQ(QDir(Dir()).entryList({"UserList.bin*"}, QDir::Files), QStringList{"UserList.bin"});
}

TEST_F(UserListTest, AFullDiskKeepsTheOldSecurityFileAndRaises)
{
    test::TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    SaveSample({});
    const QString fileName = disk.Path("UserList.bin");
    // The old file has to be on the small disk before it is filled, as there would be no room to
    // copy it afterwards.
    ASSERT_TRUE(QFile::copy(FileName(), fileName));
    const QByteArray before = ReadFile(fileName);
    TUserList list;
    // Differs from the sample, so any write that reached the old file would show in the comparison
    // of bytes.
    list.Add(NamedUser("Admin", "Changed", {ar_EditUserSecurity}));
    ASSERT_TRUE(disk.Fill());
    // Caught by hand instead of with EXPECT_THROW so that the text can be checked. Only its start
    // is compared, because the reason after it is not fixed here.
    try {
        list.SaveToFile(fileName, {});
        ADD_FAILURE() << "the save reported success";
    } catch (const EWriteError& e) {
        EXPECT_TRUE(e.Text().startsWith("Cannot create file \"" + fileName + "\". ")) << e.Text().toStdString();
    }
    EXPECT_EQ(ReadFile(fileName), before);
    // A partly written new file must not stay behind on the full disk either.
    EXPECT_EQ(QDir(disk.Dir()).entryList(QDir::Files), QStringList{"UserList.bin"});
}

// The file a new installation starts with: without it nobody could ever administer users.
TEST_F(UserListTest, InstallationSecurityFileHoldsTheAdministrator)
{
    // The file must be in place before GetUserList(), which reads it on the first hold.
    ASSERT_TRUE(QFile::copy(test::SecurityFile(), FileName()));
    TUserMessageRecorder messages;
    TUserList& list = GetUserList();
    EXPECT_FALSE(list.LoadFailed());
    EXPECT_TRUE(messages.Entries.empty());
    ASSERT_EQ(list.Count(), 2);
    const TUser* standard = list.GetDefaultUser();
    ASSERT_EQ(standard, &list.GetUser(0));
    for (int i = 0; i < kUserAccessRightCount; ++i)
        EXPECT_EQ(standard->HasRight(static_cast<TUserAccessRights>(i)), i == ar_ApplicationShutDown) << i;
    const TUser* admin = list.FindUser("administrator");
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(admin->UserId(), "Administrator");
    EXPECT_FALSE(admin->IsDefault);
    EXPECT_TRUE(admin->CheckPassword("Administrator"));
    // As the password is still the id, changing the administrator's id would change the password
    // with it.
    EXPECT_TRUE(admin->PasswordIsUserId());
    for (int i = 0; i < kUserAccessRightCount; ++i)
        EXPECT_TRUE(admin->HasRight(static_cast<TUserAccessRights>(i))) << i;
    EXPECT_EQ(list.CountAdministrators(), 1);
    EXPECT_FALSE(GetAppConfig().ForceLogon);
    EXPECT_FALSE(GetAppConfig().PasswordForShutdown);
    EXPECT_EQ(GetAppConfig().InactivityMinutes, 0);
    list.Release();
}

TEST_F(UserListTest, KillsDuringSavesLeaveTheSecurityFileOldOrNew)
{
    TUserList list;
    list.Add(NamedUser("Admin", "Top Secret", {ar_EditUserSecurity}));
    // The reference leads to the user inside the list, so each password set through it below goes
    // into the next save.
    TUser& user = list.Add(NamedUser("Operator", "x", {ar_AcknowledgeAlarms}));
    // The password carries the run's number, so the file's contents differ from one save to the
    // next and an old file can be told from a new one.
    test::TKillLoop(QStringList{FileName()}, [&](int n) {
        user.SetPassword(QStringLiteral("Generation %1").arg(n));
        list.SaveToFile(FileName(), {});
    }).Run();
}

}  // namespace
}  // namespace ovd
