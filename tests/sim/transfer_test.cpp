// The configuration transfer state machine of the simulated BMC.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/clock.h"
#include "json_doc.h"
#include "sim_client.h"

namespace {

using namespace simtest;

// A temporary folder, removed at the end.
struct TempDir {
    // mkdtemp fills in the X's of the local pattern and returns it, so the name is copied into
    // path before pattern goes out of scope.
    TempDir()
    {
        char pattern[] = "/tmp/bmcsim-transfer-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code form reports a failed removal instead of throwing from the destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

std::unique_ptr<sim::Bmc> makeBmc(sim::Options options = {})
{
    std::string error;
    auto bmc = sim::Bmc::create(options, &error);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value. The error text from create is printed on failure.
    EXPECT_NE(bmc, nullptr) << error;
    return bmc;
}

// A JSON document of exactly `length` bytes.
std::string documentOfLength(size_t length)
{
    const std::string head = "{\"A\":\"";
    const std::string tail = "\"}";
    // Six bytes of head and two of tail, so length must be at least 8; length 15 gives 7 x's.
    return head + std::string(length - head.size() - tail.size(), 'x') + tail;
}

TEST(Transfer, HandlesAreDistinctAndAHeldSectionIsBusyAtStart)
{
    auto bmc = makeBmc();
    auto tx = inProcess(*bmc);
    auto read = tx(kDefault, {0xF8, 0x35, 0x00, 2});
    ASSERT_EQ(completion(read), 0x00);
    ASSERT_EQ(read->size(), 4u);
    // The section is held by the read: neither a read nor a write may start.
    EXPECT_EQ(*tx(kDefault, {0xF8, 0x35, 0x00, 2}), (Bytes{0xF8, 0x35, 0x80}));
    EXPECT_EQ(*tx(kDefault, {0xF8, 0x34, 0x00, 2}), (Bytes{0xF8, 0x34, 0x80}));
    // Another section is free and gets another handle.
    auto other = tx(kDefault, {0xF8, 0x34, 0x00, 3});
    ASSERT_EQ(completion(other), 0x00);
    EXPECT_NE((*other)[3], (*read)[3]);
    // Ending releases the section.
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x35, 0x03, (*read)[3]})), 0x00);
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x35, 0x00, 2})), 0x00);
    // A write that has ended only waits for its poll and holds nothing.
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x34, 0x02, (*other)[3]})), 0x00);
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x35, 0x00, 3})), 0x00);
}

TEST(Transfer, PrepareAnswersPreparingForTheConfiguredPollsAndDelays)
{
    sim::Options options;
    options.preparePolls = 3;
    auto bmc = makeBmc(options);
    auto tx = inProcess(*bmc);
    // readSection counts every prepare request: three answers of preparing followed by one of
    // ready make 4.
    EXPECT_EQ(readSection(tx, 0).preparePolls, 4);

    // The fault names command 0x35 and phase 1, the prepare phase. Its 5 extra polls make 3 + 5 +
    // 1 = 9.
    sim::Fault delay;
    delay.netfn = 0x3E;
    delay.command = 0x35;
    delay.phase = 1;
    delay.action = sim::Fault::Action::DelayPolls;
    delay.delayPolls = 5;
    bmc->addFault(delay);
    ReadOutcome delayed = readSection(tx, 0);
    EXPECT_TRUE(delayed.ok);
    EXPECT_EQ(delayed.preparePolls, 9);
    EXPECT_EQ(readSection(tx, 0).preparePolls, 4);  // the fault was for one transfer
}

TEST(Transfer, PrepareStateTwoFailsTheTransferUntilItEnds)
{
    auto bmc = makeBmc();
    auto tx = inProcess(*bmc);
    sim::Fault fail;
    fail.netfn = 0x3E;
    fail.command = 0x35;
    fail.phase = 1;
    fail.action = sim::Fault::Action::FailState;
    bmc->addFault(fail);
    auto start = tx(kDefault, {0xF8, 0x35, 0x00, 1});
    const uint8_t handle = (*start)[3];
    // Every prepare of the failed transfer answers state 2, and a chunk read gets 0xD5. Only the
    // end is still accepted, after which a new read of section 1 completes.
    EXPECT_EQ(*tx(kDefault, {0xF8, 0x35, 0x01, handle}), (Bytes{0xF8, 0x35, 0x00, 0x02}));
    EXPECT_EQ(*tx(kDefault, {0xF8, 0x35, 0x01, handle}), (Bytes{0xF8, 0x35, 0x00, 0x02}));
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x35, 0x02, handle, 0, 0, 0, 0, 16})), 0xD5);
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x35, 0x03, handle})), 0x00);
    EXPECT_TRUE(readSection(tx, 1).ok);
}

