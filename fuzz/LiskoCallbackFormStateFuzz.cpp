// Feeds arbitrary bytes to the reader of the Lisko callback page's saved state, as the window-layout
// file holds it: the class name, then the sheet. A state either raises the object stream's own
// error, or what it read, written and read again, writes the same bytes.

#include "FuzzRoundTrip.h"

#include "app/pages/RpsFormState.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/lisko/pages/LiskoCallbackFrm.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace ovd;

QByteArray Write(const TRpsFormState& state)
{
    QByteArray bytes;
    TWriter writer(bytes);
    state.SaveToWriter(writer);
    return bytes;
}

std::unique_ptr<TRpsFormState> Read(const QByteArray& bytes)
{
    TReader reader(bytes);
    return CreateRpsFormState(reader, reader.ReadIdent());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterLiskoCallbackForm();
    for (const auto& [name, sheet] : {std::pair{"configuration", 0}, std::pair{"table", 1}, std::pair{"other", 7}})
        fuzz::WriteSeed(QString::fromLatin1(name), Write(TLiskoCallbackFormState(sheet)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::CheckRoundTrip(input, Read, Write, "A written callback page state does not read back",
                         "A callback page state read back writes other bytes");
    return 0;
}
