/*
 * Checks how a MIB object turns typed text into a stored value and back into shown text, and which
 * error it raises when the text does not fit. Most tests build a TTestItem from a type, add
 * decimals, range, units or a display kind, take an object from it, set text and compare the shown
 * text or the stored number. Refused input is checked twice over: by the exact message, and by the
 * old value still being there. Tests that switch the temperature scale or the format settings
 * change state the conversions read outside the item, so that state has to be set before the text
 * is converted.
 */
#include "MibTestItems.h"
#include "FormatSettingsGuard.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/VexUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ovd {
namespace {

using test::Enumeration;
using test::Primitive;
using test::TTestItem;

// The message of what f raises, or "" when it raises nothing.
template <class E, class F>
QString MessageOf(F f)
{
    // Catches E and classes derived from it. An exception of another class leaves the function and
    // fails the test, so the caller checks the class along with the text.
    try {
        f();
    } catch (const E& e) {
        return e.Text();
    }
    // Reached when f returned normally. The callers expect a non-empty message, so input that was
    // wrongly accepted shows up as a mismatch.
    return QString();
}

TEST(MibObjectText, TextsRoundTripForEveryStorageType)
{
    // The type is a factory and not a value because the item takes over the unique_ptr it is
    // given. The decimals field has two special values: -1 leaves the item without decimals, and
    // -2 asks for the PIN display kind.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TMibType>()> type;
        int decimals;
        const char* typed;
        const char* shown;
    };
    // Shown text is rebuilt from the stored value and may differ from what was typed. With one
    // decimal, 53.46 is stored as the count 535 and comes back as 53.5. Object ids lose leading
    // zeros and plus signs, and their length is checked after that: the id that fills its item is
    // typed with 43 characters and kept as 33 + 7 = 40, exactly the item's size.
    const Case cases[] = {
        {"signed", [] { return Primitive(TSysType::stInteger, 2); }, -1, "-5", "-5"},
        {"unsigned", [] { return Primitive(TSysType::stInteger, 4, false); }, -1, "4294967295", "4294967295"},
        {"scaled", [] { return Primitive(TSysType::stInteger, 2); }, 1, "53.46", "53.5"},
        {"real", [] { return Primitive(TSysType::stReal, 4); }, -1, " 2.5 ", "2.5"},
        {"real with decimals", [] { return Primitive(TSysType::stReal, 4); }, 2, "1", "1.00"},
        {"real infinity", [] { return Primitive(TSysType::stReal, 4); }, -1, "inf", "INF"},
        {"text", [] { return Primitive(TSysType::stString, 8); }, -1, "Site 1", "Site 1"},
        {"boolean", [] { return Primitive(TSysType::stBoolean, 1); }, -1, "  TRUE ", "True"},
        {"boolean false", [] { return Primitive(TSysType::stBoolean, 1); }, -1, "false", "False"},
        {"binary", [] { return Primitive(TSysType::stBinary, 2); }, -1, "0aFF", "0AFF"},
        {"no data", [] { return Primitive(TSysType::stNoData, 0); }, -1, "", ""},
        {"enumeration by caption", [] { return Enumeration({{"float-charge", 1}, {"boost", 2}}); }, -1, "FLOAT CHARGE",
         "Float Charge"},
        {"enumeration by name", [] { return Enumeration({{"float-charge", 1}, {"boost", 2}}); }, -1, "Boost", "Boost"},
        {"ip address", [] { return Primitive(TSysType::stInteger, 4, false, QStringLiteral("IPAddress")); }, -1,
         "192.168.1.2", "192.168.1.2"},
        {"object id", [] { return Primitive(TSysType::stString, 40, true, QStringLiteral("MIB-Object-ID")); }, -1,
         "1.03.6", "1.3.6"},
        {"object id signed part", [] { return Primitive(TSysType::stString, 40, true, QStringLiteral("MIB-Object-ID")); },
         -1, "1.+3.6", "1.3.6"},
        {"object id filling its item", [] { return Primitive(TSysType::stString, 40, true, QStringLiteral("MIB-Object-ID")); },
         -1, "4294967295.4294967295.4294967295.0004294967", "4294967295.4294967295.4294967295.4294967"},
        {"pin", [] { return Primitive(TSysType::stString, 8); }, -2, "1234", "****"},
    };
    for (const Case& c : cases) {
        // A new item for each row, so that no decimals, display kind or value carry over from the
        // row before.
        TTestItem item(c.type(), QStringLiteral("c-Item"));
        if (c.decimals >= 0)
            item.WithDecimals(c.decimals);
        // The PIN row has an ordinary string type; it is the display kind on the item that masks
        // the text.
        if (c.decimals == -2)
            item.WithKind(TMibDisplayKind::dkPin);
        const auto object = item.Object();
        // Only a no-data object is set before anything is stored.
        EXPECT_EQ(object->GetValueAsString(), object->GetValueIsSet() ? QString() : QStringLiteral("?")) << c.what;
        // Nothing may be raised here. An exception would end the whole test and leave the
        // remaining rows unchecked.
        object->SetValueAsString(QString::fromLatin1(c.typed));
        EXPECT_EQ(object->GetValueAsString(), QString::fromLatin1(c.shown)) << c.what;
    }
}

