// The Gelvo, Hesta, Kemba and Jarol devices in the RPS list file: their fields after the base
// fields in every list version they read, the obsolete rack-layout section of older files, and a
// list of every model saved and read back after the program's own start-up registration.

#include "RyndoWorld.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/mini/MiniChannelCollection.h"
#include "devices/ryndo/common/RyndoRackLayout.h"
#include "devices/ryndo/gelvo/DumarRps.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoRectifiers.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"

#include <gtest/gtest.h>
#include <typeinfo>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Follows every entry, so that a reader that takes too much or too little is caught.
constexpr int kSentinel = 4242;

// Fixture that composes device entries by hand, field by field, and reads them back through
// TRps::CreateFromStream. Entry and Read work as a pair: the one puts the sentinel behind the last
// field, the other expects it as the very next integer.
class RyndoStream : public RyndoUnitTest {
protected:
    // A device entry: the base fields of a new device of the model (the same from list version 27
    // on), then the model's fields as tail writes them, then the sentinel.
    static QByteArray Entry(TMonitorType model, const std::function<void(TWriter&)>& tail)
    {
        std::unique_ptr<TRps> base = TRps::CreateNew(300, CreateRpsIdentity(model));
        QByteArray bytes;
        {
            TWriter writer(bytes);
            // The qualified call bypasses the virtual override, so only the base fields are
            // written and tail alone decides which model fields follow.
            base->TRps::WriteToStream(writer);
            tail(writer);
            writer.WriteInteger(kSentinel);
        }
        return bytes;
    }
    // The device read from the entry as the list reads it in that file version.
    template <class T>
    static std::unique_ptr<T> Read(const QByteArray& entry, int listVersion)
    {
        TReader reader(entry);
        // The entry opens with an identifier, which has to be taken off before CreateFromStream
        // reads the rest.
        reader.ReadIdent();
        std::unique_ptr<TRps> rps = TRps::CreateFromStream(reader, listVersion);
        EXPECT_EQ(reader.ReadInteger(), kSentinel) << "list version " << listVersion;
        // The cast to a reference throws std::bad_cast when the stream produced another class, so
        // a wrong model fails here instead of giving a null pointer.
        return std::unique_ptr<T>(&dynamic_cast<T&>(*rps.release()));
    }
    // The old section is an identifier, five integers and a boolean. The Hesta and Kemba entries
    // of these tests carry it under the same Gelvo identifier.
    static void OldLayout(TWriter& w)
    {
        w.WriteIdent(QStringLiteral("TGelvoRackLayout"));
        for (int value : {1, 2, 3, 10, 11})
            w.WriteInteger(value);
        w.WriteBoolean(true);
    }
    // The number of flags depends on the log: one for the event logs and the Gelvo and Jarol data
    // logs, two for the Hesta and Kemba data logs.
    static void Log(TWriter& w, const char* ident, std::initializer_list<bool> flags)
    {
        w.WriteIdent(QString::fromLatin1(ident));
        for (bool flag : flags)
            w.WriteBoolean(flag);
    }
    // The log's stored switches, "local upload" as 0 or 1 each.
    static QString Flags(const TRyndoLogElement& log)
    {
        return QStringLiteral("%1%2").arg(int(log.FLocalLogging)).arg(int(log.FUploadEnabled));
    }
    // The device's own fields as it writes them.
    static QByteArray Written(const TRps& rps)
    {
        QByteArray bytes;
        TWriter writer(bytes);
        // Unlike in Entry this call is virtual, so the model's own fields follow the base fields.
        rps.WriteToStream(writer);
        return bytes;
    }
};

// The fields came and went with the list version: the password is read from 28 on, the logs from
// 29 on, and the layout is last present in 31.
TEST_F(RyndoStream, AGelvoReadsTheLayoutPasswordAndLogsOfItsListVersion)
{
    struct Case {
        int listVersion;
        bool layout;
        bool password;
        bool logs;
    };
    // The versions lie on both sides of each change, 27 to 29 for the added fields and 31 to 32
    // for the dropped layout.
    const Case cases[] = {
        {27, true, false, false}, {28, true, true, false}, {29, true, true, true},
        {31, true, true, true},   {32, false, true, true},
    };
    for (const Case& c : cases) {
        const QByteArray entry = Entry(Dumar, [&](TWriter& w) {
            if (c.layout)
                OldLayout(w);
            if (c.password)
                w.WriteString(QStringLiteral("Moss"));
            if (c.logs) {
                // Each log stores a single switch, but not the same one: the event log's flag is
                // the upload, giving "01", the data log's is local logging, giving "10".
                Log(w, "GelvoEventlog", {true});
                Log(w, "TGelvoDatalog", {true});
            }
        });
        const std::unique_ptr<TDumar> dumar = Read<TDumar>(entry, c.listVersion);
        EXPECT_EQ(dumar->Password, c.password ? QStringLiteral("Moss") : QString()) << c.listVersion;
        EXPECT_EQ(Flags(*dumar->Eventlog), c.logs ? "01" : "00") << c.listVersion;
        EXPECT_EQ(Flags(*dumar->Datalog), c.logs ? "10" : "00") << c.listVersion;
        // Logs the reader made stand before the pending-change element, fresh ones after the rectifiers
        // and the channel collection.
        const int eventlogAt = static_cast<int>(dumar->Elements.indexOf(dumar->Eventlog));
        // Fresh logs come two places after the rectifiers, because the channel collection takes
        // the place between.
        EXPECT_EQ(eventlogAt, c.logs ? 0 : static_cast<int>(dumar->Elements.indexOf(dumar->Rectifiers)) + 2);
        EXPECT_EQ(dumar->Elements.indexOf(dumar->Channels), dumar->Elements.indexOf(dumar->Rectifiers) + 1);
        EXPECT_EQ(dumar->Elements.indexOf(dumar->Datalog), eventlogAt + 1);
    }
}

