#pragma once
// The root of an XML document, which also saves and loads the tree in the binary form: a scrambled
// table of distinct strings followed by one 5-byte record (level, name, value) per node.

#include "xml/XMLNode.h"

class QIODevice;

namespace ovd {

// The version text of the binary form, the value of every document root.
inline constexpr char kXMLVersion[] = "v1.03";

class TXMLParser : public TXMLNode {
public:
    TXMLParser();

    // Nothing is written when the tree is too deep or has too many distinct strings.
    void SaveToBinStream(QIODevice& stream) const;
    // Appends the stored nodes below this node, which keeps its own name and value.
    void LoadFromBinStream(QIODevice& stream);
};

}  // namespace ovd
