#pragma once
// A device node of a Belko with no page nodes, what the rack layout panel is opened on, and the
// operator who uses it: configuration and rectifier-shutdown rights; and a browser that records
// where a page goes.

#include "app/model/RpsRootNode.h"
#include "app/pages/SystemFrm.h"
#include "app/pages/UserMainForm.h"

#include <memory>

namespace ovd::test {

class TBelkoTestNode : public TRpsRootNode {
public:
    explicit TBelkoTestNode(TRps& rps) : TRpsRootNode(QStringLiteral("Plant"), rps, nullptr) {}
    void CreateChildNodes() override {}
    QString NodeClassName() const override { return QStringLiteral("TBelkoTestNode"); }
    QString GetBitmapName() const override { return {}; }
    QString GetDefaultCaption() const override { return {}; }
};

// Records the path of the node a page goes to.
class TVisitingBrowser : public ISystemFormBrowser {
public:
    bool EditMode() const override { return false; }
    bool CanGoHome() const override { return false; }
    bool CanGoToNext() const override { return false; }
    bool CanGoToPrevious() const override { return false; }
    void GoToHome() override {}
    void GoToNext() override {}
    void GoToPrevious() override {}
    void GoToNode(TNode& node) override { Visited = node.GetPath(); }
    void PrepareAlarmBehaviourMenu(TNode&, const TAlarmBehaviourMenuItems&) override {}
    void SetLayoutModified() override {}
    QString Visited;
};

inline std::unique_ptr<TUserMainForm> RackOperator()
{
    auto main = std::make_unique<TUserMainForm>();
    for (TUserAccessRights right : {ar_ConfigChanges, ar_RectifierShutdown})
        main->User.SetRight(right, true);
    main->User.SetUserId(QStringLiteral("Operator"));
    return main;
}

}  // namespace ovd::test
