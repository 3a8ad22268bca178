// Feeds arbitrary wire bytes to the Tarsel receiver and checks every frame it completes. A frame
// is either accepted with exactly its length byte's worth of data or rejected with a frame code;
// anything else (a crash, a read past the frame, another exception) is a finding.

#include "comms/base/TarselException.h"
#include "comms/tarsel/TarselFrame.h"
#include "comms/tarsel/TarselReceiver.h"

#include "FuzzSupport.h"
#include "comms/FakeDevice.h"

#include <cstdlib>

using namespace ovd;

namespace {

constexpr int kLongestFrame = 1 + 2 + 2 + TTarselFrame::kMaxDataLength + 2;

bool IsFrameCode(int code)
{
    return (code >= 202 && code <= 210) || (code >= 212 && code <= 215);
}

void CheckFrame(const TTarselFrameFormat& format, const TTarselFrameHeader& header, const TByteString& frame)
{
    if (frame.GetLength() > kLongestFrame)
        std::abort();
    for (int expected : {TTarselFrame::kData, TTarselFrame::kConnectAck}) {
        try {
            const TByteString data = TTarselFrame::Check(format, header, frame, expected);
            const int lengthAt = (format.Rcp ? 0 : 1) + format.AddressWidth + 1;
            if (data.GetLength() != frame[lengthAt])
                std::abort();
        } catch (const ETarselException& e) {
            if (!IsFrameCode(e.ErrorCode()))
                std::abort();
        }
    }
}

// What the master builds must come back unchanged through stuffing and the receiver.
void RoundTrip(const std::uint8_t* data, std::size_t size)
{
    TByteString payload;
    payload.SetBytes(data, static_cast<int>(std::min<std::size_t>(size, TTarselFrame::kMaxDataLength)));
    const TTarselFrameHeader header{.Address = 0x7E7D, .Subaddress = 0, .Toggle = 1};
    const TByteString frame = TTarselFrame::Build({}, header, TTarselFrame::kData, payload);
    TTarselReceiver receiver(2, false);
    const QByteArray wire = TTarselFrame::Stuff(frame, size % 2 == 1).Bytes();
    for (char c : wire)
        receiver.AddByte(static_cast<std::uint8_t>(c));
    if (!receiver.IsComplete() || !(receiver.TakeFrame() == frame))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // The first byte picks the variant, the next two the configured address.
    const int mode = data[0] % 3;
    const TTarselFrameFormat format{.AddressWidth = mode == 0 ? 2 : 1, .Rcp = mode == 2};
    const std::uint16_t address = format.AddressWidth == 2 ? static_cast<std::uint16_t>(data[1] << 8 | data[2]) : data[2];
    const TTarselFrameHeader header{.Address = address, .Subaddress = 0, .Toggle = data[1] & 1};

    // Handed over in blocks, as the link layer is: each hand-off stops at a frame's end.
    TTarselReceiver receiver(format.AddressWidth, format.Rcp);
    QByteArrayView rest(data + 3, static_cast<qsizetype>(size - 3));
    while (!rest.isEmpty()) {
        rest = rest.sliced(receiver.AddBytes(rest));
        if (receiver.IsComplete())
            CheckFrame(format, header, receiver.TakeFrame());
    }
    RoundTrip(data + 3, size - 3);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Replies of each variant as slaves send them, behind the variant and address bytes.
    const struct {
        const char* Name;
        int Mode;
        bool Rcp;
        int Width;
    } variants[] = {{"tarsel", 0, false, 2}, {"short-address", 1, false, 1}, {"rcp", 2, true, 1}};
    for (const auto& v : variants) {
        QByteArray seed;
        seed.append(static_cast<char>(v.Mode)).append('\0').append('\1');
        seed += test::SlaveFrame(1, TTarselFrame::kConnectAck, 0, test::Hex("00"), v.Rcp, v.Width);
        seed += test::SlaveFrame(1, TTarselFrame::kData, 1, test::Hex("007E7D1F20"), v.Rcp, v.Width);
        fuzz::WriteSeed(QString::fromLatin1(v.Name), seed);
    }
    return 0;
}
