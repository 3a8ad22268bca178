#pragma once
// Fyrna pages of a registered, online release-3 device whose objects are bound from the project's
// interfaces (values are set by the test, no polling), on the page nodes of its Fyrna node, for an
// operator with the configuration and control rights; navigation is recorded.

#include "../FyrnaWorld.h"
#include "app/pages/UserMainForm.h"

#include "app/model/NodeClassTable.h"
#include "app/pages/RPSFrm.h"
#include "app/users/CurrentUser.h"
#include "core/TemperatureScale.h"
#include "devices/fyrna/pages/FyrnaNode.h"
#include "forms/MultilingualFrm.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/ModalSafety.h"
#include "mib/EditableMibObject.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace ovd::test {

// Records the path of every node a page goes to.
class TPathBrowser : public ISystemFormBrowser {
public:
    bool EditMode() const override { return false; }
    bool CanGoHome() const override { return false; }
    bool CanGoToNext() const override { return false; }
    bool CanGoToPrevious() const override { return false; }
    void GoToHome() override {}
    void GoToNext() override {}
    void GoToPrevious() override {}
    void GoToNode(TNode& node) override { Paths << node.GetPath(); }
    void PrepareAlarmBehaviourMenu(TNode&, const TAlarmBehaviourMenuItems&) override {}
    void SetLayoutModified() override {}
    QStringList Paths;
};

// The message of a box; then the box's button of that caption is clicked.
// The caption of the page that lists the control processes.
inline constexpr const char* kProcesses = "Control Processes";

inline void SetInteger(TMibObject* obj, int value)
{
    ASSERT_NE(obj, nullptr);
    obj->SetIntegerValue(value);
}

inline QString AnswerBox(QWidget* box, const QString& button)
{
    const auto* message = qobject_cast<TIvMessageForm*>(box);
    const QString text = message ? message->Message()->text() : QString();
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (QString(b->text()).remove(QLatin1Char('&')) == button) {
            b->click();
            break;
        }
    return text;
}

// TBase gives the configuration directory: the framework's, or the event log's with its database.
template <class TBase = FrameworkFixture>
class FyrnaPagesWorldOn : public FyrnaWorldOn<TBase> {
protected:
    void SetUp() override
    {
        FyrnaWorldOn<TBase>::SetUp();
        // The display scale is Celsius unless a test says otherwise.
        ResetTemperatureScale();
        RegisterFyrnaNode();
        Main = std::make_unique<TUserMainForm>();
        for (TUserAccessRights right : {ar_ConfigChanges, ar_ControlProcesses})
            Main->User.SetRight(right, true);
        Main->User.SetUserId(QStringLiteral("Operator"));
    }
    void TearDown() override
    {
        Panel.reset();
        Node.reset();
        Main.reset();
        ResetTemperatureScale();
        FyrnaWorldOn<TBase>::TearDown();
    }

    // A device of those interfaces, registered and online, with its node.
    TFyrna& Online(int configVersion = 140, int realTimeVersion = 41)
    {
        TFyrna& rps = this->Bound(configVersion, realTimeVersion);
        rps.CommsEnabled = true;
        rps.Enabled = true;
        rps.Registered = true;
        MakeNode(rps);
        return rps;
    }
    // The device's node with its page nodes.
    void MakeNode(TFyrna& rps)
    {
        std::unique_ptr<TRpsRootNode> node = TRpsRootNode::Create(*FindDeviceNodeClass(TMonitorType::Fyrna),
                                                                  QStringLiteral("Plant"), rps, nullptr);
        node->CreateChildNodes();
        Node = std::move(node);
    }
    // The page of the node at that path below the device node, shown in a panel.
    template <class TPage>
    TPage& Open(std::initializer_list<const char*> path)
    {
        TNode* node = Node.get();
        for (const char* caption : path)
            node = node->FindChild(QString::fromLatin1(caption));
        auto& pageNode = dynamic_cast<TRpsNode&>(*node);
        Panel = std::make_unique<QWidget>();
        Panel->resize(900, 700);
        pageNode.PageFormClass(nullptr, pageNode, Panel.get());
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(Panel.get()));
        EXPECT_NE(page, nullptr);
        page->SetBrowser(&Browser);
        Panel->show();
        Panel->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
        return *page;
    }
    // Values as a poll brings them (texts in display units): the pages hear of them as after a real one.
    static void Poll(TFyrna& rps, std::initializer_list<std::pair<TMibObject*, QString>> values)
    {
        for (const auto& [obj, text] : values) {
            ASSERT_NE(obj, nullptr) << text.toStdString();
            obj->SetValueAsString(text);
            if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
                editable->PolledValueChanged();
        }
        rps.NotifyValuesChanged();
    }
    // Typed into the control and committed with Enter, as the user does.
    static void Type(QWidget* control, const QString& text)
    {
        control->setFocus(Qt::MouseFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->selectAll();
        QTest::keyClicks(control, text);
        QTest::keyClick(control, Qt::Key_Return);
    }
    static QString Hint(const QAbstractButton* button) { return button->toolTip(); }
    // Where the render tests put their pictures; empty when they are not wanted.
    static QString RenderDir() { return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); }
    // The page as shown, to a PNG of that name.
    static void Render(QWidget& page, const QString& name)
    {
        QCoreApplication::processEvents();
        page.grab().save(RenderDir() + QStringLiteral("/") + name + QStringLiteral(".png"));
    }
    // From here on the pages translate these texts into longer ones (the second language).
    void UseLongerTexts(std::initializer_list<const char*> texts)
    {
        QList<TMemoryRow> rows;
        for (const char* text : texts) {
            const QString native = QString::fromLatin1(text);
            rows << Row(native, native + QStringLiteral(" (texte plus long)"));
        }
        const TUser user = Main->User;
        Main.reset();
        Main = std::make_unique<TUserMainForm>(rows, 2);
        Main->User = user;
    }

    std::unique_ptr<TUserMainForm> Main;
    std::unique_ptr<TRpsRootNode> Node;
    std::unique_ptr<QWidget> Panel;
    TPathBrowser Browser;
};
using FyrnaPagesWorld = FyrnaPagesWorldOn<>;

}  // namespace ovd::test
