/*
 * Tests how the communication settings of a device are defaulted, stored, validated and turned
 * into the keys and texts that other code uses. Stream tests write entries value by value in the
 * layout of a given list version and read them back, so the order of the writes is the file format
 * being tested. The port key tests depend on a numbering of host:port texts that is shared between
 * settings objects, which is why the fixture resets it around each test. Configuration comes from
 * a temporary file that a test writes before it asks for the values concerned.
 */
#include "core/TempConfigDir.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/ModemScript.h"

#include <functional>
#include <gtest/gtest.h>

namespace ovd {
namespace {

class CommsSettingsTest : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        // An empty configuration gives the built-in defaults; a test that needs other values
        // writes its own file over this one.
        WriteConfig({});
        // The numbering outlives any one settings object, so hosts seen by an earlier test would
        // otherwise shift the line numbers expected here.
        ResetConnectionLimitHosts();
    }
    void TearDown() override
    {
        ResetConnectionLimitHosts();
        TempConfigDir::TearDown();
    }

    // A stored entry of an older list, up to (not including) the trailing values that vary.
    static void WriteOldHead(TWriter& w, int port)
    {
        // No settings version comes first in these entries, and the port is a number. Entries with
        // their own version start with that version and hold the port as text.
        w.WriteInteger(Ord(TMonitorType::Abrin));
        w.WriteString(QStringLiteral("modem"));
        w.WriteString(QStringLiteral("12"));
        w.WriteInteger(port);
        w.WriteInteger(cpTarselP);
        w.WriteString(QStringLiteral("5551234"));
        w.WriteInteger(ltTapiModem);
    }

    // The list version tells the reader which layout to expect. The 42 is the id given to the new
    // settings, as the stream does not supply it.
    static std::unique_ptr<TCommsSettings> Read(const QByteArray& data, int listVersion)
    {
        TReader reader(data);
        return TCommsSettings::CreateFromStream(reader, listVersion, 42);
    }

    // Gives the message of the read error, or an empty text if the entry was read. Other
    // exceptions pass through and fail the test.
    static QString ReadError(const QByteArray& data, int listVersion)
    {
        try {
            Read(data, listVersion);
        } catch (const EReadError& e) {
            return e.Text();
        }
        return {};
    }
};

TEST_F(CommsSettingsTest, ModelDefaults)
{
    struct Row {
        TMonitorType Type;
        const char* Address;
        quint32 Baud;
        TCommProtocol Protocol;
    };
    for (const Row& row : {Row{TMonitorType::Lisko, "1", 2400, cpLisko}, Row{TMonitorType::Zorvel, "255", 19200, cpRCP},
                           Row{TMonitorType::Fyrna, "0", 19200, cpTarselP}}) {
        // The model decides address, baud rate and protocol; the values checked after those are
        // the same for the three models.
        const TCommsSettings s(row.Type, 3);
        EXPECT_EQ(s.Address, row.Address);
        EXPECT_EQ(s.BaudRate, row.Baud);
        EXPECT_EQ(s.Protocol, row.Protocol);
        EXPECT_EQ(s.LinkType, ltDirect);
        EXPECT_EQ(s.Port, "COM1");
        EXPECT_EQ(s.IpHost, "localhost");
        EXPECT_EQ(s.IpPort, "14000");
        EXPECT_FALSE(s.Telnet);
    }
}

