#pragma once
// The browser as a device page sees it: the nodes it was sent to (by caption and by path), and
// the status-line refreshes it was told of.

#include "app/pages/SystemFrm.h"
#include "devices/framework/Node.h"
#include "devices/framework/Rps.h"
#include "platform/Messages.h"

#include <QStringList>

namespace ovd::test {

class TPageBrowser : public ISystemFormBrowser, public IRpsObserver {
public:
    bool EditMode() const override { return false; }
    bool CanGoHome() const override { return false; }
    bool CanGoToNext() const override { return false; }
    bool CanGoToPrevious() const override { return false; }
    void GoToHome() override {}
    void GoToNext() override {}
    void GoToPrevious() override {}
    void GoToNode(TNode& node) override
    {
        Visited << node.Caption;
        VisitedPaths << node.GetPath();
    }
    void PrepareAlarmBehaviourMenu(TNode&, const TAlarmBehaviourMenuItems&) override {}
    void SetLayoutModified() override {}
    void RpsMessage(TMessage& message) override { StatusRefreshes += message.Msg == WM_RPS_STATUS_CHANGED ? 1 : 0; }
    QString ObserverClassName() const override { return QStringLiteral("TPageBrowser"); }
    QStringList Visited;
    QStringList VisitedPaths;
    int StatusRefreshes = 0;
};

}  // namespace ovd::test