// At version 29 the Hesta and Kemba entries stop after the layout while the Eskel entry goes on,
// so the list version alone does not tell whether a password and logs follow.
TEST_F(RyndoStream, AHestaOrKembaOfAnOlderListMayEndAfterItsLayout)
{
    struct Case {
        TMonitorType model;
        int listVersion;
        bool layout;
        bool rest;
    };
    const Case cases[] = {
        {Hesta, 29, true, false}, {Kemba, 29, true, false}, {Eskel, 29, true, true},
        {Kemba, 31, true, true},  {Hesta, 32, false, true},
    };
    for (const Case& c : cases) {
        const std::string label = MonitorTypeName(c.model).toStdString() + " " + std::to_string(c.listVersion);
        const QByteArray entry = Entry(c.model, [&](TWriter& w) {
            if (c.layout)
                OldLayout(w);
            // The sentinel then stands directly behind the layout, so a reader that goes on to
            // take a password would consume it and be caught.
            if (!c.rest)
                return;
            w.WriteString(QStringLiteral("Reed"));
            Log(w, c.model == Kemba ? "TKembaDatalog" : "THestaDatalog", {true, false});
            Log(w, c.model == Kemba ? "TKembaEventlog" : "THestaEventlog", {true});
        });
        QString password;
        QString datalog;
        QString eventlog;
        if (c.model == Kemba) {
            const std::unique_ptr<TKemba> kemba = Read<TKemba>(entry, c.listVersion);
            // The device lives only inside this block, so its values are copied into the outer
            // strings for the shared checks.
            std::tie(password, datalog, eventlog) = std::tuple{kemba->Password, Flags(*kemba->Datalog), Flags(*kemba->Eventlog)};
        } else {
            // This serves the Eskel too, whose object also passes the cast to THesta.
            const std::unique_ptr<THesta> hesta = Read<THesta>(entry, c.listVersion);
            std::tie(password, datalog, eventlog) = std::tuple{hesta->Password, Flags(*hesta->Datalog), Flags(*hesta->Eventlog)};
        }
        EXPECT_EQ(password, c.rest ? QStringLiteral("Reed") : QString()) << label;
        EXPECT_EQ(datalog, c.rest ? "10" : "00") << label;
        EXPECT_EQ(eventlog, c.rest ? "01" : "00") << label;
    }
}

// The Jarol entry never has the layout section and has its password and logs even at 27, where the
// Gelvo family has neither.
TEST_F(RyndoStream, AJarolReadsItsPasswordAndLogsInEveryListVersion)
{
    for (int listVersion : {27, 32}) {
        const QByteArray entry = Entry(Jarol, [](TWriter& w) {
            w.WriteString(QStringLiteral("Sedge"));
            Log(w, "JarolEventlog", {true});
            Log(w, "TJarolDatalog", {true});
        });
        const std::unique_ptr<TJarol> jarol = Read<TJarol>(entry, listVersion);
        EXPECT_EQ(jarol->Password, QStringLiteral("Sedge"));
        EXPECT_EQ(Flags(*jarol->Eventlog), "01");
        EXPECT_EQ(Flags(*jarol->Datalog), "10");
    }
}

// The bytes start behind the section's identifier. At 31 the five integers and the boolean are
// consumed and the sentinel is next; at 32 nothing may be taken, so the first integer, 7, is still
// there.
TEST_F(RyndoStream, TheObsoleteLayoutIsSkippedOnlyBeforeVersion32)
{
    QByteArray bytes;
    {
        TWriter w(bytes);
        for (int value : {7, 2, 9, 100, 200})
            w.WriteInteger(value);
        w.WriteBoolean(true);
        w.WriteInteger(kSentinel);
    }
    auto& gelvo = NewAs<TGelvo>(Gelvo);
    {
        TReader reader(bytes);
        TGelvoRackLayout(gelvo).SkipObsoleteLayout(reader, 31);
        EXPECT_EQ(reader.ReadInteger(), kSentinel);
    }
    TReader reader(bytes);
    TKembaRackLayout(gelvo).SkipObsoleteLayout(reader, 32);
    EXPECT_EQ(reader.ReadInteger(), 7);
}

