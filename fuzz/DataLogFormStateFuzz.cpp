// Feeds arbitrary bytes to the reader of a data-log page's saved state, as the window-layout file
// holds it after the class name: a state either raises the object stream's own error, or what it
// read, written and read again, writes the same bytes.

#include "FuzzDataDirectory.h"
#include "FuzzRoundTrip.h"

#include "app/browser/ViewServices.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "views/forms/DatalogFrm.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace ovd;

QByteArray Write(const TDataLogFormState& state)
{
    QByteArray bytes;
    TWriter writer(bytes);
    state.SaveToWriter(writer);
    return bytes;
}

std::unique_ptr<TDataLogFormState> Read(const QByteArray& bytes)
{
    TReader reader(bytes);
    if (reader.ReadIdent() != ViewStateClassName(vpDataLog))
        return nullptr;
    return TDataLogFormState::CreateFromReader(reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A new state starts in the data directory.
    fuzz::UseFuzzDataDirectory();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::CheckRoundTrip(input, Read, Write,
                         "A written data-log state does not read back",
                         "A data-log state read back writes other bytes");
    return 0;
}
