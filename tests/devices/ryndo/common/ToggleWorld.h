#pragma once
// The Mini test model with a device action as the Hesta, Kemba, Jarol and Gelvo give one: a toggle
// item written to start it, a state item that shows the device acted, and a log-in (a password
// item and an access-level item). Its owner element binds them and holds a toggle-state element
// with a state object, one without (as a Kemba may have), and a one-write toggle; they go with the
// owner's objects.

#include "devices/mini/MiniSimulator.h"

#include "core/UserMessageRecorder.h"
#include "devices/ryndo/common/GelvoToggleStateCommand.h"
#include "devices/ryndo/common/HestaToggleStateElement.h"

namespace ovd::test {

// [Comms] "Fyrna Database State Poll Delay(msec)" in the tests' configuration.
inline constexpr int kStateDelayMs = 1234;
inline constexpr const char* kStateDelayConfig = "[Comms]\nFyrna Database State Poll Delay(msec)=1234\n";

class TToggleOwner : public TMiniElement {
public:
    explicit TToggleOwner(TMiniRps& rps) : TMiniElement(rps) {}
    ~TToggleOwner() override { TToggleOwner::DestroyMibObjects(); }

    void MibSpecAvailable() override
    {
        Login = CreateRealTimeObject(QStringLiteral("rac-Login"));
        Level = CreateRealTimeObject(QStringLiteral("rac-Access-Level"));
        Toggle = CreateRealTimeObject(QStringLiteral("rctl-Equalise-Toggle"));
        State = CreateRealTimeObject(QStringLiteral("rctl-Equalise-State"));
        RegisterRealTime2Object(State);
        Hesta = std::make_unique<THestaToggleStateElement>(Rps, State, Toggle);
        Hesta->ActionText = QStringLiteral("start equalise");
        Hesta->ProgressText = QStringLiteral("Starting equalise");
        Kemba = std::make_unique<TKembaToggleStateElement>(Rps, nullptr, Toggle);
        Kemba->ActionText = QStringLiteral("start equalise");
        Gelvo = std::make_unique<TGelvoToggleStateCommand>(Rps, QStringLiteral("reset alarms"), Toggle);
    }
    void PollingDisabled() override
    {
        if (Hesta) {
            Hesta->PollingDisabled();
            Kemba->PollingDisabled();
            Gelvo->PollingDisabled();
        }
    }
    void DestroyMibObjects() override
    {
        Hesta.reset();
        Kemba.reset();
        Gelvo.reset();
        if (State)
            UnregisterRealTime2Object(State);
        ReleaseMibObject(Login);
        ReleaseMibObject(Level);
        ReleaseMibObject(Toggle);
        ReleaseMibObject(State);
    }

    TMibObject* Login = nullptr;
    TMibObject* Level = nullptr;
    TMibObject* Toggle = nullptr;
    TMibObject* State = nullptr;
    std::unique_ptr<THestaToggleStateElement> Hesta;
    std::unique_ptr<TKembaToggleStateElement> Kemba;
    std::unique_ptr<TGelvoToggleStateCommand> Gelvo;
};

// Logs in with Password; records the status text at each control-state notification (an element
// notifies as its command ends) and each data poll asked for.
class TToggleMini : public TTestMini {
public:
    explicit TToggleMini(const TPollingServices& services) : TTestMini(services) {}
    ~TToggleMini() override
    {
        if (Owner)
            RemoveElement(Owner.get());
    }
    void Initialise() override
    {
        TTestMini::Initialise();
        Owner = std::make_unique<TToggleOwner>(*this);
        AddElement(Owner.get());
    }
    bool GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password) override
    {
        loginObject = Owner->Login;
        levelObject = Owner->Level;
        password = Password;
        return loginObject != nullptr;
    }
    void NotifyControlStateChanged() override
    {
        Notified << StatusText;
        TTestMini::NotifyControlStateChanged();
    }
    void PollDataNow() override
    {
        Log << QStringLiteral("PollDataNow");
        TTestMini::PollDataNow();
    }
    THestaToggleStateElement& Hesta() { return *Owner->Hesta; }

    std::unique_ptr<TToggleOwner> Owner;
    QString Password = QStringLiteral("secret");
    QStringList Notified;
};

// The messages the user was shown, as "caption: text".
inline QStringList Shown(const TUserMessageRecorder& messages)
{
    QStringList shown;
    for (const auto& entry : messages.Entries)
        shown << entry.Caption + QStringLiteral(": ") + entry.Text;
    return shown;
}

}  // namespace ovd::test
