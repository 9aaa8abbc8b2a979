// The input checks of the settings pages: every case of their table, texts
// that end where a scan could run on, and over-long IPv6 texts.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "corvane/input_checks.h"

namespace {

TEST(InputChecks, NullDigitAndHexCharacter)
{
    EXPECT_EQ(is_Null(""), 1);
    EXPECT_EQ(is_Null(" "), 0);
    EXPECT_EQ(is_Null("0"), 0);
    EXPECT_EQ(is_Null(nullptr), 1);

    EXPECT_EQ(is_Digit("12a"), 1);
    EXPECT_EQ(is_Digit(""), 0);
    EXPECT_EQ(is_Digit("0123456789"), 0);
    EXPECT_EQ(is_Digit("-1"), 1);
    EXPECT_EQ(is_Digit(" 1"), 1);
    EXPECT_EQ(is_Digit("\xB2"), 1) << "a superscript two of the code page is no digit";
    EXPECT_EQ(is_Digit(nullptr), 1);

    for (char c : std::string("0123456789abcdefABCDEF")) {
        EXPECT_EQ(is_HexChar(c), 0) << c;
    }
    for (char c : std::string("gG:/.% \x7f\xff")) {
        EXPECT_EQ(is_HexChar(c), 1) << int(c);
    }
    EXPECT_EQ(is_HexChar('\0'), 1);
}

TEST(InputChecks, RangeReadsTheTextAsAtoi)
{
    struct Case {
        const char* text;
        int32_t minimum;
        int32_t maximum;
        int32_t result;
    } cases[] = {
        {"70000", 1, 65535, 1},
        {"65535", 1, 65535, 0},
        {"1", 1, 65535, 0},
        {"0", 1, 65535, 1},
        {"", 0, 10, 0},  // no digits: 0
        {"-1", 0, 10, 1},
        {"  7", 0, 10, 0},  // leading blanks skipped
        {"+7", 0, 10, 0},
        {"7abc", 0, 10, 0},  // the leading digits
        {"abc", 1, 10, 1},   // 0
        // Beyond the int32 range: out of range, never wrapped back into it
        // (atoi would read the first as 1).
        {"4294967297", 0, 10, 1},
        {"99999999999999999999999", INT32_MIN, INT32_MAX, 1},
        {"-2147483648", INT32_MIN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkInputRange(c.text, c.minimum, c.maximum), c.result) << '"' << c.text << '"';
    }
    EXPECT_EQ(checkInputRange(nullptr, 0, 10), 1);
}

TEST(InputChecks, Ipv6Format)
{
    struct Case {
        const char* text;
        int32_t result;
    } cases[] = {
        {"::", 0},
        {"::1", 0},
        {"fe80::1", 0},
        {"FE80::0202:B3FF:FE1E:8329", 0},
        {"2001:db8:0:0:0:0:0:1", 0},
        {"2001:db8:0:0:0:0:1", 1},  // seven groups without "::"
        {"1::2::3", 1},             // a second "::"
        {"12345::1", 1},            // five characters in a group
        {"g::1", 1},
        {"::ffff:c000:0280", 1},  // IPv4-mapped
        {"::FFFF:C000:0280", 1},
        {"1:2:3:4:5:6:7:8:9", 1},  // a ninth group
        {"::1:2:3:4:5:6", 0},      // the leading "::" takes two places
        {"::1:2:3:4:5:6:7", 1},
        {"1::2:3:4:5:6:7", 0},
        {"1::", 0},  // a trailing "::" after a group
        {"1:", 1},   // a single colon at the end
        {"1:2:3:4:5:6:7:", 1},
        {":1:2:3:4:5:6:7", 1},  // a single colon at the start
        {":::", 1},
        {"", 1},
        {"2001:db8::/64", 1},                            // prefix length
        {"fe80::1%eth0", 1},                             // zone index
        {"::192.168.0.1", 1},                            // embedded IPv4
        {"abcd:ef01:2345:6789:abcd:ef01:2345:6789", 0},  // 39 characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkIpv6Format(c.text), c.result) << '"' << c.text << '"';
    }
    EXPECT_EQ(checkIpv6Format(nullptr), 1);
}

TEST(InputChecks, Ipv6TextLongerThanAnyAddressIsRefused)
{
    // 40 characters and more: refused whatever they hold (the address above
    // with one more digit, a long run of colons, a very long text).
    EXPECT_EQ(checkIpv6Format("abcd:ef01:2345:6789:abcd:ef01:2345:67890"), 1);
    EXPECT_EQ(checkIpv6Format(std::string(40, ':').c_str()), 1);
    EXPECT_EQ(checkIpv6Format(("::" + std::string(100000, 'f')).c_str()), 1);
    // The scan never looks past the NUL: a text that ends right at the end
    // of its buffer (the sanitizer run shows a read beyond it).
    const char exact[] = {'f', 'e', '8', '0', ':', ':', '1', '\0'};
    EXPECT_EQ(checkIpv6Format(exact), 0);
    const char colonLast[] = {'1', ':', ':', '\0'};
    EXPECT_EQ(checkIpv6Format(colonLast), 0);
}

}  // namespace
