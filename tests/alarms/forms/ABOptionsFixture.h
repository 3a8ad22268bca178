#pragma once
// The notification options dialog over the main window of the dialogs' tests, with the shared SNMP
// managers read from each test's own data directory.

#include "app/dialogs/DialogsFixture.h"
#include "QtPrintTo.h"

#include "alarms/forms/ABOptionsFrm.h"
#include "alarms/notify/PagerMessageSender.h"
#include "alarms/notify/SnmpManagers.h"

namespace ovd::test {

class ABOptionsTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        ReloadSharedManagers();
    }
    void TearDown() override
    {
        Options.reset();
        FreePagerMessageSender();
        DialogsTest::TearDown();
    }

    // The shared list lives for the whole run: it is read again from this test's directory.
    static void ReloadSharedManagers()
    {
        TSnmpManagers fresh;
        fresh.Load();
        GetSnmpManagers().Assign(fresh);
    }
    static QString ManagersFile() { return GetAppConfig().GetDataPath() + QStringLiteral("SnmpManagers.bin"); }
    static std::unique_ptr<TSnmpManagers> ReadManagersFile()
    {
        auto managers = std::make_unique<TSnmpManagers>(ManagersFile());
        managers->Load();
        return managers;
    }

    void Open(bool administrator = true)
    {
        Options.reset();
        if (administrator)
            Form->SetCurrentUser(User(QStringLiteral("Administrator")));
        else
            Form->SetDefaultUser();
        Options = CreateForm<TABOptionsForm>(*Form);
        Options->show();
    }
    // Clicks Apply; the warning's text, empty when none came.
    QString Apply()
    {
        auto seen = AnswerBox();
        Options->ApplyBtn->setEnabled(true);
        Options->ApplyBtn->click();
        QCoreApplication::processEvents();
        ++AnswerGeneration();
        return seen->Text;
    }
    static void Render(QWidget* w, const QString& name)
    {
        if (const QString out = qEnvironmentVariable("OVD_RENDER_DIR"); !out.isEmpty())
            w->grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<TABOptionsForm> Options;
};

}  // namespace ovd::test