TEST_F(CommsSettingsTest, StreamRoundTripWithScript)
{
    TCommsSettings s(TMonitorType::Gelvo, 9);
    s.LinkType = ltTapiModem;
    s.ModemName = QStringLiteral("USB Modem");
    s.Address = QStringLiteral("17");
    s.Port = QStringLiteral("ttyS1");
    s.PhoneNumber = QStringLiteral("0123456");
    s.BaudRate = 9600;
    s.PollByCallback = true;
    s.ExpectedSerialNumber = QStringLiteral("SN-1");
    s.IpHost = QStringLiteral("host PROXY");
    s.IpPort = QStringLiteral("2000");
    s.Telnet = true;
    s.ModemScript = std::make_shared<TModemScript>();
    // An empty text stands at the start of one list and at the end of the other, so that the round
    // trip shows empty steps are kept in their places.
    s.ModemScript->Expects = {QString(), QStringLiteral("OK")};
    s.ModemScript->Replies = {QStringLiteral("ATZ"), QString()};
    QByteArray data;
    {
        TWriter w(data);
        s.WriteToStream(w);
    }
    TReader reader(data);
    // WriteToStream puts the class name in front, but CreateFromStream starts behind it. The
    // caller has to read the name first, or the values would be read out of step.
    ASSERT_EQ(reader.ReadIdent(), "TCommsSettings");
    const auto back = TCommsSettings::CreateFromStream(reader, 40, 9);
    EXPECT_EQ(back->MonitorType, TMonitorType::Gelvo);
    EXPECT_EQ(back->GetProperties().LinkType, ltTapiModem);
    for (auto [a, b] : {std::pair{back->ModemName, s.ModemName}, {back->Address, s.Address}, {back->Port, s.Port},
                        {back->PhoneNumber, s.PhoneNumber}, {back->ExpectedSerialNumber, s.ExpectedSerialNumber},
                        {back->IpHost, s.IpHost}, {back->IpPort, s.IpPort}})
        EXPECT_EQ(a, b);
    EXPECT_EQ(back->BaudRate, 9600u);
    EXPECT_TRUE(back->PollByCallback);
    EXPECT_TRUE(back->Telnet);
    ASSERT_TRUE(back->ModemScript);
    EXPECT_EQ(back->ModemScript->Expects, s.ModemScript->Expects);
    EXPECT_EQ(back->ModemScript->Replies, s.ModemScript->Replies);
}

// A script text whose cipher is not whole blocks is a damaged file, not a text cut short.
TEST_F(CommsSettingsTest, AScriptCipherOfPartBlocksDoesNotRead)
{
    // The lengths are zero and the neighbours of 8 and 16, so an empty cipher is refused as well.
    // The second text keeps a length of 8, which leaves the first as the one that varies.
    for (const int length : {0, 7, 9, 15}) {
        QByteArray data;
        {
            TWriter w(data);
            w.WriteIdent(QStringLiteral("TModemScript"));
            w.WriteInteger(1);
            w.WriteString(QString(length, QLatin1Char('x')));
            w.WriteString(QString(8, QLatin1Char('y')));
        }
        TReader reader(data);
        EXPECT_THROW(TModemScript::CreateFromStream(reader), EReadError) << length;
    }
}

TEST_F(CommsSettingsTest, ListOfVersion14HasNoSettingsVersion)
{
    // The entry written below holds neither a baud rate nor a Telnet setting, so both have to come
    // from here. Port number 4 becomes COM4, and that name finds the rate 4800.
    WriteConfig("[BaudRates]\nCOM4=4800\n[Comms]\nTCP Sockets Use Telnet Processing=0\n");
    QByteArray data;
    {
        TWriter w(data);
        WriteOldHead(w, 4);
        w.WriteBoolean(false);
        w.WriteBoolean(false);
        w.WriteString(QString());
        w.WriteString(QStringLiteral("10.1.1.1"));
        w.WriteString(QStringLiteral("3000"));
    }
    const auto s = Read(data, 14);
    EXPECT_EQ(s->Port, "COM4");
    EXPECT_EQ(s->BaudRate, 4800u);
    EXPECT_FALSE(s->Telnet);
    EXPECT_EQ(s->IpHost, "10.1.1.1");
    EXPECT_EQ(s->RpsId, 42);
}

