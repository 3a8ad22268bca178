/*
 * Turns a raw datagram into a device trap in two stages. The first lets Net-SNMP parse the packet
 * and renders the enterprise and each binding as text; the second checks the enterprise arc and
 * matches the binding OIDs against a fixed rule table to pick out the serial number, monitor type
 * and receiver index. Both report unusable input as an empty optional, so a caller runs the second
 * only on a result of the first.
 */
#include "devices/traps/TrapDecoder.h"

#include "core/Codepage.h"

#include <QStringList>
#include <memory>
#include <vector>

// Net-SNMP's headers define many short macros: they come after Qt's.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmp_impl.h>
#include <net-snmp/library/snmp_logging.h>

namespace ovd {

namespace {

enum class TBindingMeaning { Serial, Description, ReceiverIndex };

// Oid may end in a dot or not, as OidIsUnder drops a trailing one. The receiver index rules name a
// table column, so a binding for any row of it matches.
struct TBindingRule {
    const char* Oid;
    TBindingMeaning Meaning;
    TMonitorType MonitorType;
};

// Matched in this order; the first rule whose OID the binding lies under decides.
constexpr TBindingRule kBindingRules[] = {
    {.Oid = "1.3.6.1.4.1.32473.2.1.4.2.3.0", .Meaning = TBindingMeaning::Serial, .MonitorType = TMonitorType::Fyrna},
    {.Oid = "1.3.6.1.4.1.32473.2.1.4.2.6.0", .Meaning = TBindingMeaning::Description, .MonitorType = TMonitorType::Fyrna},
    {.Oid = "1.3.6.1.4.1.32473.2.12.10.20.90.0", .Meaning = TBindingMeaning::Serial, .MonitorType = TMonitorType::Hesta},
    {.Oid = "1.3.6.1.4.1.32473.2.12.10.30.60.50.1.1.", .Meaning = TBindingMeaning::ReceiverIndex,
     .MonitorType = TMonitorType::Hesta},
    {.Oid = "1.3.6.1.4.1.32473.2.13.10.20.90.0", .Meaning = TBindingMeaning::Serial, .MonitorType = TMonitorType::Kemba},
    {.Oid = "1.3.6.1.4.1.32473.2.13.10.30.60.50.1.1.", .Meaning = TBindingMeaning::ReceiverIndex,
     .MonitorType = TMonitorType::Kemba},
};

// Blanks and control characters off both ends, as the devices pad their serial numbers.
QString TrimBlanks(const QString& s)
{
    // The range first to last shrinks from both ends: two blanks, "A12" and a NUL give first 2 and
    // last 5, so three characters from position 2. Text of blanks alone ends with first equal to
    // last and gives an empty string, which ReadDeviceTrap takes as no serial number.
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s[first].unicode() <= ' ')
        ++first;
    while (last > first && s[last - 1].unicode() <= ' ')
        --last;
    return s.mid(first, last - first);
}

// The arcs 1, 3, 6 become "1.3.6". A null pointer or a count of 0 gives an empty string.
QString OidText(const oid* arcs, std::size_t count)
{
    QStringList parts;
    for (std::size_t i = 0; arcs && i < count; ++i)
        parts << QString::number(static_cast<qulonglong>(arcs[i]));
    return parts.join(QLatin1Char('.'));
}

// A type not handled here gives a null string. ReadDeviceTrap then finds no serial number in it,
// and as a receiver index it fails the conversion and drops the trap.
QString ValueText(const netsnmp_variable_list& v)
{
    switch (v.type) {
    case ASN_OCTET_STR:
    case ASN_OPAQUE:
        return AnsiToString(QByteArray(reinterpret_cast<const char*>(v.val.string), static_cast<qsizetype>(v.val_len)));
    case ASN_INTEGER:
        return QString::number(static_cast<qlonglong>(*v.val.integer));
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
    case ASN_UINTEGER:
        // These types are unsigned 32-bit values held in a signed long. The mask drops
        // sign-extended upper bits, so a stored -1 reads 4294967295.
        return QString::number(static_cast<qulonglong>(static_cast<u_long>(*v.val.integer) & 0xFFFFFFFFUL));
    case ASN_COUNTER64:
        // The two 32-bit halves are joined: high 1 and low 0 give 4294967296. The cast before the
        // shift keeps the high half from being shifted out where its type has 32 bits.
        return QString::number((static_cast<qulonglong>(v.val.counter64->high) << 32) | v.val.counter64->low);
    case ASN_OBJECT_ID:
        // val_len counts bytes, not arcs: with 8-byte arcs, 24 bytes are 3 arcs.
        return OidText(v.val.objid, v.val_len / sizeof(oid));
    case ASN_IPADDRESS:
        if (v.val_len == 4)
            return QStringLiteral("%1.%2.%3.%4")
                .arg(v.val.string[0])
                .arg(v.val.string[1])
                .arg(v.val.string[2])
                .arg(v.val.string[3]);
        return {};
    default:
        return {};
    }
}

struct TPduFree {
    void operator()(netsnmp_pdu* pdu) const { snmp_free_pdu(pdu); }
};

}  // namespace

