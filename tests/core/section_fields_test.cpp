// The field and document helpers every section's pages and writer share: a
// page field that still shows what its getter showed leaves the section's
// value alone, a changed one is checked and taken, and a document grows past
// its first buffer without cutting a piece.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "sections/section_document.h"
#include "sections/section_fields.h"

namespace {

using namespace corvane;

template <size_t N> void set(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

TEST(SectionFields, DecimalFieldsAreShownWholeAndTakenOnlyWhenChanged)
{
    char port[6];
    EXPECT_TRUE(showDecimal(port, 623));
    EXPECT_STREQ(port, "623");
    EXPECT_FALSE(showDecimal(port, 123456));  // six digits: shown empty, never cut
    EXPECT_STREQ(port, "");

    struct Case {
        int32_t held;
        const char* page;  // up to the field's width, maybe without its NUL
        bool taken;
        int32_t after;
    };
    const Case cases[] = {
        {123456, "", true, 123456},  // still shows nothing: the BMC's value stays
        {-5, "-5", true, -5},        // a negative value shown whole stays
        {623, "623", true, 623},     {623, "8080", true, 8080}, {623, "0", true, 0},
        {623, "99999", true, 99999}, {623, "", false, 623},  // emptied: no number
        {623, "80a", false, 623},    {623, "-1", false, 623},   {623, " 80", false, 623},
        {623, "123456", false, 623},  // fills the field without a NUL
    };
    for (const Case& c : cases) {
        char field[6];
        set(field, c.page);
        int32_t value = c.held;
        EXPECT_EQ(takeDecimal(value, field, 99999), c.taken) << c.held << " \"" << c.page << "\"";
        EXPECT_EQ(value, c.after) << c.held << " \"" << c.page << "\"";
    }
}

TEST(SectionFields, TextsCutForAPageAreTakenBackOnlyWhenChanged)
{
    char held[32];
    set(held, "a-password-of-twenty-six-c");
    char page[20];
    copyField(page, held);
    EXPECT_STREQ(page, "a-password-of-twent");

    // Unchanged on the page: the whole text stays.
    takeText(held, page);
    EXPECT_STREQ(held, "a-password-of-twenty-six-c");

    // Changed: taken, and nothing of the longer text stays behind it.
    set(page, "short");
    takeText(held, page);
    EXPECT_STREQ(held, "short");
    for (size_t i = std::strlen("short"); i < sizeof held; ++i) {
        EXPECT_EQ(held[i], '\0') << i;
    }

    // Compared with what the getter kept of its own showing.
    char shown[20];
    set(shown, "shown");
    set(page, "shown");
    takeText(held, page, shown);
    EXPECT_STREQ(held, "short");
    set(page, "other");
    takeText(held, page, shown);
    EXPECT_STREQ(held, "other");
}

TEST(SectionDocument, PiecesAreNeverCutAndTheBufferGrows)
{
    const std::string longText(5000, 'x');
    EXPECT_EQ(format("\"%s\" : %d", longText.c_str(), -7), "\"" + longText + "\" : -7");

    DocumentBuffer document;
    EXPECT_FALSE(document.append("before allocate"));
    ASSERT_TRUE(document.allocate());
    EXPECT_STREQ(document.text(), "");
    ASSERT_TRUE(document.reserve(6000));
    ASSERT_TRUE(document.append("{ "));
    ASSERT_TRUE(document.append(longText));
    ASSERT_TRUE(document.append(" }"));
    EXPECT_EQ(document.length(), longText.size() + 4);
    EXPECT_EQ(std::string(document.text()), "{ " + longText + " }");
}

}  // namespace
