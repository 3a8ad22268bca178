// The labels a Fyrna controller stores: printable ASCII of twenty characters, or twelve bytes of its
// double-byte code under a Chinese dictionary, with the reason a text is refused.

#include "devices/fyrna/FyrnaStringValidator.h"

#include "mib/Range.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

TEST(FyrnaStringValidator, PrintableAsciiOfTwentyOrTwelveBytesOfChinese)
{
    struct TCase {
        QString text;
        int language;
        QString reason;
    };
    const TCase cases[] = {
        {QString(20, QLatin1Char('a')), 9, {}},
        {QString(21, QLatin1Char('a')), 9, QStringLiteral("This label is too long. The maximum length is 20 characters.")},
        {QStringLiteral("Door\u00e9"), 9, QStringLiteral("This label contains the invalid english character \u00e9.")},
        {QStringLiteral("Tab\tX"), 9, QStringLiteral("This label contains the invalid english character \t.")},
        {QStringLiteral("\u4e00\u4e01\u4e02\u4e03\u4e04\u4e05"), 4, {}},
        {QStringLiteral("\u4e00\u4e01\u4e02\u4e03\u4e04\u4e05\u4e06"), 4, QStringLiteral("The label is too long!")},
        {QStringLiteral("ab\u4e00\u4e01\u4e02\u4e03\u4e04"), 4, {}},
        {QStringLiteral("a\tb"), 4, QStringLiteral("This label contains the invalid english character \t.")},
        {QStringLiteral("\u4e00\u4e01\u4e02\u4e03\u4e04\u4e05\u4e06\t"), 4, QStringLiteral("The label is too long!")},
    };
    for (const TCase& c : cases) {
        QString reason;
        try {
            TFyrnaStringValidator::Validate(c.text, c.language);
        } catch (const EMibObjectStringContentsError& e) {
            reason = e.Text();
        }
        // The message as the box shows it, closed with a full stop.
        EXPECT_EQ(reason.isEmpty(), c.reason.isEmpty()) << c.text.toStdString();
        EXPECT_TRUE(reason.startsWith(c.reason)) << reason.toStdString();
    }
}

}  // namespace
}  // namespace ovd::test
