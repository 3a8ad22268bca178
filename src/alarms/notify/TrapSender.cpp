/*
 * Sends queued SNMP version 1 traps in batches and tells each message how its sending went. Queue
 * collects message pointers in FBatch; when the timer fires, SendAll moves them to FSending and
 * walks that list with FNext. An IP address is sent to at once, while a host name suspends the
 * walk until the look-up's answer calls SendAll again. The messages are not owned, so Forget must
 * be called before one is freed while it is still in a list.
 */
#include "alarms/notify/TrapSender.h"

#include "alarms/notify/SnmpManagers.h"
#include "core/AppConfig.h"

#include <QHostAddress>
#include <QHostInfo>
#include <algorithm>
#include <cmath>

#include <arpa/inet.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

namespace ovd {

namespace {

// The same number as kTrapEnterprise in the header, which has it as text; the two must change
// together.
const oid kEnterprise[] = {1, 3, 6, 1, 4, 1, 32473, 4};
constexpr std::size_t kEnterpriseLength = std::size(kEnterprise);

// The configuration files and MIBs are not read. The transports are registered by the library's
// own start-up in snmp_sess_init: registering them here first made each transport's names twice,
// and the first ones were lost.
void InitialiseSnmp()
{
    // The static's initialiser runs once, on the first call. Send calls this before
    // snmp_sess_init, because the library's start-up would otherwise read the configuration files.
    static const bool done = [] {
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        return true;
    }();
    (void)done;
}

// Takes over the text the library allocated: it is copied, then freed, so the caller must not use
// the pointer again.
QString ErrorText(char* text)
{
    QString result = QString::fromLocal8Bit(text ? text : "");
    free(text);
    return result;
}

// For port 162, "mgr" gives "udp:mgr:162"; an IPv6 literal gets the "udp6:" prefix as well as the
// brackets.
QByteArray PeerName(const QString& destination, int port)
{
    // An IPv6 literal is bracketed so that its colons are not taken for the port's.
    const bool ipv6 = destination.contains(QLatin1Char(':'));
    const QString host = ipv6 ? QLatin1Char('[') + destination + QLatin1Char(']') : destination;
    return ((ipv6 ? QStringLiteral("udp6:") : QStringLiteral("udp:")) + host + QLatin1Char(':') +
            QString::number(port))
        .toLocal8Bit();
}

}  // namespace

TTrapSender::TTrapSender(TSettings settings, TCommTimerFactory timers, TClock clock, TDateTime startTime)
    : FSettings(std::move(settings)),
      FTimer(timers()),
      FClock(std::move(clock)),
      FStartTime(startTime),
      FLookups(std::make_unique<QObject>())
{
    // Stopping first lets Queue find the timer inactive and start it for a later batch.
    FTimer->OnTimer = [this] {
        FTimer->Stop();
        SendAll();
    };
}

void TTrapSender::Queue(ITrapMessage& message)
{
    // While a batch is being sent the timer is not started: SendAll takes up FBatch itself once
    // FSending is used up. The delay is in seconds, so 5 becomes 5000 ms.
    FBatch.push_back(&message);
    if (FSending.empty() && !FTimer->IsActive())
        FTimer->Start(GetAppConfig().GetPagerProcessDelay() * 1000);
}

void TTrapSender::Forget(ITrapMessage& message)
{
    // Slots of FSending are emptied, not erased, because FNext is an index into it: with A, B, C
    // and FNext at 1, erasing A would make the walk skip B.
    std::erase(FBatch, &message);
    std::replace(FSending.begin(), FSending.end(), &message, static_cast<ITrapMessage*>(nullptr));
}

void TTrapSender::SendAll()
{
    for (;;) {
        if (FNext >= FSending.size()) {
            FSending.clear();
            FNext = 0;
            if (FBatch.empty())
                return;
            FSending = std::move(FBatch);
            FBatch.clear();
        }
        ITrapMessage* message = FSending[FNext];
        if (!message) {
            ++FNext;
            continue;
        }
        // The content is copied into the look-up's callback, so the trap still goes out if its
        // message is freed during the wait.
        TTrapContent trap = message->TrapContent();
        if (QHostAddress literal; literal.setAddress(trap.Destination)) {
            Report(FNext++, Send(trap));
            continue;
        }
        // A name server may take long to answer: the batch waits without blocking the event loop.
        QHostInfo::lookupHost(trap.Destination, FLookups.get(), [this, trap](const QHostInfo& info) mutable {
            const QList<QHostAddress> addresses = info.addresses();
            QString error;
            if (addresses.isEmpty()) {
                error = QString::fromLatin1(snmp_api_errstring(SNMPERR_BAD_ADDRESS)) + QStringLiteral(" (") +
                        QString::fromLocal8Bit(PeerName(trap.Destination, FSettings().RemotePort)) +
                        QLatin1Char(')');
            } else {
                // The loopback and most managers listen on IPv4 when the name has both.
                const auto v4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
                    return a.protocol() == QAbstractSocket::IPv4Protocol;
                });
                trap.Destination = (v4 != addresses.end() ? *v4 : addresses.first()).toString();
                error = Send(trap);
            }
            Report(FNext++, error);
            SendAll();
        });
        // FSending stays filled and FNext stays on this slot, so IsSending holds until the
        // callback has reported and resumed the walk.
        return;
    }
}