TEST(MibObjectText, BadTextRaisesItsMessageAndKeepsTheValue)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TMibType>()> type;
        const char* typed;
        const char* message;
    };
    // A binary type with different lower and upper sizes, so that the message has to show both, as
    // in Binary[2..4]. Sizes count bytes and two hex digits make one byte: "0a" is one byte and
    // too short, while "0aF" leaves half a byte over.
    auto binary = [] {
        auto type = Primitive(TSysType::stBinary, 4);
        type->MinSize = 2;
        return type;
    };
    // Numeric rows sit just past a limit: 65536 for two unsigned bytes, -129 for one signed byte,
    // 4294967296 for an object id part. The minus sign on an unsigned item is refused as bad text
    // and not as a range error. The date row is well formed, day first, but names a day that
    // February does not have.
    const Case cases[] = {
        {"unsigned overflow", [] { return Primitive(TSysType::stInteger, 2, false); }, "65536",
         "The range for this type is 0 to 65535.\r\n65536 is not within this range."},
        {"signed byte", [] { return Primitive(TSysType::stInteger, 1); }, "-129",
         "The range for this type is -128 to 127.\r\n-129 is not within this range."},
        {"not a number", [] { return Primitive(TSysType::stInteger, 4); }, "12a", "12a is not a valid signed integer value."},
        {"negative unsigned", [] { return Primitive(TSysType::stInteger, 4, false); }, "-1",
         "-1 is not a valid unsigned integer value."},
        {"real", [] { return Primitive(TSysType::stReal, 4); }, "1.2.3", "'1.2.3' is not a valid floating point value."},
        {"real grouped", [] { return Primitive(TSysType::stReal, 4); }, "1,000", "'1,000' is not a valid floating point value."},
        {"boolean", [] { return Primitive(TSysType::stBoolean, 1); }, "yes", "'yes' is not a valid value for Boolean."},
        {"odd binary", binary, "0aF", "'0aF' is not a valid value for Binary[2..4]."},
        {"bad digits", binary, "0aFFzz", "'0aFFzz' is not a valid value for Binary[2..4]."},
        {"short binary", binary, "0a", "'0a' is not a valid value for Binary[2..4]."},
        {"no data", [] { return Primitive(TSysType::stNoData, 0); }, "x", "No data value expected for this item."},
        {"enumeration", [] { return Enumeration({{"on", 20}}); }, "maybe", "'maybe' is not a valid value for Item."},
        {"ip part", [] { return Primitive(TSysType::stInteger, 4, false, QStringLiteral("IPAddress")); }, "10.0.0.256",
         "\"10.0.0.256\" is not a valid IPAddress."},
        {"ip parts", [] { return Primitive(TSysType::stInteger, 4, false, QStringLiteral("IPAddress")); }, "10.0.0",
         "\"10.0.0\" is not a valid IPAddress."},
        {"object id letter", [] { return Primitive(TSysType::stString, 40, true, QStringLiteral("MIB-Object-ID")); },
         "1.x.6", "\"1.x.6\" is not a valid MIB Object ID."},
        {"object id part", [] { return Primitive(TSysType::stString, 40, true, QStringLiteral("MIB-Object-ID")); },
         "1.4294967296", "\"1.4294967296\" is not a valid MIB Object ID."},
        {"object id negative part", [] { return Primitive(TSysType::stString, 40, true, QStringLiteral("MIB-Object-ID")); },
         "1.-1", "\"1.-1\" is not a valid MIB Object ID."},
        // Cut to the item's 40 characters it would be another valid id.
        {"object id longer than its item",
         [] { return Primitive(TSysType::stString, 40, true, QStringLiteral("MIB-Object-ID")); },
         "4294967295.4294967295.4294967295.4294967295.42949",
         "The range for this item is 0 to 40.\r\n49 is not within this range."},
        {"date", [] { return Primitive(TSysType::stInteger, 4, true, QStringLiteral("Date")); }, "31/02/2000",
         "'31/02/2000' is not a valid date."},
    };
    for (const Case& c : cases) {
        TTestItem item(c.type(), QStringLiteral("c-Item"));
        const auto object = item.Object();
        // Nothing has been stored yet, so this is the raw value of an unset object. A setter that
        // wrote before it checked would change it.
        const auto before = object->GetRawValue();
        // Caught as the base class because the rows fail for different reasons and raise different
        // classes; the text is what tells them apart.
        const auto message = MessageOf<Exception>([&] { object->SetValueAsString(QString::fromLatin1(c.typed)); });
        EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.what;
        EXPECT_EQ(object->GetRawValue(), before) << c.what;
    }
}

