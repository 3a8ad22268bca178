// The node-tree file's fuzz corpus, replayed: every input either leaves the file as it was or
// writes and reads back unchanged.

#include "NodeTreeFixture.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class NodeListCorpusTest : public NodeTreeFixture {};

TEST_F(NodeListCorpusTest, EveryInputLoadsAndWritesBackOrStaysUntouched)
{
    const QDir corpus(SourcePath("fuzz/corpus/NodeListFuzz"));
    const QStringList files = corpus.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        ResetRpsList();
        GetGroupNameList().Clear();
        TNode::SetNodeIdCounter(0);
        EXPECT_EQ(CheckNodeListFile(ReadFile(corpus.filePath(name))), QString()) << name.toStdString();
    }
}

}  // namespace
}  // namespace ovd::test