TEST_F(CommsSettingsTest, ListOfVersion12DecidesByTheNextValue)
{
    // A list of version 12 may or may not hold host and port, and the version alone does not tell.
    // A text as the next value is the host, with the port after it. The integer 0 belongs to what
    // follows the settings, so host and port keep the defaults localhost and 14000.
    QByteArray withHost;
    QByteArray without;
    for (QByteArray* data : {&withHost, &without}) {
        TWriter w(*data);
        WriteOldHead(w, 2);
        w.WriteBoolean(false);
        w.WriteBoolean(false);
        w.WriteString(QString());
        if (data == &withHost) {
            w.WriteString(QStringLiteral("rps.example"));
            w.WriteString(QStringLiteral("4001"));
        }
        // What follows the settings inside the list entry.
        w.WriteInteger(0);
    }
    const auto a = Read(withHost, 12);
    EXPECT_EQ(a->IpHost, "rps.example");
    EXPECT_EQ(a->IpPort, "4001");
    const auto b = Read(without, 12);
    EXPECT_EQ(b->IpHost, "localhost");
    EXPECT_EQ(b->IpPort, "14000");
}

TEST_F(CommsSettingsTest, StoredRasLinkGetsTheModelDefaults)
{
    QByteArray data;
    {
        TWriter w(data);
        // This entry carries its own settings version, 3, ahead of the monitor type.
        w.WriteInteger(3);
        w.WriteInteger(Ord(TMonitorType::Lisko));
        w.WriteString(QStringLiteral("dun"));
        w.WriteString(QStringLiteral("77"));
        w.WriteString(QStringLiteral("ttyS9"));
        w.WriteInteger(cpTarselP);
        w.WriteString(QStringLiteral("555"));
        w.WriteInteger(ltRas);
        w.WriteBoolean(false);
        w.WriteBoolean(false);
        w.WriteString(QString());
        w.WriteString(QStringLiteral("h"));
        w.WriteString(QStringLiteral("1"));
        w.WriteInteger(600);
        w.WriteBoolean(true);
    }
    const auto s = Read(data, 30);
    // The stored link type is not kept: the link becomes direct, and port, address and protocol
    // are those of a new Lisko, not the stored ttyS9, 77 and cpTarselP. The modem name is kept as
    // stored.
    EXPECT_EQ(s->LinkType, ltDirect);
    EXPECT_EQ(s->Port, "COM1");
    EXPECT_EQ(s->Address, "1");
    EXPECT_EQ(s->Protocol, cpLisko);
    EXPECT_EQ(s->ModemName, "dun");
}

TEST_F(CommsSettingsTest, StoredValuesOutOfRangeFail)
{
    // The entry stops after the link type. A bad value therefore has to be refused before anything
    // further is read, or a different read error would hide the expected message.
    const auto entry = [](int version, int type, int protocol, int link) {
        QByteArray data;
        TWriter w(data);
        w.WriteInteger(version);
        w.WriteInteger(type);
        w.WriteString(QString());
        w.WriteString(QString());
        w.WriteString(QString());
        w.WriteInteger(protocol);
        w.WriteString(QString());
        w.WriteInteger(link);
        return data;
    };
    // Versions on both sides of the accepted ones are tried; version 3 passes this check in the
    // rows below.
    EXPECT_EQ(ReadError(entry(4, 0, 0, 0), 30), "Unsupported CommsSettings File version: 4.");
    EXPECT_EQ(ReadError(entry(0, 0, 0, 0), 30), "Unsupported CommsSettings File version: 0.");
    EXPECT_EQ(ReadError(entry(3, 22, 0, 0), 30), "Monitor Type Stored with Incorrect Value.");
    EXPECT_EQ(ReadError(entry(3, 0, 6, 0), 30), "Comms Protocol Stored with Incorrect Value.");
    // A negative value shows that the range is checked at its lower end too, before the number is
    // used as a link type.
    EXPECT_EQ(ReadError(entry(3, 0, 0, -1), 30), "Link Type Stored with Incorrect Value.");
}

