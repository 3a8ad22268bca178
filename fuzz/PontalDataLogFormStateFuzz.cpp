// Feeds arbitrary bytes to the reader of a Pontal data-log page's saved layout, as the window-layout
// file holds it after the class name: a layout either raises the object stream's own error, or what
// it read, written and read again, writes the same bytes.

#include "FuzzDataDirectory.h"
#include "FuzzRoundTrip.h"

#include "app/browser/ViewServices.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/pontal/pages/PontalDataLogFormState.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace ovd;

QByteArray Write(const TPontalDataLogFormState& state)
{
    QByteArray bytes;
    TWriter writer(bytes);
    state.SaveToWriter(writer);
    return bytes;
}

std::unique_ptr<TPontalDataLogFormState> Read(const QByteArray& bytes)
{
    TReader reader(bytes);
    if (reader.ReadIdent() != ViewStateClassName(vpPontalDataLog))
        return nullptr;
    return TPontalDataLogFormState::CreateFromReader(reader);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!fuzz::SeedsAsked())
        return 0;
    fuzz::UseFuzzDataDirectory();
    // Date first ascending, a channel right-aligned and sorted second, descending.
    TPontalDataLogFormState state;
    TColumnState& date = state.TakeColumnState(kDateFieldKey);
    date.Caption = QStringLiteral("Date");
    date.SetSortPosition(1);
    date.SetSortDirection(TColumnState::sdAscending);
    TColumnState& channel = state.TakeColumnState(QStringLiteral("R150CT2CN3"));
    channel.Caption = QStringLiteral("Battery (V)");
    channel.Width = 90;
    channel.Alignment = TColumnState::caRight;
    channel.SetSortPosition(2);
    channel.SetSortDirection(TColumnState::sdDescending);
    state.ExportFileName = QStringLiteral("Pontal DataLog Export.csv");
    fuzz::WriteSeed(QStringLiteral("date-and-channel"), Write(state));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A new layout starts in the data directory.
    fuzz::UseFuzzDataDirectory();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::CheckRoundTrip(input, Read, Write,
                         "A written Pontal data-log layout does not read back",
                         "A Pontal data-log layout read back writes other bytes");
    return 0;
}