TEST(MibObjectText, RangeErrorsSpeakInDisplayUnits)
{
    // The scale is shared by all items, and the conversions below follow it. The stored values
    // stay in Celsius.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    TTestItem integer(Primitive(TSysType::stInteger, 2), QStringLiteral("c-Limit"));
    // The range is given in stored units, 0 to 50 °C, while the error text has to show it as 32 to
    // 122 °F.
    integer.WithUnits(QStringLiteral("degrees C")).WithRange(0, 50);
    const auto object = integer.Object();
    // (104 - 32) / 1.8 = 40, so 104 °F is inside the range although the number 104 is above the
    // stored maximum of 50. The check must therefore compare both sides in the same unit.
    object->SetValueAsString(QStringLiteral("104"));
    EXPECT_EQ(object->GetIntegerValue(), 40);
    EXPECT_EQ(object->GetValueAsString(), QStringLiteral("104"));
    try {
        // 140 °F is 60 °C, above the 50 °C limit.
        object->SetValueAsString(QStringLiteral("140"));
        FAIL();
    } catch (const EMibObjectRangeError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("The range for this item is 32 to 122.\r\n140 is not within this range."));
        // The exception carries the number in display units too, matching its text, and not the 60
        // that would have been stored.
        EXPECT_DOUBLE_EQ(e.Value, 140);
    }
    // The refused text leaves the 40 from the earlier call in place.
    EXPECT_EQ(object->GetIntegerValue(), 40);
    EXPECT_DOUBLE_EQ(object->GetDisplayMaximum(), 122);

    TTestItem real(Primitive(TSysType::stReal, 4), QStringLiteral("c-Float"));
    // One decimal on the item also formats the numbers in the range message, hence 32.0, 122.0 and
    // 123.0.
    real.WithUnits(QStringLiteral("degrees C")).WithRange(0, 50).WithDecimals(1);
    const auto r = real.Object();
    EXPECT_EQ(MessageOf<EMibObjectRangeError>([&] { r->SetValueAsString(QStringLiteral("123")); }),
              QStringLiteral("The range for this item is 32.0 to 122.0.\r\n123.0 is not within this range."));
    // The first value this object was offered was refused, so it must still count as never set.
    EXPECT_FALSE(r->GetValueIsSet());
    // Puts the shared scale back, as later tests would otherwise convert in Fahrenheit.
    ResetTemperatureScale();
}

