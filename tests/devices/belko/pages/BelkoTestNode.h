#pragma once
// A device node of a Belko with no page nodes: what the rack layout panel is opened on.

#include "app/model/RpsRootNode.h"

namespace ovd::test {

class TBelkoTestNode : public TRpsRootNode {
public:
    explicit TBelkoTestNode(TRps& rps) : TRpsRootNode(QStringLiteral("Plant"), rps, nullptr) {}
    void CreateChildNodes() override {}
    QString NodeClassName() const override { return QStringLiteral("TBelkoTestNode"); }
    QString GetBitmapName() const override { return {}; }
    QString GetDefaultCaption() const override { return {}; }
};

}  // namespace ovd::test
