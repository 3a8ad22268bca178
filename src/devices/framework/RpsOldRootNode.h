#pragma once
// Device nodes of node files before version 4, which knew only the Fyrna model and kept the
// device's name and id in the node: the device is found in the RPS list, or added to it.

#include <memory>

namespace ovd {

class TNode;
class TReader;

class TRpsOldRootNode {
public:
    // After the class ident. Raises ENodeListRpsListMismatch when the list holds the id with another
    // model, EStreamError descendants for an unreadable record.
    static std::unique_ptr<TNode> CreateFromStream(TReader& reader, TNode* parent);
};

}  // namespace ovd