TEST(MibObjectText, RealsAndInfinityAgainstTheRange)
{
    TTestItem ranged(Primitive(TSysType::stReal, 4), QStringLiteral("c-Ranged"));
    ranged.WithRange(0, 100);
    const auto r = ranged.Object();
    // Infinity is readable as a real, so it is the range that refuses it here. The same kind of
    // text is accepted below on an item without a range.
    EXPECT_THROW(r->SetValueAsString(QStringLiteral("inf")), EMibObjectRangeError);
    // NaN compares false with both limits, so a plain comparison would let it pass. It gets its
    // own exception class and a message that names no range.
    EXPECT_EQ(MessageOf<EMibObjectValueError>([&] { r->CheckRealRange(std::nan("")); }),
              QStringLiteral("\"NAN\" is not an acceptable value for this item."));

    TTestItem open(Primitive(TSysType::stReal, 4), QStringLiteral("c-Open"));
    const auto o = open.Object();
    // With no range set, the sign has to survive into the stored float.
    o->SetValueAsString(QStringLiteral("-INF"));
    EXPECT_EQ(o->GetRealValue(), -std::numeric_limits<float>::infinity());

    // A scaled integer's count must fit its type even where the item sets no range.
    TTestItem scaled(Primitive(TSysType::stInteger, 2), QStringLiteral("c-Scaled"));
    // One decimal on a 16-bit signed integer makes the stored value a count of tenths, from -32768
    // to 32767.
    scaled.WithDecimals(1);
    const auto s = scaled.Object();
    // 3276.8 is 32768 tenths, one more than the type can hold. Without the check the count could
    // not be stored correctly.
    EXPECT_THROW(s->SetValueAsString(QStringLiteral("3276.8")), EMibObjectRangeError);
    // Infinity has no integer count at all and must be stopped before the conversion to an
    // integer.
    EXPECT_THROW(s->SetValueAsString(QStringLiteral("inf")), EMibObjectRangeError);
    // 32767 tenths, the largest count that fits, so the limit itself is allowed.
    s->SetValueAsString(QStringLiteral("3276.7"));
    EXPECT_EQ(s->GetIntegerValue(), 32767);
}

TEST(MibObjectText, DecimalCommaLocales)
{
    // Held in a named variable so that it lives to the end of the test and covers all the
    // conversions below.
    const test::TFormatSettingsGuard guard;
    guard.UseDecimalComma();
    TTestItem item(Primitive(TSysType::stReal, 4));
    item.WithDecimals(2);
    const auto object = item.Object();
    // The comma is read as the decimal separator, and the same setting is used for output, where
    // two decimals turn 2,5 into 2,50.
    object->SetValueAsString(QStringLiteral("2,5"));
    EXPECT_EQ(object->GetValueAsString(), QStringLiteral("2,50"));
    // The point has no meaning as a decimal separator now. It has to be an error and must not be
    // skipped, which would turn 2.5 into 25.
    EXPECT_THROW(object->SetValueAsString(QStringLiteral("2.5")), EConvertError);
}

