/*
 * Runs the rectifier-alarm cycle as a chain of states, each handing over through
 * ChangeRectifierState. A summary check decides whether to rest, clear or read; then the
 * configuration, the registered positions or the continuation tables, and the active alarms are
 * gathered, and the last state compares the result with the device's alarm list. The packed
 * interface and the one with a cell per alarm take different routes but meet in the cells of
 * RectifierStates, where the value 2 means active. Those cells must be unset between cycles, or an
 * old value would be taken for a present alarm.
 */
#include "devices/fyrna/FyrnaRectifierAlarmStates.h"

#include "alarms/Alarm.h"
#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/Rps.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/Fyrnar3Rectifiers.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

namespace ovd {
namespace {

constexpr int kActive = 2;
constexpr int kNoAlarm = 1;
constexpr int kEnabled = 20;
constexpr int kDisabled = 21;
constexpr int kRegistered = 2;
constexpr int kMagazineInUse = 20;
constexpr int kRelease2Positions = 48;
constexpr int kPerMagazine = 3;
// An entry of the packed table: the rectifier, then alarms 9..16 and 1..8.
constexpr int kEntrySize = 3;
constexpr int kAlarmsPerEntry = 16;
// A table object this long is continued by the next one.
constexpr int kFullTable = 135;
// Read at the positions without a registered rectifier; the others at the registered ones.
constexpr int kUnregisteredAlarm = 12;

// Positions run from 1 through the magazines, three to each: 3 gives 5 / 3 = 1, 4 gives 6 / 3 = 2
// and 48 gives 50 / 3 = 16.
int MagazineOf(int position)
{
    return (position + 2) / kPerMagazine;
}

// The place is 1..3: position 4 gives 3 % 3 + 1 = 1 and 48 gives 47 % 3 + 1 = 3. It is only unique
// together with MagazineOf.
int PlaceInMagazine(int position)
{
    return (position - 1) % kPerMagazine + 1;
}

// An index beyond either end reads as a clear bit, so a short or empty bit field decodes to
// "disabled".
bool Bit(const TBitField& bits, int k)
{
    return k >= 0 && k < static_cast<int>(bits.size()) && bits[static_cast<size_t>(k)];
}

void SetIfPresent(TMibObject* obj, int value)
{
    if (obj)
        obj->SetIntegerValue(value);
}

// An object that already holds a value is left out, so it is read again only after something has
// marked it unset.
void AddUnset(TMibObjectList& list, TMibObject* obj)
{
    if (obj && !obj->GetValueIsSet())
        list.Add(obj);
}

// A null object and one without a raw value both count as length 0, which the callers treat as
// "nothing reported" or "table not full".
int RawLength(const TMibObject* obj)
{
    const auto raw = obj ? obj->GetRawValue() : std::nullopt;
    return raw ? static_cast<int>(raw->size()) : 0;
}

}  // namespace

QString FyrnaRectifierPositionText(int rectifierNumber, int perUnit)
{
    // With 3 per unit, rectifier 9 is unit 3, position 3, and rectifier 10 starts unit 4. perUnit
    // must not be 0, as both lines divide by it.
    const int unit = (rectifierNumber - 1) / perUnit + 1;
    const int position = (rectifierNumber - 1) % perUnit + 1;
    return FyrnaRectifierName(rectifierNumber, unit, position, perUnit);
}

// --- Rectifier alarm state

TFyrnaRectifierAlarmState::TFyrnaRectifierAlarmState(TFyrnaElement& element, int alarmNumber, int rectifierNumber,
                                                     bool release2)
    : Element(element), AlarmNumber(alarmNumber), RectifierNumber(rectifierNumber)
{
    // State stays null when there is no specification or no such column, so users of State have to
    // test it.
    const TMibSpec* spec = element.Device().GetRealTimeMibSpec();
    const QString column = QStringLiteral("rrecta-State");
    if (!spec || !spec->HasMibTableColumn(column))
        return;
    // Alarm 7 of rectifier 5 is found at {2, 2, 7} on release 2 and at {5, 7} otherwise.
    const QList<int> indexes = release2
                                   ? QList<int>{MagazineOf(rectifierNumber), PlaceInMagazine(rectifierNumber), alarmNumber}
                                   : QList<int>{rectifierNumber, alarmNumber};
    State = element.CreateRealTimeTableObject(column, indexes, static_cast<int>(indexes.size()));
}

TFyrnaRectifierAlarmState::~TFyrnaRectifierAlarmState()
{
    // The cell goes back to the element that made it, so the element must outlive this object.
    Element.ReleaseObject(State);
}

bool TFyrnaRectifierAlarmState::IsActive() const
{
    return FyrnaHolds(State, kActive);
}

// --- Rectifier objects view

TFyrnaAlarmConfigProxyRectifierObjects::TFyrnaAlarmConfigProxyRectifierObjects(TFyrnaAlarmStateElement& element)
    : FElement(element)
{
}

TFyrnaAlarmConfigProxyRectifierObjects::~TFyrnaAlarmConfigProxyRectifierObjects() = default;

TMibObject* TFyrnaAlarmConfigProxyRectifierObjects::GetObject(int index) const
{
    // Out-of-range indexes give null, as does every index while no magazine objects have been
    // made.
    return index >= 0 && index < Count() ? FMagazines[static_cast<size_t>(index)].get() : nullptr;
}

void TFyrnaAlarmConfigProxyRectifierObjects::Refresh()
{
    const auto* spec = dynamic_cast<const TMibSpec*>(FElement.Device().GetConfigMibSpec());
    const int crc = FElement.GetConfigCrc();
    // Compared before the new CRC is stored below. Objects are made once and afterwards only
    // marked unset, so an unchanged configuration costs no further read; while the specification
    // lacks the column or component, creation is tried again at each refresh.
    const bool changed = crc != FLastCrc;
    if (FElement.IsRelease2()) {
        const QString column = QStringLiteral("crectm-Status");
        if (FMagazines.empty() && spec && spec->HasMibTableColumn(column)) {
            for (int m = 1; m <= kMagazineCount; ++m)
                FMagazines.push_back(spec->CreateTableCell(column, {m}));
        } else if (changed) {
            for (const auto& magazine : FMagazines)
                FyrnaMarkUnset(magazine.get());
        }
    } else {
        const QString name = QStringLiteral("crecta-Rectifiers-Per-Unit");
        if (FPerUnit && changed)
            FyrnaMarkUnset(FPerUnit.get());
        else if (!FPerUnit && spec && spec->HasMibComponent(name))
            FPerUnit = spec->CreateMibObject(name);
    }
    FLastCrc = crc;
}

void TFyrnaAlarmConfigProxyRectifierObjects::CollectUnset(TMibObjectList& list) const
{
    for (const auto& magazine : FMagazines)
        AddUnset(list, magazine.get());
    AddUnset(list, FPerUnit.get());
}

void TFyrnaAlarmConfigProxyRectifierObjects::Clear()
{
    // The objects and the remembered CRC go together, so the next Refresh starts from nothing and
    // makes the objects again.
    FPerUnit.reset();
    FMagazines.clear();
    FLastCrc = 0;
}

// --- Idle

void TRAIdle::Enter()
{
    for (const auto& [key, state] : Element.RectifierStates)
        FyrnaMarkUnset(state->State);
}

// An interface without rectifier alarms leaves the machine at rest.
void TRAIdle::Poll()
{
    if (Element.HasRectifierAlarms())
        Element.ChangeRectifierState<TRACheckSummary>();
}

// --- Check summary

void TRACheckSummary::Enter()
{
    TFyrnaAlarmStateElement& e = Element;
    const bool active = e.HasActiveAlarms(TFyrnaAlarmClass::Rectifier);
    enum { Idle, CheckCrc, Clear } next = CheckCrc;
    // The packed table is its own summary: any content has to be decoded, while an empty one means
    // that alarms still active are cleared, or that there is nothing to do.
    if (e.IsPacked()) {
        if (RawLength(e.RectAlarmStates[0]) > 0)
            next = CheckCrc;
        else
            next = active ? Clear : Idle;
    } else if (const std::optional<std::uint32_t> latest = e.CurrentLatestEvent(); latest && latest == e.RectifierLatestEvent) {
        // Unlike the system alarms, a new configuration alone is no reason to read.
        next = Idle;
    } else {
        // Both summaries have to report no alarm before the reads are skipped; if just one of them
        // does not, the detailed states are read.
        const bool noneReported = FyrnaHolds(e.RectifierUrgent, kNoAlarm) && FyrnaHolds(e.RectifierNonUrgent, kNoAlarm);
        if (active)
            next = noneReported ? Clear : CheckCrc;
        else
            next = noneReported ? Idle : CheckCrc;
    }
    switch (next) {
    case Idle:
        e.AlarmStateReceived();
        if (active)
            e.RequestAnalogRefresh();
        e.ChangeRectifierState<TRAIdle>();
        break;
    case Clear:
        e.ChangeRectifierState<TRAClearAlarms>();
        break;
    case CheckCrc:
        e.ChangeRectifierState<TRACheckConfigCRC>();
        break;
    }
}

// --- Check configuration CRC

void TRACheckConfigCRC::Enter()
{
    // Both views are refreshed before the upload state, because that state reads only what it
    // finds unset. Nothing is read here, so the machine moves on at once.
    Element.ConfigView().Refresh();
    Element.RectifierObjects().Refresh();
    Element.ChangeRectifierState<TRAUploadConfig>();
}

// --- A state that waits for one read at a time

void TRASingleReadState::ReadCollected(int cacheIndex, const QString& statusText)
{
    // With nothing collected, ReadDone runs inside the caller's Enter and changes the state.
    // Callers therefore finish their own work first and do nothing after this call.
    if (Read.Objects.Count() == 0) {
        ReadDone();
        return;
    }
    Read.Handle = Element.QueueRead(Read.Objects, cacheIndex, false, statusText);
    Read.Pending = true;
}

// --- Upload configuration

void TRAUploadConfig::Enter()
{
    TFyrnaAlarmConfigProxyForState& view = Element.ConfigView();
    // The placing objects are collected whether or not the enables are known, since the two can
    // become unset independently.
    Element.RectifierObjects().CollectUnset(Read.Objects);
    // Without any rectifier alarm kind there are no enables to learn.
    TFyrnaRectifierAlarmConfig* first = view.GetRectifierAlarmConfig(0);
    // The urgent enable of the first kind stands for the whole set: the enables are filled
    // together, so once this one has a value none of them is fetched again.
    if (first && first->UrgentEnable && !first->UrgentEnable->GetValueIsSet()) {
        // The packed interface has the enables as bits already, so they are decoded on the spot
        // and add no read. Otherwise each summary status and both enables of each kind are queued,
        // at most 2 + 2 * 12 = 26 objects for 12 kinds.
        if (Element.IsPacked()) {
            DecodeConfigurationInfo();
        } else {
            for (TFyrnaSummaryAlarmConfig* summary : {view.GetNonUrgentRectifierSummary(), view.GetUrgentRectifierSummary()}) {
                if (summary && summary->Status)
                    Read.Objects.Add(summary->Status);
            }
            for (int i = 0; i < view.GetRectifierAlarmCount(); ++i) {
                if (TFyrnaRectifierAlarmConfig* config = view.GetRectifierAlarmConfig(i)) {
                    for (TMibObject* enable : {config->UrgentEnable, config->NonUrgentEnable}) {
                        if (enable)
                            Read.Objects.Add(enable);
                    }
                }
            }
        }
    }
    ReadCollected(2);
}

// The rectifier part follows the system alarms' bits: the non-urgent summary at B1 with the
// urgent kinds after it, the urgent summary at B2 (the next whole byte) with the non-urgent
// kinds after it.
void TRAUploadConfig::DecodeConfigurationInfo()
{
    TFyrnaAlarmConfigProxyForState& view = Element.ConfigView();
    const TMibObject* info = view.ConfigurationInfo();
    const TBitField bits = info ? info->GetBitFieldReversed() : TBitField{};
    const int n = view.GetSystemAlarmCount();
    const int r = view.GetRectifierAlarmCount();
    // With 20 system alarms and 12 rectifier kinds, b1 is 40 and b2 is 19 / 8 * 8 + 40 = 56. The
    // urgent bits of the kinds are then 41..52 and the non-urgent ones 57..68.
    const int b1 = 2 * n;
    const int b2 = (r + 7) / 8 * 8 + 2 * n;
    if (TFyrnaSummaryAlarmConfig* summary = view.GetNonUrgentRectifierSummary())
        SetIfPresent(summary->Status, Bit(bits, b1) ? kEnabled : kDisabled);
    if (TFyrnaSummaryAlarmConfig* summary = view.GetUrgentRectifierSummary())
        SetIfPresent(summary->Status, Bit(bits, b2) ? kEnabled : kDisabled);
    for (int i = 1; i <= r; ++i) {
        TFyrnaRectifierAlarmConfig* config = view.GetRectifierAlarmConfig(i - 1);
        if (!config)
            continue;
        // Urgent wins: a kind with both bits set is stored as urgent only, and one with neither
        // has both enables disabled.
        const bool urgent = Bit(bits, b1 + i);
        const bool nonUrgent = !urgent && Bit(bits, b2 + i);
        SetIfPresent(config->UrgentEnable, urgent ? kEnabled : kDisabled);
        SetIfPresent(config->NonUrgentEnable, nonUrgent ? kEnabled : kDisabled);
    }
}

void TRAUploadConfig::ReadDone()
{
    // A packed entry carries the rectifier's number itself, so the registered positions need not
    // be learned on that route.
    if (Element.IsPacked())
        Element.ChangeRectifierState<TRAUploadExtraFastPollObjects>();
    else
        Element.ChangeRectifierState<TRAUploadRegistered>();
}

// --- Upload registered

void TRAUploadRegistered::Enter()
{
    if (Element.IsRelease2())
        UseMagazines();
    else
        UsePositions();
    // When the registration column is absent nothing has been collected, and the machine goes
    // straight on to TRAUploadActive.
    ReadCollected(0, TranslateText(QStringLiteral("Processing Rectifier Alarms...")));
}

// Release 2: three positions in each of sixteen magazines, read only under magazines in use.
void TRAUploadRegistered::UseMagazines()
{
    auto& cells = Element.RegistrationObjects;
    const TMibSpec* spec = Element.Device().GetRealTimeMibSpec();
    const QString column = QStringLiteral("rrectv-Registration-Status");
    // The cells are kept from cycle to cycle. Any other count, such as none the first time, is
    // discarded and built anew.
    if (static_cast<int>(cells.size()) != kRelease2Positions) {
        cells.clear();
        if (!spec || !spec->HasMibTableColumn(column))
            return;
        // Filled magazine by magazine, so that cell p - 1 belongs to position p as MagazineOf and
        // PlaceInMagazine count it.
        for (int m = 1; m <= TFyrnaAlarmConfigProxyRectifierObjects::kMagazineCount; ++m) {
            for (int place = 1; place <= kPerMagazine; ++place)
                cells.push_back(spec->CreateTableCell(column, {m, place}));
        }
    }
    const TFyrnaAlarmConfigProxyRectifierObjects& magazines = Element.RectifierObjects();
    for (int p = 1; p <= kRelease2Positions; ++p) {
        TMibObject* cell = cells[static_cast<size_t>(p - 1)].get();
        // Position 7 depends on magazine 3, which has index 2 in the view. Cells under a magazine
        // not in use are marked unset, because TRAUploadActive takes any cell with a value as a
        // position to examine.
        if (FyrnaHolds(magazines.GetObject(MagazineOf(p) - 1), kMagazineInUse))
            Read.Objects.Add(cell);
        else
            FyrnaMarkUnset(cell);
    }
}

// Other releases: as many positions as the units can hold, up to the configured last one.
void TRAUploadRegistered::UsePositions()
{
    auto& cells = Element.RegistrationObjects;
    const TMibSpec* spec = Element.Device().GetRealTimeMibSpec();
    const QString column = QStringLiteral("rrectv-Registration-Status");
    if (!spec || !spec->HasMibTableColumn(column))
        return;
    // The per-unit count enters as 0 when its object is null or has no value yet.
    int positions = FyrnaMaxRectifiers(FyrnaRoundedValue(Element.RectifierObjects().PerUnit()));
    // A configured last number below 1 sets no limit; with 24, a capacity of 60 positions is cut
    // to 24.
    if (const int last = GetAppConfig().GetLastFyrnaRectifierNumber(); last >= 1)
        positions = std::min(positions, last);
    // Cells are added and removed only at the end, so cell c - 1 stays position c. Going from 24
    // to 30 positions adds the indexes 25..30 and keeps the first 24 cells.
    while (static_cast<int>(cells.size()) < positions)
        cells.push_back(spec->CreateTableCell(column, {static_cast<int>(cells.size()) + 1}));
    while (static_cast<int>(cells.size()) > positions)
        cells.pop_back();
    for (const auto& cell : cells)
        Read.Objects.Add(cell.get());
}

void TRAUploadRegistered::ReadDone()
{
    Element.ChangeRectifierState<TRAUploadActive>();
}

// --- Upload the continuation of the packed table

void TRAUploadExtraFastPollObjects::Enter()
{
    // TRAUploadActive decodes the two continuation tables only when they have a value. Unsetting
    // them first keeps the entries of an earlier cycle out when this cycle does not need them.
    FyrnaMarkUnset(Element.RectAlarmStates[1]);
    FyrnaMarkUnset(Element.RectAlarmStates[2]);
    Continue(0);
}

void TRAUploadExtraFastPollObjects::Continue(int readIndex)
{
    // readIndex is the table already in hand. A length of 135 is 45 whole entries, so a shorter
    // table is the last one; the chain also ends when there is no further object.
    TMibObject* next = readIndex + 1 < 3 ? Element.RectAlarmStates[readIndex + 1] : nullptr;
    if (RawLength(Element.RectAlarmStates[readIndex]) < kFullTable || !next) {
        Element.ChangeRectifierState<TRAUploadActive>();
        return;
    }
    // ReadDone uses this to tell which table has arrived.
    FNext = readIndex + 1;
    // On the second round the list still holds the table read before, which must not be fetched
    // again.
    Read.Objects.Clear();
    Read.Objects.Add(next);
    ReadCollected(0);
}

void TRAUploadExtraFastPollObjects::ReadDone()
{
    // The first continuation may be full as well and is tested like the table before it; after the
    // second there is no other to ask for.
    if (FNext == 1)
        Continue(1);
    else
        Element.ChangeRectifierState<TRAUploadActive>();
}

// --- Upload active

void TRAUploadActive::Enter()
{
    // The packed tables are already in hand, so they are decoded and ReadDone is called directly,
    // without queuing a read.
    if (Element.IsPacked()) {
        DecodePackedTable(Element.RectAlarmStates[0]);
        for (const TMibObject* table : {Element.RectAlarmStates[1], Element.RectAlarmStates[2]}) {
            if (table && table->GetValueIsSet())
                DecodePackedTable(table);
        }
        ReadDone();
        return;
    }
    TFyrnaAlarmConfigProxyForState& view = Element.ConfigView();
    const auto& cells = Element.RegistrationObjects;
    for (int i = 1; i <= view.GetRectifierAlarmCount(); ++i) {
        TFyrnaRectifierAlarmConfig* config = view.GetRectifierAlarmConfig(i - 1);
        // A disabled kind reads nothing. Its cells stay unset, and TRAProcessAlarms then
        // deactivates any alarm that kind still has.
        if (!config || !config->IsEnabled())
            continue;
        for (int c = 1; c <= static_cast<int>(cells.size()); ++c) {
            const TMibObject* cell = cells[static_cast<size_t>(c - 1)].get();
            // A cell without a value belongs to a magazine not in use, so none of its alarms is
            // asked for, not even kind 12.
            if (!cell->GetValueIsSet())
                continue;
            const bool registered = cell->GetIntegerValue() == kRegistered;
            // Skips when both sides agree: kind 12 passes over registered rectifiers, and kind 5,
            // like the others, passes over unregistered ones.
            if (registered == (i == kUnregisteredAlarm))
                continue;
            if (TMibObject* state = Element.FindOrCreateRectifierState(i, c).State)
                Read.Objects.Add(state);
        }
    }
    ReadCollected(0);
}

// Entries of three bytes; a trailing partial entry carries nothing. An entry holds alarms 1..16
// only, so kinds beyond the sixteenth are never raised from it.
void TRAUploadActive::DecodePackedTable(const TMibObject* table)
{
    const auto raw = table ? table->GetRawValue() : std::nullopt;
    if (!raw)
        return;
    TFyrnaAlarmConfigProxyForState& view = Element.ConfigView();
    // The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended, which
    // would set alarm bits the entry does not have.
    const auto byte = [&raw](qsizetype at) { return static_cast<unsigned>(static_cast<unsigned char>(raw->at(at))); };
    for (qsizetype at = 0; at + kEntrySize <= raw->size(); at += kEntrySize) {
        // The low seven bits count rectifiers from 0. The hexadecimal entry 04 01 02 is rectifier
        // 5 with alarms 0x0102, so bits 1 and 8 raise kinds 2 and 9.
        const int rectifier = static_cast<int>(byte(at) & 0x7F) + 1;
        const unsigned alarms = byte(at + 2) | (byte(at + 1) << 8);
        for (int k = 0; k < kAlarmsPerEntry; ++k) {
            if (!(alarms & (1u << k)))
                continue;
            TFyrnaRectifierAlarmConfig* config = view.GetRectifierAlarmConfig(k);
            // Writes the value a read would have delivered, so TRAProcessAlarms need not know
            // which interface was used. Clear bits write nothing and leave their cells unset.
            if (config && config->IsEnabled())
                SetIfPresent(Element.FindOrCreateRectifierState(k + 1, rectifier).State, kActive);
        }
    }
}

void TRAUploadActive::ReadDone()
{
    Element.ChangeRectifierState<TRAProcessAlarms>();
}

// --- Process alarms

void TRAProcessAlarms::Reconcile()
{
    TRpsAlarmList& own = Element.GetAlarmList();
    // Runs from the end because ReconcileAlarm can take alarms out of the list; the test below
    // covers a list that has become shorter than the index.
    for (int i = own.GetCount() - 1; i >= 0; --i) {
        if (i >= own.GetCount())
            continue;
        if (auto* alarm = dynamic_cast<TRectifierAlarm*>(own.GetAlarm(i)))
            ReconcileAlarm(*alarm);
    }
    // Must follow the loop: the loop unsets the cells it has matched to an alarm, so those still
    // active need a new one.
    RaiseNewAlarms();
    // TRACheckSummary compares this with the current event and rests while they are equal. It is
    // stored only here, so a cycle that ends early leaves the old value and the next poll tries
    // again.
    Element.RectifierLatestEvent = Element.CurrentLatestEvent();
}

bool TRAProcessAlarms::Masked() const
{
    TFyrnaAlarmConfigProxyForState& view = Element.ConfigView();
    const TFyrnaSummaryAlarmConfig* urgent = view.GetUrgentRectifierSummary();
    const TFyrnaSummaryAlarmConfig* nonUrgent = view.GetNonUrgentRectifierSummary();
    // One enabled summary is enough to unmask; a summary that does not exist counts as not
    // enabled.
    return !(urgent && urgent->IsEnabled()) && !(nonUrgent && nonUrgent->IsEnabled());
}

// Names are not compared: a rectifier alarm is named after its kind, not by the device.
void TRAProcessAlarms::ReconcileAlarm(TRectifierAlarm& alarm)
{
    // Logging follows the mask the alarm itself carries, not the present state of the summaries.
    const bool log = !alarm.Masked();
    TFyrnaRectifierAlarmState* state = Element.FindRectifierState(alarm.AlarmId(), alarm.RectifierNumber());
    // Alarm ids start at 1 and the configuration list at 0, so alarm 12 is entry 11.
    TFyrnaRectifierAlarmConfig* config = Element.ConfigView().GetRectifierAlarmConfig(alarm.AlarmId() - 1);
    if (!state || !state->IsActive() || !config) {
        if (alarm.IsActive()) {
            alarm.SetDeactivationTime(NowDateTime());
            alarm.Deactivate(log, -1);
        }
        if (state)
            FyrnaMarkUnset(state->State);
        return;
    }
    // With the urgency unchanged the listed alarm is used again: an inactive one is activated
    // instead of a second one being made.
    if (config->IsUrgent() == alarm.IsUrgent()) {
        if (!alarm.IsActive()) {
            FRaised = true;
            alarm.SetActivationTime(NowDateTime());
            alarm.Activate(log, -1, true);
        }
        // Without this RaiseNewAlarms would find the cell active and raise a duplicate.
        FyrnaMarkUnset(state->State);
        return;
    }
    // The state stays active, so a new alarm with the new urgency is raised below.
    alarm.SetNote(TranslateText(QStringLiteral("* Alarm urgency changed")) + QStringLiteral("\r\n") + alarm.Note());
    // Both ways take the alarm out of the list, so it must not be used after them.
    if (alarm.IsActive()) {
        alarm.SetDeactivationTime(NowDateTime());
        alarm.DeactivateAndRemove(log, -1);
    } else {
        alarm.RemoveAndFree();
    }
}

void TRAProcessAlarms::RaiseNewAlarms()
{
    // Determined once, so all alarms raised in this pass carry the same mask.
    const bool masked = Masked();
    for (const auto& [key, state] : Element.RectifierStates) {
        TFyrnaRectifierAlarmConfig* config = Element.ConfigView().GetRectifierAlarmConfig(state->AlarmNumber - 1);
        if (state->IsActive() && config) {
            auto alarm = std::make_unique<TRectifierAlarm>(Element.Rps(), state->AlarmNumber, state->RectifierNumber,
                                                           Element.PositionText(state->RectifierNumber));
            alarm->SetMasked(masked);
            alarm->SetDescription(config->GetName());
            alarm->SetUrgent(config->IsUrgent());
            alarm->SetActivationTime(NowDateTime());
            alarm->Activate(!masked, -1, true);
            // The lists own it now.
            (void)alarm.release();
            FRaised = true;
        }
    }
    // Cells that raised nothing, such as those of a kind without configuration, are unset too, so
    // none carries over into the next cycle.
    for (const auto& [key, state] : Element.RectifierStates)
        FyrnaMarkUnset(state->State);
}

}  // namespace ovd
