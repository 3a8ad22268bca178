#pragma once
// The browser-tree nodes of the Gelvo, Hesta, Kemba and Jarol devices and their variants: the
// device's root node builds the family's page nodes in a fixed order, with fixed captions and
// images, and keeps its alarm indicator in step with the device's alarm list.

#include "app/model/RpsRootNode.h"
#include "core/MonitorType.h"

#include <initializer_list>

namespace ovd {

// The page trees: Dumar and Eskel_00c have the Gelvo's, Eskel the Hesta's.
enum class TRyndoFamily : std::uint8_t { Gelvo = 1, Hesta = 2, Kemba = 4, Jarol = 8 };

struct TRyndoNodeKind {
    TMonitorType MonitorType;
    TRyndoFamily Family;
    QString ClassName;
    QString BitmapName;
    QString DefaultCaption;
};

class TRyndoRootNode : public TRpsRootNode {
public:
    TRyndoRootNode(const QString& name, TRps& rps, TNode* parent, const TRyndoNodeKind& kind);

    void UpdateAlarmState() override;
    QString GetBitmapName() const override { return FKind.BitmapName; }
    QString GetDefaultCaption() const override { return FKind.DefaultCaption; }
    void CreateChildNodes() override;
    QString NodeClassName() const override { return FKind.ClassName; }

    const TRyndoNodeKind& NodeKind() const { return FKind; }
    // The page node of that untranslated caption, under the untranslated captions of its parents
    // ("Control Processes", "Equalise"): looked up by the caption as the node stores it, which for
    // some Kemba and Jarol pages is the translated one. Null when the family has no such page.
    TRpsChildNode* FindPageNode(std::initializer_list<const char*> path) const;

private:
    const TRyndoNodeKind& FKind;
};

class TGelvoNode : public TRyndoRootNode {
public:
    static const TRyndoNodeKind kKind;
    TGelvoNode(const QString& name, TRps& rps, TNode* parent) : TRyndoRootNode(name, rps, parent, kKind) {}

protected:
    using TRyndoRootNode::TRyndoRootNode;
};

class TDumarNode : public TGelvoNode {
public:
    static const TRyndoNodeKind kKind;
    TDumarNode(const QString& name, TRps& rps, TNode* parent) : TGelvoNode(name, rps, parent, kKind) {}
};

class TEskel_00cNode : public TGelvoNode {
public:
    static const TRyndoNodeKind kKind;
    TEskel_00cNode(const QString& name, TRps& rps, TNode* parent) : TGelvoNode(name, rps, parent, kKind) {}
};

class THestaNode : public TRyndoRootNode {
public:
    static const TRyndoNodeKind kKind;
    THestaNode(const QString& name, TRps& rps, TNode* parent) : TRyndoRootNode(name, rps, parent, kKind) {}

protected:
    using TRyndoRootNode::TRyndoRootNode;
};

class TEskelNode : public THestaNode {
public:
    static const TRyndoNodeKind kKind;
    TEskelNode(const QString& name, TRps& rps, TNode* parent) : THestaNode(name, rps, parent, kKind) {}
};

class TKembaNode : public TRyndoRootNode {
public:
    static const TRyndoNodeKind kKind;
    TKembaNode(const QString& name, TRps& rps, TNode* parent) : TRyndoRootNode(name, rps, parent, kKind) {}
};

class TJarolNode : public TRyndoRootNode {
public:
    static const TRyndoNodeKind kKind;
    TJarolNode(const QString& name, TRps& rps, TNode* parent) : TRyndoRootNode(name, rps, parent, kKind) {}
};

// Registers the seven root-node classes (map tools, device nodes, the nodes of node files) and
// the saved view states of the Gelvo and Hesta schematics.
void RegisterRyndoNodes();

}  // namespace ovd
