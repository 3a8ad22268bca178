// Frame building and byte-by-byte receiving against a plain CRC pass over the same bytes; compare
// the bytes-per-second figures of one run, not across runs.

#include "comms/tarsel/TarselFrame.h"
#include "comms/tarsel/TarselReceiver.h"
#include "comms/tarsel/XModemCrc.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ovd;

// Payload bytes in each frame, before the header, the CRC and any stuffing are added.
constexpr int kDataLength = 200;

TByteString RequestData()
{
    // The cast keeps the low eight bits, so i = 7 gives 259 - 256 = 3. As 37 is odd, no value
    // repeats within the 200 bytes.
    TByteString data;
    for (int i = 0; i < kDataLength; ++i)
        data.AppendByte(static_cast<std::uint8_t>(i * 37));  // includes flags, escapes and controls
    return data;
}

// Turns a request into a reply by patching it unstuffed. The order matters: byte 3 changes first,
// the CRC is then taken again over the changed bytes, and stuffing comes last.
QByteArray ReplyOnTheWire()
{
    const TTarselFrameHeader header{.Address = 1, .Subaddress = 0, .Toggle = 0};
    TByteString frame = TTarselFrame::Build({}, header, TTarselFrame::kData, RequestData());
    frame.GetData()[3] = 0x85;  // as a slave sends it
    // The CRC fills the last two bytes, high byte first, and covers everything before them.
    const int crcAt = frame.GetLength() - 2;
    const std::uint16_t crc = TXModemCrc::Calc(frame.GetData(), crcAt);
    frame.GetData()[crcAt] = static_cast<std::uint8_t>(crc >> 8);
    frame.GetData()[crcAt + 1] = static_cast<std::uint8_t>(crc & 0xFF);
    return TTarselFrame::Stuff(frame, true).Bytes();
}

void BM_BuildFrame(benchmark::State& state)
{
    const TByteString data = RequestData();
    const TTarselFrameHeader header{.Address = 1, .Subaddress = 0, .Toggle = 0};
    // Sums stuffed lengths, so the rate counts bytes on the wire rather than the 200 of payload.
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const TByteString wire = TTarselFrame::Stuff(TTarselFrame::Build({}, header, TTarselFrame::kData, data), true);
        bytes += wire.GetLength();
        benchmark::DoNotOptimize(wire.GetData());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BuildFrame);

void BM_ReceiveAndCheckFrame(benchmark::State& state)
{
    const QByteArray wire = ReplyOnTheWire();
    const TTarselFrameHeader header{.Address = 1, .Subaddress = 0, .Toggle = 0};
    // One receiver serves all iterations, so TakeFrame must leave it ready for the next frame.
    TTarselReceiver receiver(2, false);
    for (auto _ : state) {
        for (char c : wire)
            receiver.AddByte(static_cast<std::uint8_t>(c));
        const TByteString data = TTarselFrame::Check({}, header, receiver.TakeFrame(), TTarselFrame::kData);
        benchmark::DoNotOptimize(data.GetData());
    }
    state.SetBytesProcessed(state.iterations() * wire.size());
}
BENCHMARK(BM_ReceiveAndCheckFrame);

void BM_PlainCrc(benchmark::State& state)
{
    // The same stuffed bytes as the receiving benchmark, so both rates divide by the same length.
    const QByteArray wire = ReplyOnTheWire();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(wire.constData());
    for (auto _ : state)
        benchmark::DoNotOptimize(TXModemCrc::Calc(bytes, static_cast<int>(wire.size())));
    state.SetBytesProcessed(state.iterations() * wire.size());
}
BENCHMARK(BM_PlainCrc);

}  // namespace

BENCHMARK_MAIN();