TEST(Transfer, ReadChunksAreZeroPaddedAndFlagTheLastOne)
{
    struct Case {
        size_t length;
        int chunks;
    };
    // The chunk count is the length divided by 16, rounded up, with at least one chunk. An empty
    // document still gives one all-zero chunk, and 2100 bytes give 132.
    for (Case c : {Case{0, 1}, Case{15, 1}, Case{16, 1}, Case{17, 2}, Case{2100, 132}}) {
        SCOPED_TRACE(c.length);
        auto bmc = makeBmc();
        auto tx = inProcess(*bmc);
        // documentOfLength needs at least 8 bytes, so length 0 uses the empty string.
        const std::string text = c.length ? documentOfLength(c.length) : "";
        bmc->setDocument(0, text);
        ReadOutcome read = readSection(tx, 0);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.chunks, c.chunks);
        EXPECT_EQ(read.text, text);

        // The last chunk carries the flag and zeros after the text's end.
        auto start = tx(kDefault, {0xF8, 0x35, 0x00, 0});
        const uint8_t h = (*start)[3];
        while ((*tx(kDefault, {0xF8, 0x35, 0x01, h}))[3] != 0) {
        }
        // For 2100 bytes the last offset is 131 * 16 = 2096, which fits in the two low offset
        // bytes sent. The text ends 4 bytes into that chunk, so bytes 4 to 15 must be zero.
        const uint32_t lastOffset = static_cast<uint32_t>((c.chunks - 1) * 16);
        auto last = tx(kDefault, {0xF8, 0x35, 0x02, h, static_cast<uint8_t>(lastOffset),
                                  static_cast<uint8_t>(lastOffset >> 8), 0, 0, 16});
        ASSERT_EQ(last->size(), 20u);
        EXPECT_EQ((*last)[3], 1);
        // When the length is a multiple of 16, the loop is empty because the last chunk has no
        // padding; length 0 checks all 16 bytes.
        for (size_t i = c.length - lastOffset; i < 16; ++i)
            EXPECT_EQ((*last)[4 + i], 0) << i;
        // The first chunk of a longer document must not carry the last flag.
        if (c.chunks > 1) {
            EXPECT_EQ((*tx(kDefault, {0xF8, 0x35, 0x02, h, 0, 0, 0, 0, 16}))[3], 0);
        }
    }
}

TEST(Transfer, WrittenDocumentsOfEveryChunkingAreStoredWhole)
{
    for (size_t length : {15u, 16u, 17u, 2100u}) {
        SCOPED_TRACE(length);
        auto bmc = makeBmc();
        auto tx = inProcess(*bmc);
        const std::string text = documentOfLength(length);
        // The starting document differs from every written one, so the checks below prove a
        // replacement.
        bmc->setDocument(0, "{ }");
        WriteOutcome write = writeSection(tx, 0, text);
        EXPECT_EQ(write.finalState, 0);
        // There is one request per 16 bytes, rounded up. The last request is 8 header bytes plus
        // the remainder, or plus 16 when the length divides evenly; 2100 bytes give 132 requests,
        // the last of 12 bytes.
        EXPECT_EQ(write.requestLengths.size(), (length + 15) / 16);
        EXPECT_EQ(write.requestLengths.back(), 8 + (length % 16 ? length % 16 : 16));
        EXPECT_EQ(bmc->document(0), text);
        EXPECT_EQ(readSection(tx, 0).text, text);
    }
}