TEST_F(CommsSettingsTest, ValidationChecksInOrderAndNormalises)
{
    // Edit turns valid properties into the case to test. An empty Error means that validation must
    // pass, and Address is then the text expected after it; for a failing row Address is not
    // looked at.
    struct Row {
        const char* Name;
        std::function<void(TCommsSettingsProperties&)> Edit;
        QString Error;
        QString Address;
    };
    // Several rows fix the order of the checks or a limit. "ras first" also clears the address,
    // yet the RAS message has to win. Lisko at 4800 fails while a port is set but passes with only
    // a modem name. For RCP 255 is the last valid address, and in a passthrough address 65535 is
    // one too many. Leading zeros go: "007" becomes "7" and "05:010" becomes "5:10".
    const std::vector<Row> rows = {
        {"ras first", [](auto& p) { p.LinkType = ltRas; p.Address.clear(); },
         "A RAS/DUN connection has been specified but RAS/DUN is not installed on this PC", {}},
        {"no address", [](auto& p) { p.Address.clear(); }, "An address must be specified.", {}},
        {"snmp ip", [](auto& p) { p.Protocol = cpSNMP; p.Address = "10.0.0"; }, "\"10.0.0\" is not a valid IP address", {}},
        {"no device", [](auto& p) { p.Port.clear(); p.ModemName.clear(); }, "A valid device must be specified.", {}},
        {"baud step", [](auto& p) { p.Port.clear(); p.ModemName = "m"; p.BaudRate = 9650; }, "Invalid BaudRate value.", {}},
        {"lisko 4800 on port", [](auto& p) { p.Protocol = cpLisko; p.Address = "5"; p.BaudRate = 4800; },
         "Invalid BaudRate value.", {}},
        {"lisko 4800 no port", [](auto& p) { p.Protocol = cpLisko; p.Address = "5"; p.BaudRate = 4800; p.Port.clear(); p.ModemName = "m"; },
         {}, "5"},
        {"not integer", [](auto& p) { p.Address = "x1"; }, "The address must be a valid integer value.", {}},
        {"rcp 255", [](auto& p) { p.Protocol = cpRCP; p.Address = "255"; }, {}, "255"},
        {"rcp 256", [](auto& p) { p.Protocol = cpRCP; p.Address = "256"; }, "The address must be within the range 0 to 255.", {}},
        {"lisko 0", [](auto& p) { p.Protocol = cpLisko; p.Address = "0"; p.BaudRate = 2400; },
         "The address must be within the range 1 to 253.", {}},
        {"tarsel 007", [](auto& p) { p.Address = "007"; }, {}, "7"},
        {"passthrough no colon", [](auto& p) { p.Protocol = cpTarselPPassthrough; p.Address = "5"; },
         "The address must consist of two numbers separated by colon", {}},
        {"passthrough range", [](auto& p) { p.Protocol = cpTarselPPassthrough; p.Address = "65535:1"; },
         "The address numbers must be within the range 0 to 65534.", {}},
        {"passthrough 5:0", [](auto& p) { p.Protocol = cpTarselPPassthrough; p.Address = "5:0"; },
         "The second address number must be greater than zero.", {}},
        {"passthrough 05:010", [](auto& p) { p.Protocol = cpTarselPPassthrough; p.Address = "05:010"; }, {}, "5:10"},
        {"phone 1", [](auto& p) { p.LinkType = ltTapiModem; p.PhoneNumber = "1"; }, "The phone number (\"1\") is not valid.", {}},
        {"phone 41", [](auto& p) { p.LinkType = ltModemPool; p.PhoneNumber = QString(41, '9'); },
         "The phone number (\"" + QString(41, '9') + "\") is not valid.", {}},
        {"callback serial", [](auto& p) { p.LinkType = ltTapiModem; p.PhoneNumber = "12"; p.PollByCallback = true; },
         "A CPU serial number must be specified if poll by callback is enabled", {}},
        {"ethernet host", [](auto& p) { p.LinkType = ltEthernet; p.IpHost = "   "; }, "The Server IP Address must be specified.", {}},
        {"ethernet port", [](auto& p) { p.LinkType = ltEthernet; p.IpPort.clear(); }, "The Server port must be specified.", {}},
    };
    const TCommsSettings base(TMonitorType::Fyrna, 1);
    for (const Row& row : rows) {
        // A fresh copy for each row, so the edits of one case do not reach the next.
        TCommsSettingsProperties props = base.GetProperties();
        row.Edit(props);
        QString error;
        // Validation works on props in place: besides giving its verdict it rewrites the address
        // in its normal form.
        const bool ok = TCommsSettings::ValidateProperties(props, &error);
        EXPECT_EQ(ok, row.Error.isEmpty()) << row.Name;
        if (ok)
            EXPECT_EQ(props.Address, row.Address) << row.Name;
        else
            EXPECT_TRUE(error.startsWith(row.Error)) << row.Name << ": " << error.toStdString();
    }
}