// Checks the order of the log identifiers in the raw bytes, then reads the entry and writes it
// again. Comparing bytes rather than members covers the base fields as well.
TEST_F(RyndoStream, EveryModelWritesItsLogsInItsOwnOrderAndReadsBackTheSame)
{
    struct Case {
        TMonitorType model;
        // The identifiers as they follow each other in the entry.
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {Gelvo, "GelvoEventlog", "TGelvoDatalog"}, {Dumar, "GelvoEventlog", "TGelvoDatalog"},
        {Eskel_00c, "GelvoEventlog", "TGelvoDatalog"}, {Hesta, "THestaDatalog", "THestaEventlog"},
        {Eskel, "THestaDatalog", "THestaEventlog"}, {Kemba, "TKembaDatalog", "TKembaEventlog"},
        {Jarol, "JarolEventlog", "TJarolDatalog"},
    };
    for (const Case& c : cases) {
        const std::string label = MonitorTypeName(c.model).toStdString();
        auto& rps = dynamic_cast<TRyndoPontal&>(New(c.model));
        rps.Password = QStringLiteral("Rush 3");
        for (TRpsElement* element : rps.Elements) {
            if (auto* log = dynamic_cast<TRyndoLogElement*>(element)) {
                // A log without stored flags has both switches off, so turning them on shows that
                // they survive the round trip.
                log->FUploadEnabled = true;
                log->FLocalLogging = true;
            }
        }
        const QByteArray written = Written(rps);
        const qsizetype first = written.indexOf(c.first);
        const qsizetype second = written.indexOf(c.second);
        // indexOf gives -1 for a missing identifier, so this also fails when either log was not
        // written at all.
        EXPECT_TRUE(first > 0 && second > first) << label;

        TReader reader(written);
        reader.ReadIdent();
        const std::unique_ptr<TRps> read = TRps::CreateFromStream(reader, TRpsList::kFileVersion);
        // typeid compares the exact dynamic class; a cast would accept an Eskel where a Hesta was
        // expected.
        EXPECT_EQ(typeid(*read), typeid(rps)) << label;
        EXPECT_EQ(Written(*read), written) << label;
    }
}

TEST_F(RyndoStream, AListOfEveryModelReadsBackAfterTheProgramsStartUpRegistration)
{
    // Earlier registrations are wiped first, so the list can be read back only through what
    // RegisterRyndoModels sets up.
    ResetRpsClasses();
    RegisterRyndoModels();
    for (TMonitorType model : RyndoMonitorTypes()) {
        auto& rps = dynamic_cast<TRyndoPontal&>(New(model));
        // Name, password and serial number differ from model to model, so entries that changed
        // places would show up in the byte comparison.
        rps.Name = MonitorTypeName(model) + QStringLiteral(" at the weir");
        rps.Password = QStringLiteral("pw-") + MonitorTypeName(model);
        rps.SetExpectedSerialNumber(MonitorTypeEnumName(model).toUpper() + QStringLiteral("-7"));
    }
    // The snapshots hold bytes, not devices, so they remain usable after the list has been reset.
    QList<QByteArray> before;
    for (int i = 0; i < GetRpsList().GetCount(); ++i)
        before << Written(*GetRpsList().GetRps(i));
    ASSERT_TRUE(GetRpsList().SaveToFile());

    // The list is emptied before loading, so the count and the devices checked below come from the
    // file alone.
    ResetRpsList();
    GetRpsList().LoadFromFile();
    ASSERT_TRUE(GetRpsList().LoadWasClean());
    ASSERT_EQ(GetRpsList().GetCount(), static_cast<int>(RyndoMonitorTypes().size()));
    // The classes stand in the order of RyndoMonitorTypes, which is also the order in the list. A
    // new model needs its class at the matching place, since the loop below indexes this array by
    // list position.
    const std::type_info* classes[] = {&typeid(TGelvo), &typeid(TDumar), &typeid(TEskel_00c), &typeid(THesta),
                                       &typeid(TEskel), &typeid(TKemba), &typeid(TJarol)};
    for (int i = 0; i < GetRpsList().GetCount(); ++i) {
        TRps& read = *GetRpsList().GetRps(i);
        EXPECT_EQ(typeid(read), *classes[i]) << i;
        EXPECT_EQ(Written(read), before[i]) << i;
    }
}

}  // namespace
}  // namespace ovd::test
