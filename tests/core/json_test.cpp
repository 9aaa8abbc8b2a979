// The JSON helpers: member lookup with its log line, integers, the growing
// buffer, the template booleans and the escaping of texts.
#include <cstring>

#include <json-c/json.h>

#include "command_fixture.h"
#include "transfer/json_internal.h"

namespace coretest {
namespace {

// Deleter for unique_ptr, so parsed json-c documents are released with json_object_put and not
// with delete.
struct JsonPut {
    void operator()(json_object* o) const { json_object_put(o); }
};

TEST_F(CoreTest, ObjectGetAndIntegers)
{
    std::unique_ptr<json_object, JsonPut> doc(json_tokener_parse(R"({"A":{"n":42,"s":"x"}})"));
    ASSERT_TRUE(doc);
    json_object* a = corvane::object_get(doc.get(), "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(corvane::object_get(a, "missing"), nullptr);
    EXPECT_EQ(logCount("missing is not exist in JSON file."), 1);
    // A null object gives nullptr.
    EXPECT_EQ(corvane::object_get(nullptr, "A"), nullptr);

    int value = 0;
    char* work = static_cast<char*>(std::malloc(16));
    // On success the work buffer stays allocated: the next call is given the same buffer and frees
    // it.
    EXPECT_EQ(corvane::object_get_int(a, "n", work, &value), 0);
    EXPECT_EQ(value, 42);
    // A missing key frees the work buffer (the sanitizer build catches a leak
    // or a double free here).
    EXPECT_EQ(corvane::object_get_int(a, "gone", work, &value), -1);
}

TEST_F(CoreTest, JsonBool)
{
    EXPECT_STREQ(corvane::jsonBool(1), "true");
    EXPECT_STREQ(corvane::jsonBool(0), "false");
    // Only 1 reads as true; any other value, 2 included, gives "false".
    EXPECT_STREQ(corvane::jsonBool(2), "false");
}

TEST_F(CoreTest, ExtendBuf)
{
    size_t capacity = 64;
    char* buffer = static_cast<char*>(std::malloc(capacity));
    std::strcpy(buffer, "kept");
    // A request smaller than the capacity keeps it: 63 < 64 leaves 64.
    ASSERT_EQ(corvane::extend_buf(&buffer, &capacity, 63), 0);
    EXPECT_EQ(capacity, 64u);
    // Otherwise the capacity becomes request + 1024: 64 gives 1088, and 5000 below gives 6024. The
    // contents are kept across the reallocation.
    ASSERT_EQ(corvane::extend_buf(&buffer, &capacity, 64), 0);
    EXPECT_EQ(capacity, 64u + 1024u);
    EXPECT_STREQ(buffer, "kept");
    ASSERT_EQ(corvane::extend_buf(&buffer, &capacity, 5000), 0);
    EXPECT_EQ(capacity, 6024u);
    std::memset(buffer, 'z', capacity);  // the whole capacity is usable
    std::free(buffer);
}

TEST_F(CoreTest, EscapedTextsSurviveADocumentRoundTrip)
{
    struct Case {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain", "plain"},
        {"pa\"ss", "pa\\\"ss"},
        {"back\\slash", "back\\\\slash"},
        {"line\nfeed\ttab\r", "line\\nfeed\\ttab\\r"},
        {std::string("ctl\x01\x1f", 5), "ctl\\u0001\\u001f"},
        {"\"}, \"Injected\": {\"", "\\\"}, \\\"Injected\\\": {\\\""},
    };
    for (const Case& c : cases) {
        const std::string escaped = corvane::jsonEscape(c.text);
        EXPECT_EQ(escaped, c.escaped);
        // The escaped text is placed inside a string of a real document, so any quote left
        // unescaped would end the string early.
        const std::string document = "{\"K\":{\"v\":\"" + escaped + "\"}}";
        std::unique_ptr<json_object, JsonPut> doc(json_tokener_parse(document.c_str()));
        ASSERT_TRUE(doc) << document;
        json_object* k = corvane::object_get(doc.get(), "K");
        // The injection case would add a member or break parsing if its quotes were not escaped.
        ASSERT_EQ(json_object_object_length(k), 1) << "no member was injected";
        json_object* v = corvane::object_get(k, "v");
        // Compared with the reported length, so embedded control bytes are checked too.
        EXPECT_EQ(std::string(json_object_get_string(v), json_object_get_string_len(v)), c.text);
    }
}

}  // namespace
}  // namespace coretest