TEST_F(CommsSettingsTest, PortKeys)
{
    // A limit of 0 turns the shared lines off, so an Ethernet key shows its host and port as text.
    WriteConfig("[Comms]\nTCP Simultaneous Connection Limit=0\n");
    TCommsSettings s(TMonitorType::Fyrna, 1);
    s.Port = QStringLiteral("ttyUSB0");
    EXPECT_EQ(s.GetPortKey(), "ttyUSB0");
    s.LinkType = ltTapiModem;
    s.ModemName = QStringLiteral("modem A");
    EXPECT_EQ(s.GetPortKey(), "modem A");
    s.LinkType = ltModemPool;
    // The pool has one key for its users: the modem name set above plays no part in it.
    EXPECT_EQ(s.GetPortKey(), "//ltModemPool");
    s.LinkType = ltEthernet;
    s.IpHost = QStringLiteral("rps1");
    s.IpPort = QStringLiteral("4001");
    EXPECT_EQ(s.GetPortKey(), "//ltEthernet/rps1:4001");
    s.Protocol = cpSNMP;
    s.Address = QStringLiteral("10.0.0.5");
    // With SNMP the device address identifies the line, and the host and port set above drop out
    // of the key.
    EXPECT_EQ(s.GetPortKey(), "//ltEthernet/10.0.0.5");
}

TEST_F(CommsSettingsTest, MultiplexedProxyGivesEachSettingsItsOwnKey)
{
    WriteConfig("[Comms]\nIP Proxy Multiplex=1\nTCP Simultaneous Connection Limit=0\n");
    TCommsSettings a(TMonitorType::Fyrna, 1);
    TCommsSettings b(TMonitorType::Fyrna, 2);
    for (TCommsSettings* s : {&a, &b}) {
        s->LinkType = ltEthernet;
        // Both settings get the same host and default port, so whatever tells their keys apart
        // must come from the settings themselves.
        s->IpHost = QStringLiteral("rps PROXY");
    }
    EXPECT_TRUE(a.GetPortKey().startsWith("//ltEthernet/rps PROXY:14000"));
    EXPECT_NE(a.GetPortKey(), b.GetPortKey());
    // Without the PROXY option multiplexing does not apply, and the key is the plain host and port
    // again.
    a.IpHost = QStringLiteral("rps");
    EXPECT_EQ(a.GetPortKey(), "//ltEthernet/rps:14000");
}

TEST_F(CommsSettingsTest, ConnectionLimitSharesLinesByClass)
{
    WriteConfig("[Comms]\nTCP Simultaneous Connection Limit=30\n");
    TCommsSettings s(TMonitorType::Fyrna, 1);
    s.LinkType = ltEthernet;
    QStringList keys;
    for (int i = 0; i < 31; ++i) {
        s.IpHost = QStringLiteral("host%1").arg(i);
        keys.append(s.GetPortKey());
    }
    EXPECT_EQ(keys.first(), "//ltEthernet/TCPConnLimit:0");
    EXPECT_EQ(keys.at(29), "//ltEthernet/TCPConnLimit:29");
    EXPECT_EQ(keys.at(30), keys.first());
    s.IpHost = QStringLiteral("host3");
    EXPECT_EQ(s.GetPortKey(), keys.at(3));
}

