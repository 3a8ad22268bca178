#pragma once
// The control-process pages of a Mini-family model on their nodes below "Control Processes", over
// that model's page world (which gives Main, Rps, Online() and Panel, and the device's root node by
// PlaceNode or NodeOf): a page opened by its caption, values brought in as a poll brings them, text
// typed into a control, the checks every process page shares, a page's longer texts shown whole,
// and with OVD_RENDER_DIR set pictures of the pages saved there.

#include "../../belko/pages/BelkoTestNode.h"
#include "../../../i18n/forms/LongTexts.h"

#include "app/controls/OurComboBox.h"
#include "app/model/RpsRootNode.h"
#include "app/pages/SystemFrm.h"
#include "core/TemperatureScale.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace ovd::test {

// The text of a value text or an edit.
inline QString TextOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    return qobject_cast<const QLineEdit*>(w)->text();
}

// The value texts and edits of a page, found by the names its rows give them.
inline QList<QWidget*> ValueControls(QWidget& page)
{
    QList<QWidget*> controls;
    for (QWidget* w : page.findChildren<QWidget*>())
        if (w->objectName().endsWith(QLatin1String("Value"))
            && (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w)))
            controls << w;
    return controls;
}

// TDeviceNode is the model's root node class; renderPrefix starts the pictures' file names.
template <class TWorld, class TDeviceNode>
class MiniProcessPagesFixture : public TWorld {
protected:
    explicit MiniProcessPagesFixture(const char* renderPrefix) : FRenderPrefix(QString::fromLatin1(renderPrefix)) {}

    void SetUp() override
    {
        TWorld::SetUp();
        ResetTemperatureScale();
        this->Main->User.SetRight(ar_ControlProcesses, true);
    }
    void TearDown() override
    {
        this->Panel.reset();
        ResetTemperatureScale();
        TWorld::TearDown();
    }

    // The device's root node with its page nodes, made once.
    TDeviceNode& DeviceNode()
    {
        if (!FNode) {
            if constexpr (requires { this->PlaceNode(*this->Rps); })
                FNode = &this->PlaceNode(*this->Rps);
            else
                FNode = &this->NodeOf(*this->Rps);
        }
        return *FNode;
    }
    // The page of the process node of that caption, in a panel.
    template <class TPage>
    TPage& Open(const char* caption)
    {
        auto& node = dynamic_cast<TRpsNode&>(
            *DeviceNode().FindChild(TDeviceNode::kControlProcesses)->FindChild(QString::fromLatin1(caption)));
        this->Panel = std::make_unique<QWidget>();
        this->Panel->resize(900, 760);
        EXPECT_TRUE(node.PageFormClass) << caption;
        node.PageFormClass(nullptr, node, this->Panel.get());
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(this->Panel.get()));
        EXPECT_NE(page, nullptr) << caption;
        page->SetBrowser(&Browser);
        this->Panel->show();
        this->Panel->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this->Panel.get()));
        return *page;
    }
    // Values as a poll brings them; the pages hear of them. A switch's code comes as the device
    // sends it, named by the enumeration or not.
    void Poll(std::initializer_list<std::pair<TMibObject*, QString>> values)
    {
        for (const auto& [obj, text] : values) {
            ASSERT_NE(obj, nullptr) << text.toStdString();
            if (obj->GetSpec()->GetEnumeratedType() || obj->GetSpec()->GetSysType() == TSysType::stBoolean)
                obj->SetIntegerValue(text.toInt());
            else
                obj->SetValueAsString(text);
            if (auto* editable = dynamic_cast<TEditableMibObject*>(obj))
                editable->PolledValueChanged();
        }
        this->Rps->NotifyValuesChanged();
    }
    static void Type(QWidget* control, const QString& text)
    {
        control->setFocus(Qt::MouseFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->selectAll();
        QTest::keyClicks(control, text);
        QTest::keyClick(control, Qt::Key_Return);
    }
    static QString Hint(const QWidget* w) { return w->toolTip(); }
    void Render(QWidget& page, const QString& name) const
    {
        const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (dir.isEmpty())
            return;
        SettleLayouts();
        page.grab().save(dir + QLatin1Char('/') + FRenderPrefix + QLatin1Char('-') + name + QStringLiteral(".png"));
    }
    // A page of a device not registered shows "?" for its state, its switch and at least minValues
    // values and edits (a state text may keep trailing blanks); a device not registered is not
    // online, so its buttons but the way back wait for comms.
    template <class TPage>
    void ExpectUnknownUntilRegistered(TPage& page, int minValues)
    {
        EXPECT_EQ(page.StatusText->text(), "Unknown");
        auto* combo = page.template findChild<TOurComboBox*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), "?");
        const QList<QWidget*> values = ValueControls(page);
        EXPECT_GE(values.size(), minValues);
        for (QWidget* w : values)
            EXPECT_EQ(TextOf(w).trimmed(), "?") << w->objectName().toStdString();
        for (QPushButton* b : page.template findChildren<QPushButton*>())
            if (b != page.GoToControlSummary) {
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
                EXPECT_TRUE(Hint(b).endsWith("until comms are established.")) << Hint(b).toStdString();
            }
    }
    // A registered page's switch offers its enumeration's two names and shows "Enabled";
    // "Control Functions" goes to the control summary above; both have their help topics.
    template <class TPage>
    void ExpectEnabledSwitchAndWayBack(TPage& page)
    {
        auto* combo = page.template findChild<TOurComboBox*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->isEnabled());
        EXPECT_EQ(combo->currentText(), "Enabled");
        EXPECT_EQ(combo->count(), 2);
        Browser.Visited.clear();
        page.GoToControlSummary->click();
        EXPECT_EQ(Browser.Visited, DeviceNode().FindChild(TDeviceNode::kControlProcesses)->GetPath());
        EXPECT_EQ(HelpContextOf(page.GoToControlSummary), 2132);
        EXPECT_EQ(HelpContextOf(combo), 2180);
    }
    // The page open() opens shows its texts whole when the dictionary makes each of them longer;
    // its panel is that size then.
    void ExpectLongerTextsShownWhole(const std::function<QWidget&()>& open, const QString& name,
                                     QSize size = {1200, 900})
    {
        const QStringList natives = ShownTexts(open());
        this->Panel.reset();
        const TUser user = this->Main->User;
        this->Main.reset();
        this->Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
        this->Main->User = user;
        QWidget& page = open();
        this->Panel->resize(size);
        SettleLayouts();
        EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLongerText));
        EXPECT_EQ(ClippedTexts(page), QStringList{});
        Render(page, name + QStringLiteral("-LongerTexts"));
        this->Panel.reset();
        this->Main.reset();
        this->Main = std::make_unique<TUserMainForm>();
        this->Main->User = user;
    }
    QString FloatFormat(float value) const
    {
        return this->Rps->Voltages->FloatVoltage->GetSpec()->FormatReal(value);
    }

    TDeviceNode* FNode = nullptr;
    TVisitingBrowser Browser;

private:
    const QString FRenderPrefix;
};

}  // namespace ovd::test
