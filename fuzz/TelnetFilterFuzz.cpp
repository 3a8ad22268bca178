// Feeds arbitrary bytes from a terminal server to the telnet filter. Checked: the data is never
// longer than what came; the same bytes cut in two at any place give the same data and refusals as
// in one block; data escaped for sending comes back unchanged and without refusals.

#include "FuzzSupport.h"

#include "comms/devices/TelnetFilter.h"

#include <cstddef>
#include <cstdint>

using namespace ovd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray replies;
    TTelnetFilter whole;
    const QByteArray received = whole.Receive(bytes, replies);
    fuzz::Check(received.size() <= bytes.size(), "the data is longer than what came");

    // Cut where the first byte says: the state carries over between blocks.
    const qsizetype cut = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
    TTelnetFilter parts;
    QByteArray partReplies;
    QByteArray partData = parts.Receive(bytes.left(cut), partReplies);
    partData += parts.Receive(bytes.mid(cut), partReplies);
    fuzz::Check(partData == received, "a cut block gives other data", QString::fromLatin1(bytes.toHex()));
    fuzz::Check(partReplies == replies, "a cut block gives other refusals", QString::fromLatin1(bytes.toHex()));

    TTelnetFilter back;
    QByteArray none;
    fuzz::Check(back.Receive(TTelnetFilter::Escape(bytes), none) == bytes, "escaped data does not come back",
                QString::fromLatin1(bytes.toHex()));
    fuzz::Check(none.isEmpty(), "escaped data asks for refusals", QString::fromLatin1(bytes.toHex()));
    return 0;
}
