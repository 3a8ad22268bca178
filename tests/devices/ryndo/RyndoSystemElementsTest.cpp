// The identity elements of the Gelvo, Hesta, Kemba and Jarol families: which objects they bind and
// poll, the power-on time, and the Gelvo's rewrite of an empty or duplicate product serial number.

#include "RyndoWorld.h"

#include "devices/framework/PollingManager.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibObject.h"
#include "polling/OvdCommands.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// The helpers turn a bound object into one string of its component name and its poll list, so a
// single comparison checks both the item an element chose and how it is polled.
class RyndoSystemElements : public RyndoUnitTest {
protected:
    static QString NameOf(const TMibObject* obj) { return obj ? obj->GetSpec()->ComponentName : QStringLiteral("none"); }
    // The poll list that holds the object: "C2", "R1", "R2", or "-" for none.
    static QString ListOf(TRps& rps, const TMibObject* obj) { return PollListName(rps, obj); }
    // An object that is bound but not polled gives "rac-Login -", while a null one gives "none -".
    // Both helpers accept null, so an item the model leaves unbound is compared like the rest.
    static QString Where(TRps& rps, const TMibObject* obj) { return NameOf(obj) + QLatin1Char(' ') + ListOf(rps, obj); }
    void SetSerialFix(int setting)
    {
        ResetAppConfig();
        WriteConfig("[Polling]\nDuplicate Serial Number Fix=" + QByteArray::number(setting) + "\n");
    }
};

TEST_F(RyndoSystemElements, TheGelvoSystemBindsItsObjectsByVersionAndVariant)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    TGelvoSystem& s = *gelvo.System;
    EXPECT_EQ(Where(gelvo, s.ProductSerialNumber), "cid-Product-Serial-Number C2");
    EXPECT_EQ(Where(gelvo, s.SiteName), "cid-System-Site-Name C2");
    EXPECT_EQ(Where(gelvo, s.ConfigurationName), "ci-Configuration-Name C2");
    EXPECT_EQ(Where(gelvo, s.RunUpDate), "csys-Run-Up-Date C2");
    EXPECT_EQ(Where(gelvo, s.SecondsOn), "rsv-Seconds-On R1");
    EXPECT_EQ(Where(gelvo, s.SerialAccessLevel), "rac-Serial-Access-Level R2");
    EXPECT_EQ(Where(gelvo, s.Login), "rac-Login -");
    EXPECT_EQ(Where(gelvo, s.AuxTemperature), "none -");

    for (TMonitorType variant : {Dumar, Eskel_00c}) {
        auto& rps = Bound<TGelvo>(variant, variant == Dumar ? 20 : 44);
        EXPECT_EQ(Where(rps, rps.System->AuxTemperature), "rana-Auxiliary-Temperature R1");
    }

    // Below version 15 (reached only by loading a later file) there is no log-in.
    auto& old = NewAs<TGelvo>(Gelvo);
    // The version 15 interface is put under an identity of version 14, and both are set before
    // Reinitialise binds the elements, so the version in the identity is what differs from an
    // ordinary binding.
    old.MibSpec = &GetMibSpecCatalogue().LoadInterface(Gelvo, 15, false);
    old.Identity->Version = 14;
    old.Reinitialise();
    EXPECT_EQ(old.System->Login, nullptr);
    // The access level shows that the elements did bind, so the null log-in is not the result of
    // an interface that never loaded.
    EXPECT_NE(old.System->SerialAccessLevel, nullptr);
}

TEST_F(RyndoSystemElements, TheHestaKembaAndJarolSystemsBindTheirModelsItems)
{
    auto& hesta = Bound<THesta>(Hesta, 21);
    auto& severe = Bound<THesta>(Eskel, 137);
    auto& kemba = Bound<TKemba>(Kemba, 36);
    auto& jarol = Bound<TJarol>(Jarol, 14);
    struct Row {
        TRps& rps;
        const TRyndoSystem& system;
        QStringList expected;
    };
    // The strings stand in the order the loop reads the members: serial number, software version,
    // run-up date, auxiliary temperature, access level, log-in, seconds on. A new entry needs its
    // place in both.
    const Row rows[] = {
        {hesta, *hesta.System,
         {"cIdentityReadWrite-Serial-No C2", "rIdentityReadOnly-SW-Version C2", "cIdentityReadWrite-Run-Up-Date C2",
          "rDynamics-Auxiliary-Temperature R2", "r-Remote-Access-Level -", "r-Remote-Access-Login -", "none -"}},
        {severe, *severe.System,
         {"cIdentityReadWrite-Serial-Number C2", "rIdentityReadOnly-Software-Version C2",
          "cIdentityReadWrite-Run-Up-Date C2", "rDynamics-Auxiliary-Temperature R2", "r-Remote-Access-Level -",
          "r-Remote-Access-Login -", "none -"}},
        {kemba, *kemba.System,
         {"rIdentityReadOnly-Serial-Number C2", "rIdentityReadOnly-Software-Version C2",
          "rIdentityReadOnly-Run-Up-Date C2", "none -", "r-Remote-Access-Level -", "r-Remote-Access-Login -",
          "none -"}},
        {jarol, *jarol.System,
         {"r-Serial-Number C2", "r-Software-Version C2", "r-Run-Up-Date C2", "rSystemAnalogs-Auxiliary-Temperature R2",
          "r-Serial-Access-Level R2", "r-Login -", "r-Seconds-On R1"}},
    };
    for (const Row& row : rows) {
        const TRyndoSystem& s = row.system;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((QStringList{Where(row.rps, s.SerialNumber), Where(row.rps, s.SoftwareVersion),
                               Where(row.rps, s.RunUpDate), Where(row.rps, s.AuxTemperature),
                               Where(row.rps, s.AccessLevel), Where(row.rps, s.LoginObject),
                               Where(row.rps, s.SecondsOn)}),
                  row.expected)
            << MonitorTypeName(row.rps.Identity->MonitorType).toStdString();
        EXPECT_EQ(Where(row.rps, s.Contact), "c-Contact C2");
    }
    EXPECT_EQ(Where(jarol, jarol.System->SystemType), "cSystemId-System-Type C2");
    EXPECT_EQ(Where(kemba, kemba.System->ConfigurationName), "cConfig2-Configuration-Name C2");
}