bool OidIsUnder(const QString& oid, const QString& prefix)
{
    // Without its trailing dot the prefix can also equal the OID itself. The character after the
    // prefix must then be a dot: "1.3.61" starts with "1.3.6" but has a "1" there, so it is not
    // under it.
    const QString arcs = prefix.endsWith(QLatin1Char('.')) ? prefix.chopped(1) : prefix;
    return oid == arcs || (oid.size() > arcs.size() && oid.startsWith(arcs) && oid[arcs.size()] == QLatin1Char('.'));
}

std::optional<TSnmpTrap> DecodeTrapDatagram(const QByteArray& datagram)
{
    // Net-SNMP logs a malformed PDU, to standard error while no other handler is registered; such
    // traps are dropped without a message.
    static const bool quiet = [] {
        // The static's initialiser runs once, even when two receiver threads decode at the same
        // time.
        netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_EMERG);
        return true;
    }();
    (void)quiet;
    // The parser takes a writable buffer.
    std::vector<u_char> data(datagram.begin(), datagram.end());
    if (data.empty())
        return {};
    // Holds the datagram's size going in and the bytes left after the community header coming out;
    // snmp_pdu_parse needs that remainder as its limit.
    std::size_t length = data.size();
    u_char community[256];
    std::size_t communityLength = sizeof community;
    long version = -1;
    u_char* pduData = snmp_comstr_parse(data.data(), &length, community, &communityLength, &version);
    if (!pduData || version != SNMP_VERSION_1)
        return {};
    // Allocated with calloc because snmp_free_pdu releases it with free. The zeroed fields let it
    // be freed at any return below, even when parsing stopped halfway.
    std::unique_ptr<netsnmp_pdu, TPduFree> pdu(static_cast<netsnmp_pdu*>(calloc(1, sizeof(netsnmp_pdu))));
    if (!pdu)
        return {};
    pdu->version = SNMP_VERSION_1;
    // Other version 1 messages, such as a Get request, parse well too, so the command is checked
    // as well.
    if (snmp_pdu_parse(pdu.get(), pduData, &length) != 0 || pdu->command != SNMP_MSG_TRAP)
        return {};
    TSnmpTrap trap;
    trap.Enterprise = OidText(pdu->enterprise, pdu->enterprise_length);
    for (const netsnmp_variable_list* v = pdu->variables; v; v = v->next_variable)
        trap.Bindings.append({.Oid = OidText(v->name, v->name_length), .Value = ValueText(*v)});
    return trap;
}

std::optional<TDeviceTrap> ReadDeviceTrap(const TSnmpTrap& trap)
{
    // Checked first, so the bindings of a foreign trap are not looked at.
    if (!OidIsUnder(trap.Enterprise, QString::fromLatin1(kDeviceEnterpriseArc)))
        return {};
    TDeviceTrap result;
    for (const TTrapBinding& binding : trap.Bindings) {
        // A binding that matches no rule is skipped. When two bindings carry a serial number, the
        // later one replaces both the number and the monitor type.
        for (const TBindingRule& rule : kBindingRules) {
            if (!OidIsUnder(binding.Oid, QString::fromLatin1(rule.Oid)))
                continue;
            if (rule.Meaning == TBindingMeaning::Serial) {
                result.SerialNumber = TrimBlanks(binding.Value);
                result.MonitorType = rule.MonitorType;
            } else if (rule.Meaning == TBindingMeaning::ReceiverIndex) {
                // toInt gives 0 on failure, which is also the index of a trap without this
                // binding; only the flag tells the two apart.
                bool ok = false;
                result.ReceiverIndex = binding.Value.toInt(&ok);
                if (!ok)
                    return {};
            }
            break;
        }
    }
    if (result.SerialNumber.isEmpty())
        return {};
    return result;
}

}  // namespace ovd
