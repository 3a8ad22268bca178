/*
 * Holds the registry through which a browser reaches list-view pages, saved-state readers and
 * model services without depending on their implementations. Owners register by page kind, and the
 * browser looks the entry up when it needs it. The date restriction shared by the log views is
 * also streamed, described and turned into a range here.
 */
#include "app/browser/ViewServices.h"

#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "db/DateRestriction.h"

#include <array>

namespace ovd {
namespace {

// Both arrays are indexed directly by TViewPageKind with no bounds check, so kViewPageKindCount
// must grow with the enum.
struct TRegistry {
    std::array<TViewStateReader, kViewPageKindCount> Readers;
    std::array<TViewPageFactory, kViewPageKindCount> Factories;
    TBrowserModelServices Services;
};

TRegistry& Registry()
{
    // A local static is built on first use, so a registration made during static initialisation
    // still finds it ready.
    static TRegistry registry;
    return registry;
}

}  // namespace

QString ViewStateClassName(TViewPageKind kind)
{
    // The position is the kind's value, for example 4 for vpPontalDataLog, so a new name must go
    // in at the matching place.
    static const std::array<QString, kViewPageKindCount> kNames = {
        QStringLiteral("TAlarmFormState"),   QStringLiteral("TRpsListFormState"),
        QStringLiteral("TEventLogFormState"), QStringLiteral("TDataLogFormState"),
        QStringLiteral("TPontalDataLogFormState"), QStringLiteral("TPendingChangeFormState")};
    return kNames[static_cast<std::size_t>(kind)];
}

std::unique_ptr<TRestrictionState> TRestrictionState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TRestrictionState>();
    state->Kind = reader.ReadInteger();
    // Checked before the other fields are read; a kind such as 3 raises the error and leaves them
    // unread in the stream.
    if (state->Kind < 0 || state->Kind > 2)
        throw EReadError(TranslateText(QStringLiteral("Error streaming in TRestrictionState")));
    state->Days = reader.ReadInteger();
    state->From = reader.ReadDate();
    state->To = reader.ReadDate();
    return state;
}

// Writes all four fields whatever the kind, in the order CreateFromReader reads them. A default
// state gives the class name, 1, 2 and two zero dates.
void TRestrictionState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kClassName);
    writer.WriteInteger(Kind);
    writer.WriteInteger(Days);
    writer.WriteDate(From);
    writer.WriteDate(To);
}

QString TRestrictionState::GetDescription() const
{
    const auto text = [](TDateTime value) {
        const TFormatSettings& settings = GetFormatSettings();
        return DateTimeToQDateTime(value).toString(settings.ShortDateFormat + QLatin1Char(' ') + settings.LongTimeFormat);
    };
    switch (Kind) {
    case 1:
        if (Days == 1)
            return TranslateText(QStringLiteral("Previous one day"));
        return TranslateFormat(QStringLiteral("Previous %d days"), {Days});
    case 2:
        return TranslateFormat(QStringLiteral("%s - %s"), {text(From), text(To)});
    default:
        return {};
    }
}

void TRestrictionState::GetDateRange(TDateTime& greaterThan, TDateTime& lessThan, TDateTime now) const
{
    const TDateRestriction read{.Kind = Kind, .Days = Days, .DateFrom = From, .DateTo = To};
    // Here now comes first, while in this method's own signature it comes last.
    read.GetDateRange(now, greaterThan, lessThan);
}

void RegisterViewStateReader(TViewPageKind kind, TViewStateReader reader)
{
    Registry().Readers[static_cast<std::size_t>(kind)] = std::move(reader);
}

std::unique_ptr<TViewFormState> ReadViewState(TViewPageKind kind, TReader& reader)
{
    const TViewStateReader& read = Registry().Readers[static_cast<std::size_t>(kind)];
    if (!read)
        throw EReadError(TranslateFormat(QStringLiteral("Class %s not found"), {ViewStateClassName(kind)}));
    return read(reader);
}

void RegisterViewPageFactory(TViewPageKind kind, TViewPageFactory factory)
{
    Registry().Factories[static_cast<std::size_t>(kind)] = std::move(factory);
}

// Returns a copy, empty when the kind has no factory; test it before calling, as an empty
// std::function throws.
TViewPageFactory FindViewPageFactory(TViewPageKind kind)
{
    return Registry().Factories[static_cast<std::size_t>(kind)];
}

TBrowserModelServices& BrowserModelServices()
{
    return Registry().Services;
}

void ResetBrowserServices()
{
    // Assigns in place, so a reference from BrowserModelServices stays valid but its functions
    // become empty.
    Registry() = {};
}

}  // namespace ovd