// The key is kept between requests: a change of any part it is made of (the fields, set
// directly, the configured limit, the numbering of host:port texts) makes it again.
TEST_F(CommsSettingsTest, AKeptPortKeyFollowsEveryPartItIsMadeOf)
{
    // Writing the file is not enough: the configuration already loaded must be dropped for the new
    // limit to count.
    const auto limit = [this](int n) {
        WriteConfig("[Comms]\nTCP Simultaneous Connection Limit=" + QByteArray::number(n) + "\n");
        ResetAppConfig();
    };
    limit(30);
    TCommsSettings s(TMonitorType::Fyrna, 1);
    TCommsSettings other(TMonitorType::Fyrna, 2);
    other.LinkType = ltEthernet;
    other.IpHost = QStringLiteral("c");
    struct Step {
        std::function<void()> Change;
        const char* Key;
    };
    const Step steps[] = {
        {[&] { s.LinkType = ltEthernet; s.IpHost = QStringLiteral("a"); s.IpPort = QStringLiteral("1"); },
         "//ltEthernet/TCPConnLimit:0"},
        {[&] { s.IpPort = QStringLiteral("2"); }, "//ltEthernet/TCPConnLimit:1"},
        {[&] { s.IpHost = QStringLiteral("b"); }, "//ltEthernet/TCPConnLimit:2"},
        {[&] { s.IpHost = QStringLiteral("a"); s.IpPort = QStringLiteral("1"); }, "//ltEthernet/TCPConnLimit:0"},
        {[&] { s.Protocol = cpSNMP; s.Address = QStringLiteral("10.0.0.9"); }, "//ltEthernet/10.0.0.9"},
        {[&] { s.Address = QStringLiteral("10.0.0.10"); }, "//ltEthernet/10.0.0.10"},
        {[&] { s.Protocol = cpTarselP; }, "//ltEthernet/TCPConnLimit:0"},
        {[&] { s.LinkType = ltDirect; s.Port = QStringLiteral("ttyS2"); }, "ttyS2"},
        {[&] { s.LinkType = ltEthernet; }, "//ltEthernet/TCPConnLimit:0"},
        // Numbered anew: another line's text comes first now.
        {[&] { ResetConnectionLimitHosts(); other.GetPortKey(); }, "//ltEthernet/TCPConnLimit:1"},
        {[&] { limit(1); }, "//ltEthernet/TCPConnLimit:0"},
        {[&] { limit(0); }, "//ltEthernet/a:1"},
        {[&] { s.IpHost = QStringLiteral("d"); }, "//ltEthernet/d:1"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].Change();
        EXPECT_EQ(s.GetPortKey(), steps[i].Key) << "step " << i;
        // The second request comes without a change in between, so it covers the answer from the
        // kept key.
        EXPECT_EQ(s.GetPortKey(), steps[i].Key) << "step " << i << ", asked again";
    }
}

TEST_F(CommsSettingsTest, ProxyOptionsInTheHostText)
{
    // With this default a host uses the proxy unless its text says NOPROXY. The host is left empty
    // on purpose: localhost then takes its place.
    WriteConfig("[Comms]\nIP Proxy Default=1\nIP Proxy Host=\nIP Proxy Port=15000\n");
    TCommsSettings s(TMonitorType::Fyrna, 1);
    // The option is part of the host text and has to be cut off before the host is used. It is
    // written in small letters here and in capitals elsewhere, and both forms must work.
    s.IpHost = QStringLiteral("rps.example proxy=10.0.0.9:15001");
    EXPECT_EQ(s.GetIpHost(), "rps.example");
    EXPECT_TRUE(s.UsesProxy());
    EXPECT_EQ(s.GetProxyHost(), "10.0.0.9");
    EXPECT_EQ(s.GetProxyPort(), "15001");
    s.IpHost = QStringLiteral("rps.example NOPROXY");
    EXPECT_FALSE(s.UsesProxy());
    s.IpHost = QStringLiteral("rps.example");
    EXPECT_TRUE(s.UsesProxy());
    EXPECT_EQ(s.GetProxyHost(), "localhost");
    EXPECT_EQ(s.GetProxyPort(), "15000");
    const TConnectionSettings c = s.GetConnectionSettings();
    EXPECT_EQ(c.IpHost, "rps.example");
    EXPECT_TRUE(c.UsesProxy);
    // The connection settings carry the proxy port as a number, while GetProxyPort gives it as
    // text.
    EXPECT_EQ(c.ProxyPort, 15000);
}

