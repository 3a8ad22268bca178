#pragma once
// A Morra of the program's own class over the project's Morra interface file, registered with the
// strings and blocs asked for, its root node with its page nodes, and its pages opened in panels
// of their own, with a browser that records where the pages lead.

#include "../MorraWorld.h"

#include "app/pages/SystemFrm.h"
#include "app/pages/UserMainForm.h"
#include "devices/morra/MorraAlarmElement.h"
#include "devices/morra/MorraAlarms.h"
#include "devices/morra/pages/MorraNode.h"
#include "devices/morra/pages/MorraPages.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace ovd::test {

class TMorraRecordingBrowser : public ISystemFormBrowser {
public:
    bool EditMode() const override { return false; }
    bool CanGoHome() const override { return false; }
    bool CanGoToNext() const override { return false; }
    bool CanGoToPrevious() const override { return false; }
    void GoToHome() override {}
    void GoToNext() override {}
    void GoToPrevious() override {}
    void GoToNode(TNode& node) override { Visited << node.GetPath(); }
    void PrepareAlarmBehaviourMenu(TNode&, const TAlarmBehaviourMenuItems&) override {}
    void SetLayoutModified() override {}
    QStringList Visited;
};

class MorraPagesWorld : public MorraWorld {
protected:
    void SetUp() override
    {
        MorraWorld::SetUp();
        // Alarm batches tell the devices (and so their nodes and pages) of their changes.
        UseAlarmList();
        // The saved views of the pages read back by their class names.
        RegisterMorraFormStates();
        Main = std::make_unique<TUserMainForm>();
    }
    void TearDown() override
    {
        Panels.clear();
        Node.reset();
        Main.reset();
        MorraWorld::TearDown();
    }

    // Registered with that many strings and blocs, every alarm type raising alarms.
    TTestMorra& Online(int strings, int blocs)
    {
        TTestMorra& rps = Make();
        Report(strings, blocs);
        for (TMibObject* type : rps.AlarmElement->UrgentTypeStates)
            type->SetIntegerValue(3);
        for (TMibObject* type : rps.AlarmElement->NonUrgentTypeStates)
            type->SetIntegerValue(3);
        Register();
        return rps;
    }
    // The device's root node "Batteries" with its page nodes.
    ovd::TMorraNode& MakeNode()
    {
        Node = std::make_unique<ovd::TMorraNode>(QStringLiteral("Batteries"), *Rps, nullptr);
        Node->CreateChildNodes();
        return *Node;
    }
    // A page of class TPage on node (the root node when null), in a panel of its own.
    template <class TPage>
    TPage& Open(TNode* node = nullptr, QSize panelSize = {900, 700})
    {
        if (!node)
            node = Node ? Node.get() : &MakeNode();
        Panels.push_back(std::make_unique<QWidget>());
        Panels.back()->resize(panelSize);
        auto* pageNode = static_cast<TRpsNode*>(node);
        pageNode->PageFormClass(nullptr, *pageNode, Panels.back().get());
        Panels.back()->show();
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(Panels.back().get()));
        page->SetBrowser(&Browser);
        return *page;
    }
    // Raises or clears the first urgent (or non-urgent) flag of the collection, then a later poll.
    void SetFlag(TMorraAlarmCollection& collection, bool urgent, bool raised)
    {
        for (const auto& state : collection.States) {
            if (state.Urgent() == urgent) {
                state.StateObject->SetBooleanValue(raised);
                break;
            }
        }
        LaterPoll();
    }
    void SetVoltage(int string, int bloc, int millivolts)
    {
        Rps->Strings->GetString(string).GetBloc(bloc).Voltage->SetIntegerValue(millivolts);
    }
    // The page as drawn, saved under that name when OVD_RENDER_DIR names a folder.
    QImage SaveRender(QWidget& page, const QString& name)
    {
        const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        QCoreApplication::processEvents();
        const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(image.isNull());
        if (!dir.isEmpty())
            image.save(dir + QStringLiteral("/Morra-") + name + QStringLiteral(".png"));
        return image;
    }
    // How many pixels of that colour the drawn page shows where the widget lies (all of the page
    // without a widget).
    static int Pixels(const QImage& render, QWidget& page, const QWidget* widget, QColor colour)
    {
        const QRect area = widget ? QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size()) : render.rect();
        int count = 0;
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), render.height() - 1); ++y)
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), render.width() - 1); ++x)
                count += render.pixelColor(x, y) == colour;
        return count;
    }

    // The pages translate through its dictionary.
    std::unique_ptr<TUserMainForm> Main;
    std::unique_ptr<ovd::TMorraNode> Node;
    std::vector<std::unique_ptr<QWidget>> Panels;
    TMorraRecordingBrowser Browser;
};

}  // namespace ovd::test