void TTrapSender::Report(std::size_t index, const QString& error)
{
    // A message freed meanwhile has left its slot empty.
    ITrapMessage* message = std::exchange(FSending[index], nullptr);
    if (!message)
        return;
    // An empty text means success. The slot is already empty and the message is not touched after
    // this call.
    if (error.isEmpty())
        message->TrapSent();
    else
        message->TrapFailed(error);
}

std::uint32_t TTrapSender::TimeStamp() const
{
    // A TDateTime difference is in days: 0.25 days gives 21600 seconds, or 2160000 hundredths.
    return static_cast<std::uint32_t>(std::trunc((FClock() - FStartTime) * 86400.0 * 100.0));
}

QString TTrapSender::Send(const TTrapContent& trap) const
{
    InitialiseSnmp();
    const TTrapSettings settings = FSettings();
    QByteArray community = settings.Community.toUtf8();
    QByteArray peer = PeerName(trap.Destination, settings.RemotePort);
    netsnmp_session session;
    // Fills the whole structure with defaults, so it has to come before the fields set below.
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_1;
    session.peername = peer.data();
    session.community = reinterpret_cast<u_char*>(community.data());
    session.community_len = static_cast<std::size_t>(community.size());
    void* handle = snmp_sess_open(&session);
    if (!handle) {
        int libError = 0;
        int sysError = 0;
        char* text = nullptr;
        snmp_error(&session, &libError, &sysError, &text);
        return ErrorText(text);
    }
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_TRAP);
    // The PDU frees its enterprise identifier with itself, so it needs an allocated copy, not the
    // constant array.
    pdu->enterprise = snmp_duplicate_objid(kEnterprise, kEnterpriseLength);
    pdu->enterprise_length = kEnterpriseLength;
    inet_pton(AF_INET, settings.AgentAddress.toLatin1().constData(), pdu->agent_addr);
    pdu->trap_type = SNMP_TRAP_ENTERPRISESPECIFIC;
    pdu->specific_type = trap.TrapType;
    pdu->time = TimeStamp();
    for (std::size_t i = 0; i < trap.Variables.size(); ++i) {
        oid name[kEnterpriseLength + 3];
        std::copy(std::begin(kEnterprise), std::end(kEnterprise), name);
        name[kEnterpriseLength] = 2;
        name[kEnterpriseLength + 1] = i + 1;
        name[kEnterpriseLength + 2] = 0;
        const TTrapVariable& v = trap.Variables[i];
        const QByteArray value = v.Value.toUtf8();
        snmp_add_var(pdu, name, std::size(name), v.Type == TTrapVariable::vtInteger ? 'i' : 's', value.constData());
    }
    QString error;
    if (!snmp_sess_send(handle, pdu)) {
        int libError = 0;
        int sysError = 0;
        char* text = nullptr;
        snmp_sess_error(handle, &libError, &sysError, &text);
        error = ErrorText(text);
        // A successful send hands the PDU to the library, which frees it; after a failure it is
        // still ours to free.
        snmp_free_pdu(pdu);
    }
    snmp_sess_close(handle);
    return error;
}

TDateTime ProgramStartTime()
{
    static const TDateTime start = NowDateTime();
    return start;
}

TTrapSender& GetTrapSender()
{
    // The settings function runs anew for each trap, so changed manager settings apply without
    // rebuilding the sender. The object is not deleted and lasts until the process ends.
    static TTrapSender* shared = new TTrapSender(
        [] {
            TSnmpManagers& managers = GetSnmpManagers();
            return TTrapSettings{.Community = managers.Community,
                                 .AgentAddress = managers.GetAgentAddress(),
                                 .RemotePort = managers.RemotePort};
        },
        CreateQtCommTimer, NowDateTime, ProgramStartTime());
    return *shared;
}

}  // namespace ovd