TEST(Transfer, CompletionPollAppliesAfterTheConfiguredPolls)
{
    sim::Options options;
    options.applyPolls = 4;
    auto bmc = makeBmc(options);
    auto tx = inProcess(*bmc);
    const std::string text = "{ \"BASICCONFIG\" : { \"SEL\" : { \"FULLBEHAVIOR\" : \"CLEAR\" } } }";
    // Not applied before the poll says so.
    auto start = tx(kDefault, {0xF8, 0x34, 0x00, 0});
    const uint8_t h = (*start)[3];
    Bytes chunk{0xF8, 0x34, 0x01, h, 0, 0, 0, 0};
    chunk.insert(chunk.end(), text.begin(), text.begin() + 16);
    ASSERT_EQ(completion(tx(kDefault, chunk)), 0x00);
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x34, 0x03, h})), 0xD5);     // poll before the end
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x34, 0x03, 0x77})), 0xCC);  // unknown handle
    // Ending it releases section 0, so writeSection can start a new write of the whole text.
    ASSERT_EQ(completion(tx(kDefault, {0xF8, 0x34, 0x02, h})), 0x00);

    WriteOutcome write = writeSection(tx, 0, text);
    // With applyPolls 4, four answers of state 1 come before the final state 0, so there are 5
    // polls in all.
    EXPECT_EQ(write.polls, 5);
    EXPECT_EQ(write.finalState, 0);
    EXPECT_TRUE(write.fourByteAnswers);
    // Keys the system does not write are kept (the BMC merges the document).
    Json stored(bmc->document(0));
    EXPECT_STREQ(json_object_get_string(stored.at("BASICCONFIG/SEL/FULLBEHAVIOR")), "CLEAR");
    EXPECT_NE(stored.at("BASICCONFIG/ACCESSLOG/SSH"), nullptr);
}

TEST(Transfer, ADocumentThatIsNoJsonObjectFailsAndChangesNothing)
{
    // Every case must end in poll state 2 and leave the stored document exactly as before; the
    // empty string still sends one chunk with no data.
    for (const char* bad :
         {"", "{ \"BASICCONFIG\" : { ", "{ \"A\" : 1 } trailing", "[ 1, 2 ]", "\"text\"",
          // Numbers the BMC could not store as JSON, or not as written.
          "{ \"BASICCONFIG\" : { \"POWEROPTION\" : { \"DELAYTIME\" : 1e999 } } }",
          "{ \"BASICCONFIG\" : { \"LIST\" : [ 1, -1e999 ] } }", "{ \"A\" : NaN }", "{ \"A\" : -Infinity }",
          "{ \"A\" : 99999999999999999999 }", "{ \"A\" : -99999999999999999999 }"}) {
        SCOPED_TRACE(bad);
        auto bmc = makeBmc();
        auto tx = inProcess(*bmc);
        const std::string before = bmc->document(0);
        WriteOutcome write = writeSection(tx, 0, bad);
        EXPECT_EQ(write.finalState, 2);
        EXPECT_EQ(bmc->document(0), before);
    }
}

TEST(Transfer, WhatIsStoredStaysStrictJsonAcrossARestart)
{
    TempDir state;
    sim::Options options;
    options.stateDir = state.path;
    {
        // Scoped, so the first Bmc is destroyed before the second one is created on the same
        // stateDir.
        auto bmc = makeBmc(options);
        auto tx = inProcess(*bmc);
        EXPECT_EQ(writeSection(tx, 0, "{ \"BASICCONFIG\" : { \"POWEROPTION\" : { \"DELAYTIME\" : 1e999 } } }")
                      .finalState,
                  2);
        // Numbers at the edges of 64 bits are kept exactly through a merge.
        EXPECT_EQ(writeSection(tx, 0,
                               "{ \"BASICCONFIG\" : { \"BIG\" : 18446744073709551614, \"SMALL\" : "
                               "-9223372036854775807, \"REAL\" : 1.5e300 } }")
                      .finalState,
                  0);
    }
    auto bmc = makeBmc(options);
    auto tx = inProcess(*bmc);
    ReadOutcome read = readSection(tx, 0);
    ASSERT_TRUE(read.ok);
    // sim::json::parse gives null for text that is not strict JSON, so a non-null result proves
    // the stored form is strict; it is released at once.
    json_object* strict = sim::json::parse(read.text);
    ASSERT_NE(strict, nullptr) << read.text;
    json_object_put(strict);
    // Searching the text, rather than a parsed value, checks that the digits of both integers were
    // kept exactly as written.
    EXPECT_NE(read.text.find("\"BIG\" : 18446744073709551614,"), std::string::npos) << read.text;
    EXPECT_NE(read.text.find("\"SMALL\" : -9223372036854775807,"), std::string::npos);
    Json stored(read.text);
    EXPECT_EQ(json_object_get_double(stored.at("BASICCONFIG/REAL")), 1.5e300);
    // DELAYTIME still reads 45 after the restart, so the rejected 1e999 write changed nothing on
    // disk.
    EXPECT_EQ(json_object_get_int(stored.at("BASICCONFIG/POWEROPTION/DELAYTIME")), 45);
}

