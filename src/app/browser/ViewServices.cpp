#include "app/browser/ViewServices.h"

#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"

#include <array>

namespace ovd {
namespace {

struct TRegistry {
    std::array<TViewStateReader, kViewPageKindCount> Readers;
    std::array<TViewPageFactory, kViewPageKindCount> Factories;
    TBrowserModelServices Services;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// The lower end of an open date window and the upper end of every window (1 January 5000).
constexpr TDateTime kNoLowerDate = -1000.0;
constexpr TDateTime kNoUpperDate = 1132551.0;
constexpr int kFutureDays = 2;

}  // namespace

QString ViewStateClassName(TViewPageKind kind)
{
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
    state->Days = reader.ReadInteger();
    state->From = reader.ReadDate();
    state->To = reader.ReadDate();
    return state;
}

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
    switch (Kind) {
    case 1:
        return TranslateFormat(QStringLiteral("Previous %d Days"), {Days});
    case 2:
        return TranslateFormat(QStringLiteral("%s to %s"),
                               {DateTimeToQDateTime(From).date().toString(Qt::ISODate),
                                DateTimeToQDateTime(To).date().toString(Qt::ISODate)});
    default:
        return {};
    }
}

void TRestrictionState::GetDateRange(TDateTime& greaterThan, TDateTime& lessThan, TDateTime now) const
{
    switch (Kind) {
    case 1:
        greaterThan = now - Days;
        lessThan = now + kFutureDays;
        break;
    case 2:
        greaterThan = From;
        lessThan = To;
        break;
    default:
        greaterThan = kNoLowerDate;
        lessThan = kNoUpperDate;
        break;
    }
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
    Registry() = {};
}

}  // namespace ovd
