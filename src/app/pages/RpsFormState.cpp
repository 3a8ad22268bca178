/*
 * Ties each saved-state class name to the function that reads its fields, by position in
 * kRpsFormStateClassNames, so that writing a state and reading it back meet on the same name.
 */
#include "app/pages/RpsFormState.h"

#include "core/Writer.h"

#include <array>
#include <iterator>

namespace ovd {
namespace {

constexpr int kStateClassCount = static_cast<int>(std::size(kRpsFormStateClassNames));

std::array<TRpsFormStateReader, kStateClassCount>& Readers()
{
    // Built on the first call, so a page may register its reader even during static
    // initialisation.
    static std::array<TRpsFormStateReader, kStateClassCount> readers;
    return readers;
}

int IndexOfStateClass(const QString& className)
{
    for (int i = 0; i < kStateClassCount; ++i)
        if (className == QLatin1String(kRpsFormStateClassNames[i]))
            return i;
    return -1;
}

}  // namespace

void TRpsFormState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(ClassName());
    WriteFields(writer);
}

bool RegisterRpsFormState(const QString& className, TRpsFormStateReader reader)
{
    const int index = IndexOfStateClass(className);
    if (index < 0)
        return false;
    Readers()[index] = std::move(reader);
    return true;
}

std::unique_ptr<TRpsFormState> CreateRpsFormState(TReader& reader, const QString& className)
{
    const int index = IndexOfStateClass(className);
    // A slot still holding an empty function counts as unregistered; calling it would throw
    // std::bad_function_call.
    if (index < 0 || !Readers()[index])
        return nullptr;
    return Readers()[index](reader);
}

}  // namespace ovd
