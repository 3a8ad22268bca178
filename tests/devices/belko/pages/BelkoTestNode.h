#pragma once
// A device node of a Belko with no page nodes, what the rack layout panel is opened on, and the
// operator who uses it: configuration and rectifier-shutdown rights.

#include "app/model/RpsRootNode.h"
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

inline std::unique_ptr<TUserMainForm> RackOperator()
{
    auto main = std::make_unique<TUserMainForm>();
    for (TUserAccessRights right : {ar_ConfigChanges, ar_RectifierShutdown})
        main->User.SetRight(right, true);
    main->User.SetUserId(QStringLiteral("Operator"));
    return main;
}

}  // namespace ovd::test