TEST(MibObjectText, PasswordsAreStoredAsTheirMd5Digest)
{
    // The test suite of RFC 1321.
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case suite[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // An MD5 digest is 16 bytes, written as 32 hex digits, so it fills this item exactly. The last
    // entry of the suite has 80 characters and is still accepted, which shows that the size
    // applies to the digest and not to the typed password.
    TTestItem item(Primitive(TSysType::stString, 32));
    item.WithKind(TMibDisplayKind::dkPassword);
    const auto object = item.Object();
    for (const Case& c : suite) {
        object->SetValueAsString(QString::fromLatin1(c.text));
        EXPECT_EQ(object->GetStringValue(), QString::fromLatin1(c.digest)) << c.text;
        // The mask has five stars whatever the length of the password, so it does not give the
        // length away.
        EXPECT_EQ(object->GetValueAsString(), QStringLiteral("*****"));
    }
    // Three inputs are stored without hashing: the mask, a text of exactly 32 hex digits in either
    // case, and the empty text. Hashing a text that is already a digest would make a digest of a
    // digest. The empty text must stay last, because the check after the loop looks at what it
    // leaves behind.
    const char* const keptAsTyped[] = {"*****", "0123456789ABCDEFabcdef0123456789", ""};
    for (const char* text : keptAsTyped) {
        object->SetValueAsString(QString::fromLatin1(text));
        EXPECT_EQ(object->GetStringValue(), QString::fromLatin1(text));
    }
    // An empty password is shown as empty and not as the mask, so the user can see that none is
    // set.
    EXPECT_EQ(object->GetValueAsString(), QString());
}

TEST(MibObjectText, SecretsIgnoreTheMask)
{
    TTestItem item(Primitive(TSysType::stString, 16));
    item.WithKind(TMibDisplayKind::dkSecret);
    const auto object = item.Object();
    object->SetValueAsString(QStringLiteral("public"));
    // Typing the mask back keeps the secret, so text shown in a field can be sent back unedited. A
    // password item differs: there the mask itself is stored, as the test above shows.
    object->SetValueAsString(QStringLiteral("*****"));
    EXPECT_EQ(object->GetStringValue(), QStringLiteral("public"));
    EXPECT_EQ(object->GetValueAsString(), QStringLiteral("*****"));
}

TEST(MibObjectText, DatesAndTimes)
{
    TTestItem date(Primitive(TSysType::stInteger, 4, true, QStringLiteral("Date")));
    const auto d = date.Object();
    // A date is stored as days since 01/01/1970. Thirty years with seven leap days give 30 * 365 +
    // 7 = 10957.
    d->SetValueAsString(QStringLiteral("01/01/2000"));
    EXPECT_EQ(d->GetIntegerValue(), 10957);
    EXPECT_EQ(d->GetValueAsString(), QStringLiteral("01/01/2000"));
    // Leading zeros may be left out, and the day comes first: this is 2 January, one day later,
    // and not 1 February.
    d->SetValueAsString(QStringLiteral("2/1/2000"));
    EXPECT_EQ(d->GetIntegerValue(), 10958);

    // The range is set after the object was made, and the object must still follow it. Day 365 is
    // 01/01/1971, as 1970 has 365 days, so 02/01/1971 is one day too far. The limits appear in the
    // message as dates.
    date.WithRange(0, 365);
    EXPECT_EQ(MessageOf<EMibObjectRangeError>([&] { d->SetValueAsString(QStringLiteral("02/01/1971")); }),
              QStringLiteral("The range for this item is 01/01/1970 to 01/01/1971.\r\n02/01/1971 is not within this range."));
    // 10958 lies outside the new range but stays, since the range is checked when a value is set.
    EXPECT_EQ(d->GetIntegerValue(), 10958);

    TTestItem time(Primitive(TSysType::stInteger, 4, false, QStringLiteral("Time")));
    const auto t = time.Object();
    // Time of day is stored as seconds since midnight.
    t->SetValueAsString(QStringLiteral("13:02:03"));
    EXPECT_EQ(t->GetCardinalValue(), 13u * 3600 + 2 * 60 + 3);
    EXPECT_EQ(t->GetValueAsString(), QStringLiteral("13:02:03"));

    TTestItem julian(Primitive(TSysType::stInteger, 4, false, QStringLiteral("Julian-Time")));
    const auto j = julian.Object();
    // Date and time together are seconds since the start of 1970: one day of 86400 plus 10.
    j->SetValueAsString(QStringLiteral("02/01/1970 00:00:10"));
    EXPECT_EQ(j->GetCardinalValue(), 86410u);
    EXPECT_EQ(j->GetValueAsString(), QStringLiteral("02/01/1970 00:00:10"));

    TTestItem utc(Primitive(TSysType::stInteger, 4, false, QStringLiteral("Julian-Time-UTC")));
    const auto u = utc.Object();
    u->SetCardinalValue(86410);
    // The stored seconds are UTC while the date-time value is local. The seconds are divided by
    // 86400 because a date-time counts in days.
    EXPECT_DOUBLE_EQ(u->GetDateTimeValue(), UtcToLocalDateTime(kUnixEpochDateTime + 86410 / 86400.0));
    // The way back has to undo the shift to local time and reach the same second, although 10 /
    // 86400 of a day has no exact double.
    u->SetDateTimeValue(u->GetDateTimeValue());
    EXPECT_EQ(u->GetCardinalValue(), 86410u);
}

TEST(MibObjectText, IPAddressesHoldTheFirstNumberInTheHighByte)
{
    TTestItem item(Primitive(TSysType::stInteger, 4, false, QStringLiteral("IPAddress")));
    const auto object = item.Object();
    object->SetIPAddressFromString(QStringLiteral("192.168.1.2"));
    // 192, 168, 1 and 2 are C0, A8, 01 and 02 in hex, with the first number in the top byte. The
    // byte string below is low byte first and so holds them in reverse.
    EXPECT_EQ(object->GetCardinalValue(), 0xC0A80102u);
    EXPECT_EQ(object->WriteToByteString(), test::Bytes({0x02, 0x01, 0xA8, 0xC0}));
    // A fifth part is refused, and the address set before stays, as the next line checks.
    EXPECT_THROW(object->SetIPAddressFromString(QStringLiteral("1.2.3.4.5")), EConvertError);
    EXPECT_EQ(object->GetIPAddressAsString(), QStringLiteral("192.168.1.2"));
}

}  // namespace
}  // namespace ovd