TEST(Transfer, AStoredDocumentThatIsNotStrictJsonIsNotReplacedByAWrite)
{
    // A trailing comma and a NaN: lenient parsers take them, the BMC's merge
    // does not, and replacing the document would lose its read-only members.
    for (const char* stored : {"{ \"BASICCONFIG\" : { \"READONLY\" : 1, \"DELAYTIME\" : 45, } }",
                               "{ \"BASICCONFIG\" : { \"READONLY\" : NaN, \"DELAYTIME\" : 45 } }",
                               "[ { \"BASICCONFIG\" : { } } ]"}) {
        SCOPED_TRACE(stored);
        auto bmc = makeBmc();
        auto tx = inProcess(*bmc);
        bmc->setDocument(0, stored);
        // State 2 and a byte-for-byte unchanged document, also for the top-level array.
        EXPECT_EQ(writeSection(tx, 0, "{ \"BASICCONFIG\" : { \"DELAYTIME\" : 60 } }").finalState, 2);
        EXPECT_EQ(bmc->document(0), stored);
    }
}

TEST(Transfer, MalformedRequestsGetTheBmcsCompletionCodes)
{
    auto bmc = makeBmc();
    auto tx = inProcess(*bmc);
    auto start = tx(kDefault, {0xF8, 0x34, 0x00, 0});
    // The write started on section 0 gives a valid handle w for the write-chunk cases.
    const uint8_t w = (*start)[3];
    struct Case {
        Bytes request;
        uint8_t expected;
    };
    const Case cases[] = {
        {{0xF8, 0x35}, 0xC7},                       // no phase
        {{0xF8, 0x35, 0x00}, 0xC7},                 // start without section
        {{0xF8, 0x35, 0x00, 2, 9}, 0xC8},           // start too long
        {{0xF8, 0x35, 0x02, 1, 0, 0, 0, 0}, 0xC7},  // read without size
        {{0xF8, 0x35, 0x04, 1}, 0xCC},              // no such phase
        {{0xF8, 0x35, 0x01, 0x99}, 0xCC},           // unknown handle
        {{0xF8, 0x35, 0x00, 0x50}, 0xCC},           // section 80 is Pesca only
        {{0xF8, 0x34, 0x01, w, 0, 0, 0}, 0xC7},     // write without offset
        {{0xF8, 0x34, 0x01, w, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         0xC8},                                          // 17-byte chunk
        {{0xF8, 0x34, 0x01, w, 5, 0, 0, 0, '{'}, 0xCC},  // a gap before the chunk
        {{0xF8, 0x34, 0x01, static_cast<uint8_t>(w + 1), 0, 0, 0, 0, '{'}, 0xCC},
        {{0xF8, 0x34, 0x03, w, 0}, 0xC8},  // poll too long
    };
    for (const Case& c : cases) {
        auto response = tx(kDefault, c.request);
        ASSERT_TRUE(response);
        EXPECT_EQ(completion(response), c.expected) << ::testing::PrintToString(c.request);
        // Every error answer is 3 bytes: the two request bytes and the completion code, with no
        // data byte.
        EXPECT_EQ(response->size(), 3u);
    }
    // A read before the prepare finished.
    auto read = tx(kDefault, {0xF8, 0x35, 0x00, 1});
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x35, 0x02, (*read)[3], 0, 0, 0, 0, 16})), 0xD5);
}

TEST(Transfer, AnAbandonedTransferIsDroppedAfterTheTimeOut)
{
    host::ScopedVirtualClock clock;
    auto bmc = makeBmc();
    auto tx = inProcess(*bmc);
    ASSERT_EQ(completion(tx(kDefault, {0xF8, 0x34, 0x00, 4})), 0x00);
    // A start on section 4 must still be busy (0x80) 59 s after the abandoned write began, and
    // free again after 60 s in total.
    clock->sleepMs(59000);
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x34, 0x00, 4})), 0x80);
    clock->sleepMs(1000);
    EXPECT_EQ(completion(tx(kDefault, {0xF8, 0x34, 0x00, 4})), 0x00);
}

}  // namespace
