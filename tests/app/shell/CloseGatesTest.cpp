/*
 * Runs the main window's close query against a table of scripted answers. The scripted query
 * writes warnings, questions, the logon and the leaving of edit mode into one list, so a row's
 * expected list fixes both which gates were reached and in what order; a gate that refuses is the
 * last entry. The shutdown's log entry goes through the shell parts instead, so a recorder is in
 * place for each row.
 */
#include "RecordingShellParts.h"

#include "app/users/User.h"
#include "app/shell/CloseGates.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

class TScriptedCloseQuery : public ICloseQuery {
public:
    // The refusal text quotes the user's name, so it has to match the one in kNoRight.
    TScriptedCloseQuery() { User.SetUserId(QStringLiteral("jan")); }

    TUser User;
    bool DefaultUser = false;
    bool Password = false;
    bool Pending = false;
    bool Sending = false;
    // One answer serves both questions, the one about pending changes and the plain confirmation.
    bool AnswerYes = true;
    // Matters only in rows that set Password, since the logon is not reached otherwise.
    TLogonResult Logon = lrOk;
    bool StaysInEditMode = false;
    QStringList Shown;

    const TUser& CurrentUser() const override { return User; }
    bool IsDefaultUser() const override { return DefaultUser; }
    bool PasswordForShutdown() const override { return Password; }
    bool HasPendingChanges() const override { return Pending; }
    bool AnyRpsSendingPendingChanges() const override { return Sending; }
    void Warning(const QString& text) override { Shown << "warning: " + text; }
    bool Ask(const QString& text) override
    {
        Shown << "ask: " + text;
        return AnswerYes;
    }
    TLogonResult ShutdownLogon() override
    {
        Shown << QStringLiteral("logon");
        return Logon;
    }
    // The result is true when edit mode stays on, and that stops the close: the last row returns
    // true here and expects no shutdown.
    bool LeaveEditMode() override
    {
        Shown << QStringLiteral("leave edit mode");
        return StaysInEditMode;
    }
};

// The expected entries carry the prefixes that Warning and Ask put before the text.
const QString kNoRight = QStringLiteral("warning: User 'jan' does not have access rights for application shutdown.");
const QString kSending =
    QStringLiteral("warning: Ovidane cannot be shutdown while changes are being downloaded to an RPS.");
const QString kPending = QStringLiteral("ask: There are some pending changes. These changes will be lost if Ovidane "
                                        "is shutdown. Continue with the shutdown?");
const QString kConfirm = QStringLiteral("ask: Shutdown Ovidane?");
const QString kLogon = QStringLiteral("logon");
const QString kLeave = QStringLiteral("leave edit mode");

TEST(CloseGatesTest, GatesInOrder)
{
    struct Case {
        const char* name;
        // Changes only what sets the row apart; the rest keeps the defaults, which let the close
        // through.
        std::function<void(TScriptedCloseQuery&)> setup;
        QStringList shown;
        bool closes;
    };
    const Case cases[] = {
        {"plain", [](auto&) {}, {kConfirm, kLeave}, true},
        {"no right", [](auto& q) { q.User.SetRight(ar_ApplicationShutDown, false); }, {kNoRight}, false},
        {"default user with password", [](auto& q) { q.DefaultUser = q.Password = true; }, {kNoRight}, false},
        {"default user without password", [](auto& q) { q.DefaultUser = true; }, {kConfirm, kLeave}, true},
        {"sending", [](auto& q) { q.Pending = q.Sending = true; }, {kSending}, false},
        // The pending question is the confirmation.
        {"pending yes", [](auto& q) { q.Pending = true; }, {kPending, kLeave}, true},
        {"pending no", [](auto& q) { q.Pending = true; q.AnswerYes = false; }, {kPending}, false},
        {"confirm no", [](auto& q) { q.AnswerYes = false; }, {kConfirm}, false},
        // A password asks no confirmation; an unreadable user file lets the shutdown go on.
        {"password ok", [](auto& q) { q.Password = true; }, {kLogon, kLeave}, true},
        {"password cancelled", [](auto& q) { q.Password = true; q.Logon = ICloseQuery::lrCancelled; }, {kLogon}, false},
        {"password unreadable", [](auto& q) { q.Password = true; q.Logon = ICloseQuery::lrUnreadable; },
         {kLogon, kLeave}, true},
        {"pending and password", [](auto& q) { q.Pending = q.Password = true; }, {kPending, kLogon, kLeave}, true},
        {"stays in edit mode", [](auto& q) { q.StaysInEditMode = true; }, {kConfirm, kLeave}, false},
    };
    for (const Case& c : cases) {
        // Clears the shell's global state so that a row does not start from what the previous one
        // left.
        ResetAppGlobals();
        TRecordingShellParts parts;
        TScriptedCloseQuery query;
        // Granted before the setup runs, so that the "no right" row can take it away again.
        query.User.SetRight(ar_ApplicationShutDown, true);
        c.setup(query);
        EXPECT_EQ(MainWindowCloseQuery(query), c.closes) << c.name;
        EXPECT_EQ(query.Shown, c.shown) << c.name;
        // The shutdown is logged exactly when the close goes ahead. A row that passes the
        // confirmation but stays in edit mode must therefore log nothing.
        EXPECT_EQ(parts.Calls.contains(QStringLiteral("LogApplicationShutdown")), c.closes) << c.name;
    }
    ResetAppGlobals();
}

}  // namespace
}  // namespace ovd