TEST_F(RyndoSystemElements, ThePowerOnTimeIsTheReadTimeLessTheUnsignedSecondsOnAndHoldsBetweenReads)
{
    auto& jarol = Bound<TJarol>(Jarol, 7);
    auto& gelvo = Bound<TGelvo>(Gelvo, 29);
    // Times are in days, as the division by 86400 below shows. Both clocks capture this variable
    // by reference, so assigning to it moves them together.
    TDateTime now = 46000.5;
    jarol.System->Now = [&now] { return now; };
    gelvo.System->Now = [&now] { return now; };
    struct Read {
        TMiniRps& rps;
        TMibObject& secondsOn;
        const TDateTime& powerOn;
    };
    const Read reads[] = {{jarol, *jarol.System->SecondsOn, jarol.System->PowerOnTime},
                          {gelvo, *gelvo.System->SecondsOn, gelvo.System->RunUpTime}};
    for (const Read& r : reads) {
        now = 46000.5;
        // 129600 seconds are 1.5 days, so a read at 46000.5 puts the power-on at 45999.
        r.secondsOn.SetIntegerValue(129600);
        // The first read is announced as Available and later ones as Changed; the time must be
        // worked out on both.
        r.rps.RealTime2Available();
        EXPECT_DOUBLE_EQ(r.powerOn, 46000.5 - 1.5);
        // Between reads the time stays as it was, whatever the clock and the count do.
        now = 46002;
        r.secondsOn.SetIntegerValue(43200);
        EXPECT_DOUBLE_EQ(r.powerOn, 46000.5 - 1.5);
        // The new count of 43200 seconds is half a day, so only now does the time move, to
        // 46001.5.
        r.rps.RealTime2Changed();
        EXPECT_DOUBLE_EQ(r.powerOn, 46002 - 0.5);
        // A count past 2^31 seconds is a long time on, not a negative one.
        r.secondsOn.SetIntegerValue(-1);
        r.rps.RealTime2Changed();
        // Set as -1, the count reads as 4294967295 unsigned seconds, about 49710 days. Taken as
        // signed, it would put the power-on one second after the clock.
        EXPECT_DOUBLE_EQ(r.powerOn, 46002 - 4294967295.0 / 86400);
    }
}

TEST_F(RyndoSystemElements, TheSerialNumberFixRewritesTheProductSerialNumberAsConfigured)
{
    struct Case {
        int setting;
        const char* product;
        // "" for no write; "random" for a random number.
        const char* written;
    };
    // Setting 10 copies the serial number into an empty product number, 20 fills an empty one with
    // a random number and 30 replaces even a filled one. 15 lies between two acting settings and
    // writes nothing, so settings are not treated as ranges.
    const Case cases[] = {
        {0, "", ""},           {1, "", ""},          {10, "", "GV-0042"}, {10, "PS-9", ""},
        {20, "", "random"},    {20, "PS-9", ""},     {30, "", "random"},  {30, "PS-9", "random"},
        {15, "", ""},
    };
    for (const Case& c : cases) {
        SetSerialFix(c.setting);
        Commands.clear();
        auto& gelvo = Bound<TGelvo>(Gelvo, 20);
        gelvo.System->SerialNumber->SetStringValue(QStringLiteral("GV-0042"));
        gelvo.System->ProductSerialNumber->SetStringValue(QString::fromLatin1(c.product));
        // Both numbers must be set first, since this announcement of the configuration group is
        // what makes the element decide on a rewrite.
        gelvo.Config2Available();
        const std::string label = std::to_string(c.setting) + " " + c.product;
        if (QLatin1String(c.written).isEmpty()) {
            EXPECT_TRUE(Commands.empty()) << label;
            continue;
        }
        ASSERT_EQ(Commands.size(), 1u) << label;
        auto* command = dynamic_cast<TCSetConfigMibObject*>(Commands.front().get());
        ASSERT_NE(command, nullptr) << label;
        EXPECT_EQ(command->SessionKind, skAnySession);
        EXPECT_EQ(command->LiveObject, gelvo.System->ProductSerialNumber);
        const QString value = command->NewValueObject->GetStringValue();
        if (QLatin1String(c.written) == QLatin1String("random")) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // A random value can only be checked for form and range. For setting 30 this also
            // proves the old number went, since PS-9 does not parse as an integer.
            EXPECT_TRUE(ok && n >= 0 && n < 0x7FFFFFFF) << label << " " << value.toStdString();
        } else {
            EXPECT_EQ(value, QLatin1String(c.written)) << label;
        }
        // Done, the pages hear of the new value.
        TRecordingObserver observer;
        // The observer joins only after the write was queued, so it records what completion alone
        // sends, and it must leave before the local object goes out of scope.
        gelvo.AddObserver(&observer);
        command->CommandComplete();
        gelvo.RemoveObserver(&observer);
        EXPECT_EQ(observer.Messages, std::vector<unsigned>{WM_RPS_CHANGED}) << label;
    }
}

}  // namespace
}  // namespace ovd::test
