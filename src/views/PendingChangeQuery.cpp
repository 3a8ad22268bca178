/*
 * Turns edited device values into list rows, giving each column's text by number and re-sorting a
 * row when its device changes. A row keeps references and reads the change afresh at each call, so
 * the change must outlive its use by the row. A device message arrives in the row's RpsMessage,
 * which hands the change to the query; the query looks up the row by the change's address and
 * sorts it again.
 */
#include "views/PendingChangeQuery.h"

#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/users/User.h"
#include "core/DateTime.h"
#include "core/DisplayTexts.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "mib/EditableMibObject.h"
#include "views/FilterObject.h"

#include <array>

namespace ovd {
namespace {

constexpr int kPendingChangeQueryKind = 7;
constexpr int kLocationColumn = 26;

// The state as the user reads it ("Pending" where the dictionary has no word for "pcsPending").
QString StateText(TEditableItemState state)
{
    // Indexed by the state's numeric value, so the order must match the enum: value 1 gives
    // "Pending". A value of 5 or more makes at() throw, even where the dictionary has a word,
    // since the fallback is evaluated first.
    static const std::array<QString, 5> texts = {
        QStringLiteral("Normal"), QStringLiteral("Pending"), QStringLiteral("Invalid"),
        QStringLiteral("Conflicting"), QStringLiteral("Failed"),
    };
    return TranslateEnumName(EditableItemStateName(state), texts.at(static_cast<std::size_t>(state)));
}

}  // namespace

// ---- TPendingChangeRec ----

TPendingChangeRec::TPendingChangeRec(TEditableMibObject& change, TPendingChangeQuery& query)
    : FChange(change), FQuery(query), FDevice(dynamic_cast<TRps*>(change.GetRps()))
{
    // The cast gives null for anything but a TRps; such a row observes nothing and shows an empty
    // location and name.
    if (FDevice)
        FDevice->AddObserver(this);
}

TPendingChangeRec::~TPendingChangeRec()
{
    if (FDevice)
        FDevice->RemoveObserver(this);
}

QString TPendingChangeRec::GetFieldText(int column) const
{
    const TFormatSettings& settings = GetFormatSettings();
    switch (column) {
    case 1:
        return DateTimeToQDateTime(FChange.GetChangeTime()).toString(settings.ShortDateFormat);
    case 2:
        return DateTimeToQDateTime(FChange.GetChangeTime()).toString(settings.LongTimeFormat);
    case 4:
        // Whoever is logged on now: changes do not keep who entered them.
        return BrowserCurrentUser().UserId();
    case 12:
        return FChange.GetVariableCaption();
    // The values as the page that took the change shows them.
    case 13:
        return FChange.GetOldValueText();
    case 14:
        return FChange.GetNewValueText();
    case 26:
        return FDevice ? FDevice->Location : QString();
    case 29:
        return FDevice ? FDevice->Name : QString();
    case 40:
        return FChange.GetPolledValueText();
    case 41:
        // The flag is the device's, so while it sends, each of its rows reads "Downloading",
        // whatever the change's own state.
        if (FDevice && FDevice->IsSendingPendingChanges())
            return TranslateText(QStringLiteral("Downloading"));
        return StateText(FChange.GetState());
    case 43:
        return FChange.GetErrorText();
    default:
        return {};
    }
}

double TPendingChangeRec::GetFieldFloat(int column) const
{
    // Both columns give the whole stamp: 45000.25 comes back as such, not split into 45000 and
    // 0.25.
    return column == 1 || column == 2 ? FChange.GetChangeTime() : 0;
}

std::unique_ptr<TDataRecord> TPendingChangeRec::Clone() const
{
    // The constructor registers the copy as an observer in its own right, and its destructor takes
    // it off again.
    auto copy = std::make_unique<TPendingChangeRec>(FChange, FQuery);
    copy->Assign(*this);
    return copy;
}

void TPendingChangeRec::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_CHANGED:
        FQuery.ChangeChanged(FChange);
        break;
    case WM_RPS_DESTROYED:
        // Keeps the destructor and GetFieldText from using the destroyed device.
        FDevice = nullptr;
        break;
    default:
        break;
    }
}

// ---- TPendingChangeQuery ----

TPendingChangeQuery::TPendingChangeQuery(HWND form) : TInMemoryQuery(form)
{
    Title = TranslateText(QStringLiteral("PendingChange List"));
    QueryKind = kPendingChangeQueryKind;
    DefaultSortColumn = kLocationColumn;
    SetDefaultSort();
}

TPendingChangeRec* TPendingChangeQuery::FindChange(const TEditableMibObject& change) const
{
    const TObjectRowStore& rows = Objects();
    // Holds is tested before rec is dereferenced, so slots without a row are passed over.
    for (std::uint32_t index = 0; index < rows.End(); ++index)
        if (auto* rec = static_cast<TPendingChangeRec*>(rows.At(index)); rows.Holds(index) && &rec->Change() == &change)
            return rec;
    return nullptr;
}

void TPendingChangeQuery::AddChange(TEditableMibObject& change)
{
    // Callers add a change once: a second row for it would not be found by FindChange, which stops
    // at the first.
    AddRow(std::make_unique<TPendingChangeRec>(change, *this));
}

void TPendingChangeQuery::ChangeChanged(TEditableMibObject& change)
{
    if (TPendingChangeRec* row = FindChange(change))
        Resort(Objects().IndexOf(row));
}

void TPendingChangeQuery::RemoveChange(TEditableMibObject& change)
{
    TPendingChangeRec* row = FindChange(change);
    if (!row)
        return;
    RemoveRow(Objects().IndexOf(row));
    Refresh();
}

}  // namespace ovd
