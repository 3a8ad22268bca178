/*
 * Keeps one rectifier object per position the interface numbers and polls its detail cells only
 * while it is present. For the registration-state models a real-time group 1 event passes from the
 * collection to each rectifier, which compares its state cell with ObjectsRegistered and binds or
 * unbinds the details. A group 2 event merely drops the cached count and order, and
 * GetPresentCount and GetRectifier rebuild them when next asked. DestroyMibObjects takes the
 * collection back to its unbuilt state.
 */
#include "devices/ryndo/common/RyndoRectifiers.h"

#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

#include <algorithm>
#include <cmath>

namespace ovd {

QString RectifierStatusText(const TMibObject* status, const std::vector<TRectifierFlag>& flags, const char* extraText,
                            bool extraSet)
{
    if (!status || !status->GetValueIsSet())
        return QStringLiteral("?");
    // The texts follow the order of the list, not of the bits: with the Gelvo and Hesta list a
    // status of 0x0810 (bits 4 and 11) reads "Fail; Shutdown; " before translation, as bit 11
    // stands first there.
    const std::uint32_t bits = status->GetCardinalValue();
    QString text;
    for (const TRectifierFlag& flag : flags) {
        if (!((bits >> flag.Bit) & 1u))
            continue;
        // The untranslated texts carry their own separator.
        text += flag.Translated ? TranslateText(QString::fromLatin1(flag.Text)) + QStringLiteral("; ")
                                : QString::fromLatin1(flag.Text);
    }
    if (extraText && extraSet)
        text += TranslateText(QString::fromLatin1(extraText)) + QStringLiteral("; ");
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString RectifierStateText(bool registered, bool commsLost)
{
    if (registered)
        return TranslateText(QStringLiteral("Registered"));
    if (commsLost)
        return TranslateText(QStringLiteral("Comms Lost"));
    return TranslateText(QStringLiteral("Not Detected"));
}

const std::vector<TRectifierFlag>& GelvoHestaRectifierFlags()
{
    // Rectifiers keep a reference to their flag list, so this one is static and lives as long as
    // the program.
    static const std::vector<TRectifierFlag> kFlags = {
        {11, "Fail"},          {12, "Fuse Fail"},     {4, "Shutdown"},     {5, "Fan Fail"},    {6, "Temp Limit"},
        {7, "Current Limit"},  {8, "Power Limit"},    {13, "OVSD Tripped"}, {17, "High Mains"},
    };
    return kFlags;
}

// Returned by value, so the caller has to store the list for as long as a rectifier refers to it;
// bit9 and bit11 are kept as bare pointers and must last as long, as string literals do.
std::vector<TRectifierFlag> LowTwelveBitFlags(const char* bit9, const char* bit11)
{
    return {
        {0, "Fan Fail"},        {1, "Temperature Limit"}, {2, "Current Limit"}, {3, "Power Limit"},
        {4, "Fuse Fail"},       {5, "OVSD Tripped"},      {6, "<Bit6>; ", false}, {7, "<Bit7>; ", false},
        {8, "Shutdown"},        {9, bit9},                {10, "Failed"},         {11, bit11},
    };
}

void TRectifier::BindObjects()
{
    // Creation and registration are tracked apart: a rectifier that leaves and comes back is
    // registered again with the cells it already has, without second entries in FPolled.
    if (!ObjectsCreated) {
        CreateObjects();
        ObjectsCreated = true;
    }
    if (!ObjectsRegistered) {
        for (TMibObject* obj : FPolled)
            RegisterRealTime2Object(obj);
        ObjectsRegistered = true;
    }
}

void TRectifier::UnbindObjects()
{
    if (!ObjectsRegistered)
        return;
    for (TMibObject* obj : FPolled)
        UnregisterRealTime2Object(obj);
    ObjectsUnregistered();
    ObjectsRegistered = false;
}

void TRectifier::DestroyMibObjects()
{
    // Unregistering needs the pointers in FPolled, so it comes before the list is cleared.
    UnbindObjects();
    FPolled.clear();
    ObjectsCreated = false;
    TRyndoElement::DestroyMibObjects();
}

TMibObject* TRectifier::DetailCell(TMibObject*& field, const QString& name)
{
    // Polled only while present, so registered apart from the binding.
    TMibObject* obj = BindRealTimeCell(field, name, Number, kNotPolled);
    FPolled.push_back(obj);
    return obj;
}

void TRectifierCollection::DestroyMibObjects()
{
    // Each rectifier is torn down while still whole, so the model's own ObjectsUnregistered runs;
    // from ~TRectifier the call would reach just the empty base version.
    for (auto& rectifier : Rectifiers)
        rectifier->DestroyMibObjects();
    Rectifiers.clear();
    Invalidate();
    TRyndoElement::DestroyMibObjects();
}

void TRectifierCollection::CreateRectifiers(const TRange& positions)
{
    if (!std::isfinite(positions.Minimum) || !std::isfinite(positions.Maximum))
        return;
    // Fractions are cut towards zero, so a range of 1 to 12.9 makes rectifiers 1 to 12.
    const auto first = static_cast<std::int64_t>(std::trunc(positions.Minimum));
    const auto last = static_cast<std::int64_t>(std::trunc(positions.Maximum));
    for (std::int64_t number = first; number <= last; ++number) {
        std::unique_ptr<TRectifier> rectifier = CreateRectifier(static_cast<int>(number));
        rectifier->MibSpecAvailable();
        Rectifiers.push_back(std::move(rectifier));
    }
}

void TRectifierCollection::Invalidate()
{
    // -1 means not counted yet, since 0 is a valid count.
    PresentCount = -1;
    Sorted = false;
}

int TRectifierCollection::GetPresentCount()
{
    if (PresentCount == -1)
        PresentCount = static_cast<int>(std::count_if(Rectifiers.begin(), Rectifiers.end(),
                                                      [](const auto& r) { return r->IsPresent(); }));
    return PresentCount;
}

TRectifier* TRectifierCollection::GetRectifier(int index)
{
    if (!Sorted) {
        // The sort reorders Rectifiers itself, so afterwards an index is a display place and the
        // position is found in Number. Rectifier pointers handed out earlier stay good, as only
        // the owning pointers move.
        std::sort(Rectifiers.begin(), Rectifiers.end(),
                  [this](const auto& a, const auto& b) { return DisplayedBefore(*a, *b); });
        Sorted = true;
    }
    if (index < 0 || index >= static_cast<int>(Rectifiers.size()))
        return nullptr;
    return Rectifiers[static_cast<size_t>(index)].get();
}

// Names and flags are held by reference and must outlive the rectifier.
TRegisteredRectifier::TRegisteredRectifier(TMiniRps& rps, int number, const TRegisteredRectifierNames& names,
                                           const std::vector<TRectifierFlag>& flags)
    : TRectifier(rps, number), Names(names), Flags(flags)
{
}

void TRegisteredRectifier::MibSpecAvailable()
{
    // Without a registration cell IsPresent stays false and RealTime1Changed returns at once, so
    // the details are not bound from there.
    if (!Names.RegistrationState.isEmpty())
        BindRealTimeCell(RegistrationState, Names.RegistrationState, Number, kPollRealTime1);
    // Polled with the details, and only while present.
    FPolled.push_back(BindRealTimeCell(SerialNumber, Names.SerialNumber, Number, kNotPolled));
}

void TRegisteredRectifier::CreateObjects()
{
    // The two arrays run in parallel: a new cell needs its field and its name at the same place in
    // both. A name left empty keeps its field null.
    TMibObject** const fields[] = {&Status,        &ACFail,          &ReportedACVoltage, &ReportedVoltage,
                                   &ReportedCurrent, &OutputPower,   &Phase[0],          &Phase[1],
                                   &Phase[2],      &MaxCurrentLimit, &MaxPowerLimit,     &HeatsinkTemperature};
    const QString* const names[] = {&Names.Status,          &Names.ACFail,         &Names.ReportedACVoltage,
                                    &Names.ReportedVoltage, &Names.ReportedCurrent, &Names.OutputPower,
                                    &Names.Phase[0],        &Names.Phase[1],        &Names.Phase[2],
                                    &Names.MaxCurrentLimit, &Names.MaxPowerLimit,   &Names.HeatsinkTemperature};
    for (size_t i = 0; i < std::size(fields); ++i)
        if (!names[i]->isEmpty())
            DetailCell(*fields[i], *names[i]);
}

void TRegisteredRectifier::ObjectsUnregistered()
{
    // An absent rectifier has no serial number: the display order puts it last.
    if (SerialNumber)
        SerialNumber->SetRawValue(nullptr, 0);
}

void TRegisteredRectifier::RealTime1Changed()
{
    if (!RegistrationState)
        return;
    // Acts on a change of presence alone, so it may be called after every read: present and
    // already bound, or absent and unbound, does nothing.
    const bool registered = IsPresent();
    if (!registered && ObjectsRegistered)
        UnbindObjects();
    else if (registered && !ObjectsRegistered)
        BindObjects();
}

bool TRegisteredRectifier::IsPresent() const
{
    // A cell the device did not answer counts as no rectifier.
    return RegistrationState && RegistrationState->GetValueIsSet() && RegistrationState->GetIntegerValue() != 0;
}

QString TRegisteredRectifier::GetStatusText() const
{
    return RectifierStatusText(Status, Flags);
}

QString TRegisteredRectifier::GetStateText() const
{
    constexpr int kRegistered = 1;
    constexpr int kCommsLost = 2;
    const TMibObject* state = RegistrationState;
    if (!state || !state->GetValueIsSet() || state->GetSpec()->GetEnumeratedType())
        return state ? state->GetValueAsString() : QStringLiteral("?");
    const int value = state->GetIntegerValue();
    if (value < 0 || value > kCommsLost)
        return state->GetValueAsString();
    // 0 matches neither constant, so both arguments are false and the text is "Not Detected".
    return RectifierStateText(value == kRegistered, value == kCommsLost);
}

void TRegisteredRectifiers::MibSpecAvailable()
{
    const TMibTableColumnSpec& index = Rps.MibSpec->GetColumnSpec(QStringLiteral("cr-Rectifier-Values-Index"));
    if (index.Range)
        CreateRectifiers(*index.Range);
    BindOwnObjects();
}

void TRegisteredRectifiers::UpdatePresence()
{
    if (!ReportsPresence())
        return;
    for (auto& rectifier : Rectifiers)
        rectifier->RealTime1Changed();
}

bool TRegisteredRectifiers::DisplayedBefore(const TRectifier& a, const TRectifier& b) const
{
    // The casts rely on CreateRectifier returning a TRegisteredRectifier in every collection of
    // this kind.
    const TMibObject* sa = static_cast<const TRegisteredRectifier&>(a).SerialNumber;
    const TMibObject* sb = static_cast<const TRegisteredRectifier&>(b).SerialNumber;
    const bool setA = sa && sa->GetValueIsSet();
    const bool setB = sb && sb->GetValueIsSet();
    if (setA != setB)
        return setA;
    // Two rectifiers without a number rank as equal; answering true both ways round would break
    // the strict weak order that std::sort requires.
    if (!setA)
        return false;
    // The serial numbers compared as the unsigned values they are: a difference taken as a signed
    // number orders numbers 2^31 apart the wrong way and breaks the sort.
    return sa->GetCardinalValue() < sb->GetCardinalValue();
}

}  // namespace ovd
