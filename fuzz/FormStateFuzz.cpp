// Feeds arbitrary bytes to the window-layout file reader, with a device page state and the list
// views' states registered: a file either raises the object stream's own error, or what it read,
// written and read again, writes the same bytes.

#include "../tests/app/browser/TestStates.h"
#include "FuzzSupport.h"

#include "app/browser/BrowserFrm.h"
#include "app/browser/FormStateFile.h"
#include "app/browser/ViewServices.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace ovd;

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    test::RegisterTestStates();
}

QByteArray Write(const TMainFormState& state)
{
    QByteArray bytes;
    TWriter writer(bytes);
    state.SaveToWriter(writer);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::unique_ptr<TMainFormState> state;
    try {
        TReader reader(input);
        state = TMainFormState::CreateFromReader(reader);
    } catch (const EStreamError&) {
        return 0;
    }
    const QByteArray written = Write(*state);
    std::unique_ptr<TMainFormState> again;
    try {
        TReader reader(written);
        again = TMainFormState::CreateFromReader(reader);
    } catch (const EStreamError& e) {
        fuzz::Fail("A written window layout does not read back", e.Text());
    }
    fuzz::Check(Write(*again) == written, "A window layout read back writes other bytes");
    return 0;
}
