/*
 * Binds and tears down the objects of the master and three slave controllers, and derives
 * disconnect states and rectifier alarm severity from them. TBelkoMonitors passes events to its
 * controllers, which pass them on to their rectifiers and disconnects. The master's cells are
 * bound at once, a slave's when a group 1 configuration event finds it reported present.
 * CreateBelkoLowVoltsDisconnects has to run before MibSpecAvailable for the disconnects to be
 * bound along with their controllers.
 */
#include "devices/belko/BelkoMonitorElements.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "core/Translations.h"
#include "devices/belko/BelkoChannels.h"
#include "devices/belko/BelkoControlElements.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// The alarm identifiers of a controller's table start at 1000 for the master, 2000 to 4000 for the
// slaves.
constexpr int kAlarmIdsPerKind = 1000;
// Added to the slave number to give Kind, so the master is 2 and slave 3 is 5.
constexpr int kFirstControllerKind = 2;

// Alarm numbers of the master's table and of a slave's.
constexpr int kMasterLvdFailedAlarm = 15;
constexpr int kMasterLvd2FailedAlarm = 17;
constexpr int kSlaveLvdFailedAlarm = 16;

constexpr const char* kNames[] = {"Master", "Slave 1", "Slave 2", "Slave 3"};

// One text for every device's elements that keep the name.
QString AlarmTable(int slave)
{
    // The four known names are built once and shared; another number gets its name composed on
    // each call.
    static const QString tables[] = {QStringLiteral("ramt-Active"), QStringLiteral("ras1t-Active"),
                                     QStringLiteral("ras2t-Active"), QStringLiteral("ras3t-Active")};
    if (slave >= 0 && slave < static_cast<int>(std::size(tables)))
        return tables[slave];
    return QStringLiteral("ras%1t-Active").arg(slave);
}

std::uint8_t LvdState(bool failed, const TBelkoLowVoltsDisconnect* lvd)
{
    // The order sets the priority: a failed disconnect reports 10 even when it is also active or
    // enabled. Without a disconnect object the result is 10 or 1.
    if (failed)
        return 10;
    if (lvd && lvd->IsActive())
        return 8;
    return lvd && lvd->IsEnabled() ? 2 : 1;
}

}  // namespace

TBelkoMonitor::TBelkoMonitor(TMiniRps& rps, int slave)
    : TBelkoElementGroup(rps), Kind(kFirstControllerKind + slave), Rectifiers(std::make_unique<TBelkoRectifiers>(rps, slave))
{
}

TBelkoMonitor::~TBelkoMonitor()
{
    TBelkoMonitor::DestroyMibObjects();
}

void TBelkoMonitor::BindObjects(int index)
{
    // Index 1 gives slave 0, the master, which has no presence object and binds its cells straight
    // away. Index 3 gives slave 2, which for now just has its presence polled.
    const int slave = index - 1;
    if (slave > 0) {
        PresentObject = GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("ci-Slave-%1-Present").arg(slave));
        RegisterConfig1Object(PresentObject);
    } else {
        BindCells();
    }
    // Disconnects are bound even for a slave not yet reported present; those not created yet are
    // skipped.
    for (auto* lvd : {Lvd.get(), Lvd2.get()}) {
        if (lvd)
            lvd->MibSpecAvailable();
    }
}

// An absent slave (a Belko with fewer than three) has none of these polled for nothing; once made
// they stay, so that its pages keep their last values.
void TBelkoMonitor::BindCells()
{
    const int slave = Slave();
    if (slave > 0) {
        BusVoltage = CreateRealTimeObject(QStringLiteral("ranas%1-Bus-Voltage").arg(slave));
        RegisterRealTime1Object(BusVoltage);
    }
    const QString summary = QStringLiteral("raledt-Active");
    // Each controller owns two consecutive rows of the summary table: 1 and 2 for the master, 7
    // and 8 for slave 3.
    SummaryActive1 = CreateRealTimeTableObject(summary, {2 * slave + 1}, 1);
    SummaryActive2 = CreateRealTimeTableObject(summary, {2 * slave + 2}, 1);
    RegisterRealTime2Object(SummaryActive1);
    RegisterRealTime2Object(SummaryActive2);
    // The alarm number serves as the row index, and the same alarm has a different number in the
    // master's table than in a slave's.
    LvdFailedActive = CreateRealTimeTableObject(AlarmTable(slave), {slave == 0 ? kMasterLvdFailedAlarm : kSlaveLvdFailedAlarm}, 1);
    if (slave == 0)
        Lvd2FailedActive = CreateRealTimeTableObject(AlarmTable(slave), {kMasterLvd2FailedAlarm}, 1);
    Rectifiers->MibSpecAvailable();
    // Keeps later configuration events from binding the cells a second time.
    CellsBound = true;
}

bool TBelkoMonitor::ReportedPresent() const
{
    // A presence object that holds no value yet counts as absent, so binding waits for a real
    // answer.
    return PresentObject && PresentObject->GetValueIsSet() && PresentObject->GetIntegerValue() == kBelkoFitted;
}

void TBelkoMonitor::Config1Available()
{
    // Binding comes before forwarding, so that rectifiers bound just now receive this same event.
    if (!CellsBound && ReportedPresent())
        BindCells();
    TBelkoElementGroup::Config1Available();
}

void TBelkoMonitor::Config1Changed()
{
    if (!CellsBound && ReportedPresent())
        BindCells();
    TBelkoElementGroup::Config1Changed();
}

