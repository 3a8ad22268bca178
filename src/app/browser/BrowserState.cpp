/*
 * Reads and writes the saved state of one browser: the view type, the path, the states of device
 * pages by key, the view page states and the restriction. The format is positional, so
 * CreateFromReader must take the fields in the order in which SaveToWriter puts them. The two
 * lists have no stored length and are read until their end mark. Bad values raise EReadError, and
 * the half-built state is then freed by its unique_ptr.
 */
#include "app/browser/Browser.h"

#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"

namespace ovd {
namespace {

const QString kRpsFormStatesIdent = QStringLiteral("FRpsFormStates");
const QString kNilIdent = QStringLiteral("Nil");

}  // namespace

// Expects the class name, which SaveToWriter writes first, to have been read by the caller
// already.
std::unique_ptr<TBrowserState> TBrowserState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TBrowserState>();
    state->ViewType = reader.ReadInteger();
    if (state->ViewType < 0 || state->ViewType >= kBrowserViewCount)
        throw EReadError(TranslateText(QStringLiteral("BrowserState stored with incorrect value for BrowserPage.")));
    state->Path = reader.ReadString();
    reader.ReadIdent();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const QString key = reader.ReadString();
        const QString className = reader.ReadIdent();
        std::unique_ptr<TRpsFormState> pageState = CreateRpsFormState(reader, className);
        // A class without a reader leaves its fields unread: nothing after it can be found.
        if (!pageState)
            throw EReadError(TranslateFormat(QStringLiteral("Class %s not found"), {className}));
        // If a key occurs twice, the later state replaces the earlier one.
        state->RpsFormStates.insert_or_assign(key, std::move(pageState));
    }
    reader.ReadListEnd();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const QString ident = reader.ReadIdent();
        // Entries are recognised by class name, not by their place in the list.
        if (ident == TRestrictionState::kClassName) {
            state->Restriction = *TRestrictionState::CreateFromReader(reader);
            continue;
        }
        for (int kind = 0; kind < kViewPageKindCount; ++kind) {
            if (ident == ViewStateClassName(static_cast<TViewPageKind>(kind))) {
                state->ViewStates[kind] = ReadViewState(static_cast<TViewPageKind>(kind), reader);
                break;
            }
        }
    }
    reader.ReadListEnd();
    return state;
}

void TBrowserState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kClassName);
    writer.WriteInteger(ViewType);
    writer.WriteString(Path);
    writer.WriteIdent(kRpsFormStatesIdent);
    writer.WriteListBegin();
    for (const auto& [key, pageState] : RpsFormStates) {
        writer.WriteString(key);
        pageState->SaveToWriter(writer);
    }
    writer.WriteListEnd();
    writer.WriteListBegin();
    for (const auto& viewState : ViewStates) {
        if (viewState)
            viewState->SaveToWriter(writer);
        else
            writer.WriteIdent(kNilIdent);
    }
    Restriction.SaveToWriter(writer);
    writer.WriteListEnd();
}

}  // namespace ovd
