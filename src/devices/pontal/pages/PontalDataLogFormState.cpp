/*
 * Writes, reads back and copies a data-log page's layout: the column states by key, then the
 * export directory and file name. SaveToWriter and CreateFromReader must agree on that order,
 * since the two strings carry no names in the stream. The find and take methods give access to the
 * stored column states themselves, not to copies.
 */
#include "devices/pontal/pages/PontalDataLogFormState.h"

#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "views/forms/LogViewParts.h"

namespace ovd {

TPontalDataLogFormState::TPontalDataLogFormState()
    : ExportDirectory(DefaultExportDirectory()), ExportFileName(QStringLiteral("DataLog Export.txt"))
{
}

std::unique_ptr<TPontalDataLogFormState> TPontalDataLogFormState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TPontalDataLogFormState>();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // Any other identifier ends the reading with an exception, and the partly filled state is
        // freed by its unique_ptr.
        if (reader.ReadIdent() != kColumnStateIdent)
            throw EReadError(TranslateText(QStringLiteral("Error streaming in TFormColumnState")));
        const QString key = reader.ReadString();
        TColumnState column;
        column.ReadFromReader(reader);
        // If a key occurs twice, the later entry replaces the earlier.
        state->ColumnStates.insert_or_assign(key, column);
    }
    reader.ReadListEnd();
    state->ExportDirectory = reader.ReadString();
    state->ExportFileName = reader.ReadString();
    return state;
}

void TPontalDataLogFormState::SaveToWriter(TWriter& writer) const
{
    // CreateFromReader starts at the list, so this class name must have been consumed before it is
    // called.
    writer.WriteIdent(ViewStateClassName(vpPontalDataLog));
    writer.WriteListBegin();
    for (const auto& [key, column] : ColumnStates) {
        writer.WriteIdent(kColumnStateIdent);
        writer.WriteString(key);
        column.SaveToWriter(writer);
    }
    writer.WriteListEnd();
    writer.WriteString(ExportDirectory);
    writer.WriteString(ExportFileName);
}

std::unique_ptr<TPontalDataLogFormState> TPontalDataLogFormState::CloneState() const
{
    return std::make_unique<TPontalDataLogFormState>(*this);
}

std::unique_ptr<TViewFormState> TPontalDataLogFormState::Clone() const
{
    return CloneState();
}

TColumnState* TPontalDataLogFormState::FindColumnState(const QString& key)
{
    // Looks up without inserting: null means the layout has no state for the key.
    const auto found = ColumnStates.find(key);
    return found == ColumnStates.end() ? nullptr : &found->second;
}

const TColumnState* TPontalDataLogFormState::FindColumnState(const QString& key) const
{
    const auto found = ColumnStates.find(key);
    return found == ColumnStates.end() ? nullptr : &found->second;
}

TColumnState& TPontalDataLogFormState::TakeColumnState(const QString& key)
{
    // Leaves an existing state untouched and adds a default one for a new key, so the caller can
    // change the result in place.
    return ColumnStates.try_emplace(key).first->second;
}

}  // namespace ovd
