#pragma once
// The browser-tree node of a Caspe device: its system page, and one page node below it, the
// device's identification.

#include "app/model/RpsRootNode.h"

namespace ovd {

class TCaspeNode : public TRpsRootNode {
public:
    using TRpsRootNode::TRpsRootNode;

    static inline const QString kClassName = QStringLiteral("TCaspeNode");
    static inline const QString kBitmapName = QStringLiteral("DEFAULTCASPEBITMAP");
    static inline const QString kDefaultCaption = QStringLiteral("Caspe Hotspot");
    static inline const QString kIdentification = QStringLiteral("System Identification");
    static constexpr std::uint8_t kIdentityImage = 12;

    void UpdateAlarmState() override;
    QString GetBitmapName() const override { return kBitmapName; }
    QString GetDefaultCaption() const override { return kDefaultCaption; }
    void CreateChildNodes() override;
    QString NodeClassName() const override { return kClassName; }
};

// Registers the Caspe node class: its map tool and its device-node class.
void RegisterCaspeNode();

}  // namespace ovd
