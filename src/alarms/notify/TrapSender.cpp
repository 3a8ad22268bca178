#include "alarms/notify/TrapSender.h"

#include "alarms/notify/SnmpManagers.h"
#include "core/AppConfig.h"

#include <algorithm>
#include <cmath>

#include <arpa/inet.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

namespace ovd {

namespace {

const oid kEnterprise[] = {1, 3, 6, 1, 4, 1, 32473, 4};
constexpr std::size_t kEnterpriseLength = std::size(kEnterprise);

// The transports are registered once; the configuration files and MIBs are not read.
void InitialiseSnmp()
{
    static const bool done = [] {
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_tdomain_init();
        return true;
    }();
    (void)done;
}

QString ErrorText(char* text)
{
    QString result = QString::fromLocal8Bit(text ? text : "");
    free(text);
    return result;
}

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
    : FSettings(std::move(settings)), FTimer(timers()), FClock(std::move(clock)), FStartTime(startTime)
{
    FTimer->OnTimer = [this] {
        FTimer->Stop();
        SendAll();
    };
}

void TTrapSender::Queue(ITrapMessage& message)
{
    FBatch.push_back(&message);
    if (FSending.empty() && !FTimer->IsActive())
        FTimer->Start(GetAppConfig().GetPagerProcessDelay() * 1000);
}

void TTrapSender::Forget(ITrapMessage& message)
{
    std::erase(FBatch, &message);
    std::replace(FSending.begin(), FSending.end(), &message, static_cast<ITrapMessage*>(nullptr));
}

void TTrapSender::SendAll()
{
    while (!FBatch.empty()) {
        FSending = std::move(FBatch);
        FBatch.clear();
        for (ITrapMessage*& slot : FSending) {
            ITrapMessage* message = slot;
            if (!message)
                continue;
            const QString error = Send(message->TrapContent());
            slot = nullptr;
            if (error.isEmpty())
                message->TrapSent();
            else
                message->TrapFailed(error);
        }
    }
    FSending.clear();
}

std::uint32_t TTrapSender::TimeStamp() const
{
    return static_cast<std::uint32_t>(std::trunc((FClock() - FStartTime) * 86400.0 * 100.0));
}

QString TTrapSender::Send(const TTrapContent& trap) const
{
    InitialiseSnmp();
    const TTrapSettings settings = FSettings();
    QByteArray community = settings.Community.toUtf8();
    QByteArray peer = PeerName(trap.Destination, settings.RemotePort);
    netsnmp_session session;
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