TEST_F(CommsSettingsTest, ProxyOnlyWhenAskedWithoutTheDefault)
{
    // The configuration is the empty one from SetUp, so the proxy is off unless the host text asks
    // for it. An option without a port, such as PROXY=gate, gets port 15000.
    TCommsSettings s(TMonitorType::Fyrna, 1);
    s.IpHost = QStringLiteral("rps");
    EXPECT_FALSE(s.UsesProxy());
    s.IpHost = QStringLiteral("rps PROXY=gate");
    EXPECT_TRUE(s.UsesProxy());
    EXPECT_EQ(s.GetProxyHost(), "gate");
    EXPECT_EQ(s.GetProxyPort(), "15000");
}

// Two RPSs share a TCP connection when these agree: they must be the connection settings' own.
TEST_F(CommsSettingsTest, TheTcpLineIsTheOneTheConnectionSettingsOpen)
{
    WriteConfig("[Comms]\nIP Proxy Default=1\n");
    const struct {
        const char* Host;
        const char* Port;
        bool Telnet;
    } cases[] = {
        {"10.0.0.1", "4001", false},
        {"rps.example proxy=10.0.0.9:15001", "4002", true},
        {"rps.example NOPROXY", "", false},
        {" leading", "23", true},
    };
    for (const auto& c : cases) {
        TCommsSettings s(TMonitorType::Fyrna, 1);
        s.LinkType = ltEthernet;
        s.IpHost = QString::fromLatin1(c.Host);
        s.IpPort = QString::fromLatin1(c.Port);
        s.Telnet = c.Telnet;
        const TConnectionSettings opened = s.GetConnectionSettings();
        // The expected line is built from the opened connection settings and not from fixed texts.
        // Both ways of reading the host text therefore have to agree, also for an empty port and a
        // leading blank.
        EXPECT_EQ(s.GetTcpLine(), (TTcpLine{opened.IpHost, opened.IpPort, opened.TelnetProcessing})) << c.Host;
    }
}

TEST_F(CommsSettingsTest, Descriptions)
{
    TCommsSettings s(TMonitorType::Fyrna, 1);
    s.Address = QStringLiteral("12");
    // The description is written into the caller's text. For a direct link it replaces what was
    // there; for the modem pool further down the text must be left as it was.
    QString text = QStringLiteral("before");
    s.GetAddressDescription(text);
    EXPECT_EQ(text, "12");
    EXPECT_EQ(s.GetLinkDescription(), "COM1");
    s.LinkType = ltEthernet;
    s.GetAddressDescription(text);
    // The Ethernet form is host, port and then the device address in brackets, here 12.
    EXPECT_EQ(text, "localhost:14000(12)");
    EXPECT_EQ(s.GetLinkDescription(), "Ethernet");
    s.LinkType = ltModemPool;
    text = QStringLiteral("unchanged");
    s.GetAddressDescription(text);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(s.GetLinkDescription(), "Modem Pool");
}

TEST_F(CommsSettingsTest, ScriptIsSharedAndOutlivesItsReplacement)
{
    TCommsSettings s(TMonitorType::Fyrna, 1);
    s.ModemScript = std::make_shared<TModemScript>();
    TCommsSettingsProperties props = s.GetProperties();
    // Properties hand on the same script object, not a copy of it.
    EXPECT_EQ(props.ModemScript, s.ModemScript);

    // A modem that runs the script keeps it while the user replaces it.
    const TConnectionSettings running = s.GetConnectionSettings();
    // A weak pointer does not keep the script alive. Once SetProperties has replaced it in the
    // settings, and props holds the new one, the connection settings are what still owns it, so a
    // pointer that has not expired proves their share.
    const std::weak_ptr<TModemScript> old = s.ModemScript;
    props.ModemScript = std::make_shared<TModemScript>();
    s.SetProperties(props);
    EXPECT_EQ(s.ModemScript, props.ModemScript);
    EXPECT_FALSE(old.expired());
    EXPECT_EQ(running.Script.get(), old.lock().get());
}

}  // namespace
}  // namespace ovd