void TBelkoMonitor::DestroyMibObjects()
{
    // Objects leave their polling lists before they are released. The two LVD failed cells are
    // released without this step because BindCells never registers them.
    if (PresentObject)
        Rps.UnregisterPolledObject(kPollConfig1, PresentObject);
    if (BusVoltage)
        UnregisterRealTime1Object(BusVoltage);
    for (TMibObject* obj : {SummaryActive1, SummaryActive2}) {
        if (obj)
            UnregisterRealTime2Object(obj);
    }
    for (TMibObject** obj : {&PresentObject, &BusVoltage, &SummaryActive1, &SummaryActive2, &LvdFailedActive,
                             &Lvd2FailedActive})
        ReleaseMibObject(*obj);
    // The parts release their own objects through the same hook that carries events.
    Forward(&TMiniElement::DestroyMibObjects);
    // Lets the next binding start over, with a slave waiting again to be reported present.
    CellsBound = false;
}

void TBelkoMonitor::Forward(void (TMiniElement::*hook)())
{
    // The disconnects may be null, before they are created or, for a slave's second one, for good.
    for (TMiniElement* element : std::initializer_list<TMiniElement*>{Rectifiers.get(), Lvd.get(), Lvd2.get()}) {
        if (element)
            (element->*hook)();
    }
}


bool TBelkoMonitor::IsLvdFailed() const
{
    return LvdFailedActive && LvdFailedActive->GetValueIsSet() && LvdFailedActive->GetBooleanValue();
}

bool TBelkoMasterMonitor::IsLvd2Failed() const
{
    return Lvd2FailedActive && Lvd2FailedActive->GetValueIsSet() && Lvd2FailedActive->GetBooleanValue();
}

bool TBelkoMonitor::GetRectifierAlarmSeverity(int position, bool& urgent) const
{
    TRpsAlarmList* alarms = Rps.GetRpsAlarmList();
    if (!alarms)
        return false;
    // For slave 1, Kind 3 gives base 2000 and offset 2, so position 3 looks up alarm 2005, then
    // 2010 and 2009. For the master, position 3 looks up 1004, then 1009 and 1008.
    const int base = (Kind - 1) * kAlarmIdsPerKind;
    // The master's rectifier alarms are numbers 2 to 7 of its table, a slave's 3 to 8; then come
    // the alarms over several rectifiers.
    const int offset = Kind == kFirstControllerKind ? 1 : 2;
    // The first active alarm decides the urgency, so the rectifier's own alarm goes before the
    // shared ones. When none is active, urgent keeps the caller's value.
    for (int alarmId : {base + position + offset, base + 8 + offset, base + 7 + offset}) {
        if (TSystemAlarm* alarm = alarms->FindSystemAlarm(alarmId); alarm && alarm->IsActive()) {
            urgent = alarm->IsUrgent();
            return true;
        }
    }
    return false;
}

void TBelkoMonitor::GetName(QString& name) const
{
    name = TranslateText(QString::fromLatin1(kNames[Slave()]));
}

std::uint8_t TBelkoMonitor::GetLvdState() const
{
    return LvdState(IsLvdFailed(), Lvd.get());
}

std::uint8_t TBelkoMasterMonitor::GetLvd2State() const
{
    return LvdState(IsLvd2Failed(), Lvd2.get());
}

QString TBelkoMonitor::AlarmActiveColumn() const
{
    return AlarmTable(Slave());
}

TBelkoMonitors::TBelkoMonitors(TMiniRps& rps) : TBelkoElementGroup(rps)
{
    Monitors[0] = std::make_unique<TBelkoMasterMonitor>(rps);
    for (int slave = 1; slave < kMonitors; ++slave)
        Monitors[static_cast<size_t>(slave)] = std::make_unique<TBelkoSlaveMonitor>(rps, slave);
}

TBelkoMonitors::~TBelkoMonitors()
{
    // The flag must be set after the teardown, because Forward does nothing once it is set and the
    // controllers would not be reached.
    TBelkoMonitors::DestroyMibObjects();
    Destroying = true;
}

void TBelkoMonitors::MibSpecAvailable()
{
    // Controllers are numbered from 1 here, while the array behind GetMonitor starts at 0.
    for (int index = 1; index <= kMonitors; ++index)
        GetMonitor(index).BindObjects(index);
}

void TBelkoMonitors::Forward(void (TMiniElement::*hook)())
{
    if (Destroying)
        return;
    for (auto& monitor : Monitors)
        ((*monitor).*hook)();
}

void TBelkoMonitors::DestroyMibObjects() { Forward(&TMiniElement::DestroyMibObjects); }

void CreateBelkoLowVoltsDisconnects(TBelkoParts& rps, TBelkoMonitors& monitors)
{
    // Each disconnect is given the active column of its own controller's alarm table. The master
    // gets two disconnects, the slaves one each, so a slave's Lvd2 stays null.
    TBelkoMonitor& master = monitors.GetMonitor(1);
    master.Lvd = std::make_unique<TBelkoMasterLowVoltsDisconnect>(rps, master.AlarmActiveColumn());
    master.Lvd2 = std::make_unique<TBelkoMasterLowVoltsDisconnect2>(rps, master.AlarmActiveColumn());
    TBelkoMonitor& slave1 = monitors.GetMonitor(2);
    slave1.Lvd = std::make_unique<TBelkoSlave1LowVoltsDisconnect>(rps, slave1.AlarmActiveColumn());
    TBelkoMonitor& slave2 = monitors.GetMonitor(3);
    slave2.Lvd = std::make_unique<TBelkoSlave2LowVoltsDisconnect>(rps, slave2.AlarmActiveColumn());
    TBelkoMonitor& slave3 = monitors.GetMonitor(4);
    slave3.Lvd = std::make_unique<TBelkoSlave3LowVoltsDisconnect>(rps, slave3.AlarmActiveColumn());
}

}  // namespace ovd
