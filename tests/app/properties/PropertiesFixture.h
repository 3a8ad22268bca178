#pragma once
// The properties dialog's tests: a main window that holds the user and the dictionary, real test
// devices in a real RPS list with their tree nodes, serial lines of the test's own, and helpers
// that answer the modal boxes the dialog shows.

#include "../model/TestDeviceNodes.h"
#include "../../devices/framework/TestModels.h"
#include "../../i18n/forms/MemoryDictionary.h"
#include "../../i18n/forms/ModalSafety.h"

#include "app/users/CurrentUser.h"
#include "app/model/RpsRootNode.h"
#include "app/properties/PropertiesFrm.h"
#include "app/properties/PropertiesPageFrm.h"
#include "comms/base/CommTimer.h"
#include "comms/devices/AvailablePorts.h"
#include "db/facade/DBQueuer.h"
#include "devices/morra/MorraStandalone.h"
#include "forms/MultilingualFrm.h"

#include <QApplication>
#include <functional>
#include <gtest/gtest.h>

namespace ovd::test {

class TRightsMainForm : public TMultilingualForm, public ICurrentUserHolder {
    Q_OBJECT
public:
    explicit TRightsMainForm(QList<TMemoryRow> rows = {}, int language = kEnglish)
        : FDictionary(OpenDictionary(std::move(rows), language))
    {
        for (int right = 0; right < kUserAccessRightCount; ++right)
            User.SetRight(static_cast<TUserAccessRights>(right), true);
        SetApplicationMainForm(this);
    }
    ~TRightsMainForm() override { SetApplicationMainForm(nullptr); }
    TIvDictionary* OwnDictionary() const override { return FDictionary.get(); }
    const TUser& CurrentUser() const override { return User; }
    void SetDefaultUser() override { User = TUser(); }

    TUser User;

private:
    std::unique_ptr<TMemoryDictionary> FDictionary;
};

// A Morra stand-in that answers whether it stands alone.
class TTestMorra : public TTestRps, public IMorraStandalone {
public:
    bool GetStandalone() const override { return Standalone; }
    void SetStandalone(bool value) override { Standalone = value; }
    bool Standalone = true;
};

// Two COM ports and a data modem: the line list holds "Local Network", COM1, COM2, ttyACM0 (as a
// port), then ttyACM0 (as a modem).
inline std::vector<TPortInfo> TestPorts()
{
    return {{.Name = QStringLiteral("ttyS0"), .Description = {}},
            {.Name = QStringLiteral("ttyS1"), .Description = {}},
            {.Name = QStringLiteral("ttyACM0"), .Description = {}, .IsDataModem = true}};
}

inline void UseTestPorts(TPortEnumerator ports = TestPorts)
{
    SetAvailablePorts(std::make_unique<TAvailablePorts>(std::move(ports), TUsbMonitorFactory{}, CreateQtCommTimer));
}

// Runs act; the modal window that it opens gets answer once it is up.
inline void WithModal(const std::function<void()>& act, const std::function<void(QWidget*)>& answer)
{
    bool answered = false;
    AnswerModal([&](QWidget* modal) {
        answered = true;
        answer(modal);
    });
    act();
    EXPECT_TRUE(answered) << "no modal window showed";
}

// What every properties test has: the main window with the user, the test's serial lines and the
// tree nodes of its devices. Set up and torn down inside the device fixture's own.
class TPropertiesWorld {
public:
    void SetUpWorld()
    {
        RegisterRpsClass(TMonitorType::Morra, [] { return std::make_unique<TTestMorra>(); });
        MainForm = std::make_unique<TRightsMainForm>();
        UseTestPorts();
    }
    void TearDownWorld()
    {
        Nodes.clear();
        MainForm.reset();
        ResetAvailablePorts();
        FreeDBQueuer();
    }

    template <class TNodeClass = TAbrinNode>
    TRpsRootNode& NodeFor(TRps& rps, const QString& name = QStringLiteral("Site"))
    {
        Nodes.push_back(std::make_unique<TNodeClass>(name, rps, nullptr));
        return *Nodes.back();
    }
    static std::unique_ptr<TPropertiesForm> DialogFor(TRpsNode& node)
    {
        return TPropertiesForm::CreateForNode(nullptr, node);
    }
    template <class TPage>
    static TPage& PageOf(TPropertiesForm& form)
    {
        for (int i = 0; i < form.PageCount(); ++i)
            if (auto* page = dynamic_cast<TPage*>(form.Page(i)))
                return *page;
        throw std::runtime_error("no such page");
    }

    std::unique_ptr<TRightsMainForm> MainForm;
    std::vector<std::unique_ptr<TRpsRootNode>> Nodes;
    TModalSafety Safety;
};

class PropertiesFixture : public FrameworkFixture, public TPropertiesWorld {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        SetUpWorld();
    }
    void TearDown() override
    {
        TearDownWorld();
        FrameworkFixture::TearDown();
    }

    // A listed device of the model with its tree node.
    TRpsRootNode& AddDevice(int id, TMonitorType model = TMonitorType::Abrin, const QString& name = QStringLiteral("Site"))
    {
        return NodeFor(GetRpsList().AddRps(NewRps(id, model)), name);
    }
};

}  // namespace ovd::test
