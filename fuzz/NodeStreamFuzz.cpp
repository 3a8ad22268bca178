// Feeds arbitrary bytes to the node-record reader: the first byte chooses the node file's version
// (every form, from the old device nodes to stored ids), the rest is the root's record with its
// class ident. A tree that reads must write and read back with the same shape, ids and behaviours.
// Old device nodes add their devices to the RPS list of a temporary data directory.

#include "FuzzDataDirectory.h"
#include "FuzzRps.h"
#include "../tests/devices/framework/TestNodes.h"

#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/UserMessages.h"
#include "devices/framework/RpsClasses.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

using namespace ovd;

constexpr int kVersionCount = 24;
constexpr int kCurrentVersion = 21;

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzz::UseFuzzDataDirectory();
    for (int variant = 0; variant < 4; ++variant)
        RegisterFyrnaRelease(variant, [] { return std::make_unique<fuzz::TFuzzRps>(); });
    test::RegisterTestNodeClasses();
}

// Id and behaviour of every node, depth first, with the depth.
QStringList Shape(const TNode& node, int depth = 0)
{
    QStringList lines{QStringLiteral("%1 %2 %3").arg(depth).arg(node.NodeId).arg(node.HasOwnAlarmBehaviour())};
    for (int i = 0; i < node.GetChildCount(); ++i)
        lines << Shape(*node.GetChild(i), depth + 1);
    return lines;
}

std::unique_ptr<TNode> ReadRoot(const QByteArray& bytes, int version)
{
    TReader reader(bytes);
    const QString ident = reader.ReadIdent();
    return TNode::CreateFromStream(reader, nullptr, version, ident);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    SetUpOnce();
    const int version = data[0] % kVersionCount;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    ResetRpsList();
    TNode::SetNodeIdCounter(0);
    std::unique_ptr<TNode> root;
    try {
        root = ReadRoot(bytes, version);
    } catch (const EStreamError&) {
    }
    if (root) {
        QByteArray written;
        {
            TWriter writer(written);
            root->WriteToStream(writer);
        }
        std::unique_ptr<TNode> again;
        try {
            again = ReadRoot(written, kCurrentVersion);
        } catch (const EStreamError& e) {
            qFatal("A tree read from a version %d record does not read back: %s", version, qUtf8Printable(e.Message()));
        }
        if (Shape(*again) != Shape(*root))
            qFatal("A tree read from a version %d record reads back in another shape", version);
    }
    root.reset();
    ResetRpsList();
    return 0;
}
