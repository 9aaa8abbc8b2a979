// Configuration transfer: chunking, the start retries while the BMC is busy,
// the prepare and completion polls with their waits, the end request after a
// failure, the returned document (growth, terminating NUL, size bound), the
// configuration-written notice and the message flags.
#include <malloc.h>

#include <cstring>

#include <json-c/json.h>

#include "command_fixture.h"

namespace coretest {
namespace {

// A valid section document of exactly `length` bytes.
std::string documentOfLength(size_t length)
{
    // Head and tail together take 24 bytes, so the filler is length minus 24 and the stored value
    // of "k" has length - 24 characters: 40 gives 16 'x', which the chunking test checks.
    const std::string head = "{\"BASICCONFIG\":{\"k\":\"";
    const std::string tail = "\"}}";
    return head + std::string(length - head.size() - tail.size(), 'x') + tail;
}

// Releases a document buffer handed out by getBmcBackupData with std::free, so each test frees it
// even when an ASSERT returns early.
struct Freer {
    void operator()(char* p) const { std::free(p); }
};
using Document = std::unique_ptr<char, Freer>;

class TransferTest : public CoreTest {
protected:
    // The write requests (phase 1) the simulator received.
    std::vector<Bytes> writes() const
    {
        std::vector<Bytes> out;
        for (const Bytes& r : requests()) {
            // 0xF8 is netfn 0x3E in the upper six bits of the first byte, as the faults name it;
            // byte 2 is the transfer phase, and phase 1 of command 0x34 carries the document
            // chunks.
            if (r[0] == 0xF8 && r[1] == 0x34 && r[2] == 1)
                out.push_back(r);
        }
        return out;
    }

    // Counts requests of netfn 0x3E by command and phase. For 0x34 (write) the phases are 0 start,
    // 1 chunk, 2 end, 3 completion poll; for 0x35 (read) they are 0 start, 1 prepare poll, 2
    // chunk, 3 end.
    int countRequests(uint8_t command, uint8_t phase) const
    {
        int n = 0;
        for (const Bytes& r : requests())
            n += (r[0] == 0xF8 && r[1] == command && r.size() > 2 && r[2] == phase) ? 1 : 0;
        return n;
    }

    // BASICCONFIG.k of the simulator's section 0 document.
    std::string storedValue(sim::Module module) const
    {
        // A document that does not parse, or has no BASICCONFIG.k, gives "<missing>", which is how
        // an untouched module shows.
        json_object* doc = json_tokener_parse(bmc_->document(0, module).c_str());
        json_object* section = nullptr;
        json_object* value = nullptr;
        std::string text = "<missing>";
        if (doc && json_object_object_get_ex(doc, "BASICCONFIG", &section) &&
            json_object_object_get_ex(section, "k", &value))
            text = json_object_get_string(value);
        json_object_put(doc);
        return text;
    }
};

TEST_F(TransferTest, WriteIsChunkedIn16ByteRequests)
{
    // Each write is an 8-byte header plus at most 16 document bytes, so 33 bytes go as 16+16+1
    // data bytes, giving requests of 24, 24 and 9.
    struct Case {
        size_t length;
        std::vector<size_t> requestLengths;
    } cases[] = {
        {40, {24, 24, 16}},
        {32, {24, 24}},
        {33, {24, 24, 9}},
        {31, {24, 23}},
    };
    for (const Case& c : cases) {
        simulate("standard");
        const std::string text = documentOfLength(c.length);
        ASSERT_EQ(setBmcBackupData(0, text.c_str()), 0) << c.length;
        const std::vector<Bytes> sent = writes();
        ASSERT_EQ(sent.size(), c.requestLengths.size()) << c.length;
        std::string carried;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].size(), c.requestLengths[i]) << c.length << " chunk " << i;
            // Bytes 4 to 7 hold the chunk's offset in little-endian order; the document bytes
            // follow from byte 8 on.
            const uint32_t offset = sent[i][4] | sent[i][5] << 8 | sent[i][6] << 16 | sent[i][7] << 24;
            EXPECT_EQ(offset, 16 * i);
            carried.append(sent[i].begin() + 8, sent[i].end());
        }
        EXPECT_EQ(carried, text);
        // The stored value drops the 24 bytes of JSON around the filler.
        EXPECT_EQ(storedValue(sim::Module::Default), std::string(text.size() - 24, 'x')) << c.length;
        EXPECT_EQ(countRequests(0x34, 2), 1) << "end";
    }
}

TEST_F(TransferTest, EmptyTextSendsOneWriteOfLength8)
{
    simulate("standard");
    // An empty text still sends one header-only write, while a null text fails with -1.
    setBmcBackupData(0, "");
    const std::vector<Bytes> sent = writes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 8u);
    EXPECT_EQ(setBmcBackupData(0, nullptr), -1);
}

TEST_F(TransferTest, SectionRoundTripsThroughTheSimulator)
{
    simulate("dyad");
    for (uint8_t section : {0, 1, 2, 3, 4}) {
        char* raw = nullptr;
        ASSERT_EQ(getBmcBackupData(section, &raw), 0) << int(section);
        Document original(raw);
        EXPECT_EQ(std::string(raw), bmc_->document(section)) << int(section);
    }
    const std::string changed = documentOfLength(333);
    // Module 1 takes the write, and module 0's document must stay without the key.
    setBmcModule(1);
    ASSERT_EQ(setBmcBackupData(0, changed.c_str()), 0);
    clearBmcModule();
    // The BMC applies the written keys to its section.
    EXPECT_EQ(storedValue(sim::Module::Module1), std::string(333 - 24, 'x'));
    EXPECT_EQ(storedValue(sim::Module::Module0), "<missing>");
    setBmcModule(1);
    char* raw = nullptr;
    ASSERT_EQ(getBmcBackupData(0, &raw), 0);
    Document readBack(raw);
    clearBmcModule();
    EXPECT_EQ(std::string(raw), bmc_->document(0, sim::Module::Module1));
}

TEST_F(TransferTest, FiveBusyStartsReturn1AfterFourWaitsWithoutEndRequest)
{
    for (bool write : {false, true}) {
        simulate("standard");
        clock_->clearWaits();
        fs::remove(logPath());
        const uint8_t command = write ? 0x34 : 0x35;
        // CC 0x80 (busy) on every start attempt, without end: each of the five starts makes ten
        // core attempts, giving 50 requests with a 2000 ms wait between starts (four waits), and
        // result 1 without an end request.
        bmc_->addFault(fault(0x3E, command, 0x80, -1, 0));
        int result;
        if (write) {
            result = setBmcBackupData(0, "{}");
        } else {
            char* raw = nullptr;
            result = getBmcBackupData(0, &raw);
            Document doc(raw);
            // The read side hands out its buffer before the start, so the caller frees it even on
            // a busy result.
            ASSERT_NE(raw, nullptr) << "the buffer is handed out also when busy";
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(clock_->waits(), Waits(4, 2000));
        // Each start is retried ten times by the command core.
        EXPECT_EQ(countRequests(command, 0), 50);
        EXPECT_EQ(bmc_->exchanges().size(), 50u) << "no end request";
        EXPECT_EQ(logCount(write ? "SetBmcBackupData bmcCommand(start) retry timeout : 5"
                                 : "GetBmcBackupData bmcCommand(start) retry timeout : 5"),
                  1);
        // One log line per start, written at its tenth attempt (count 9).
        EXPECT_EQ(logCount("retry!!! CC:[80] count:[9]"), 5);
    }
}

TEST_F(TransferTest, BusyThenFreeStartGoesOn)
{
    simulate("standard");
    // Only the ten attempts of the first start are busy, so the second start succeeds after one
    // 2000 ms wait.
    bmc_->addFault(fault(0x3E, 0x35, 0x80, 10, 0));  // one core request of ten attempts
    char* raw = nullptr;
    EXPECT_EQ(getBmcBackupData(0, &raw), 0);
    Document doc(raw);
    EXPECT_EQ(std::string(raw), bmc_->document(0));
    EXPECT_EQ(clock_->waits().front(), 2000u);
}

TEST_F(TransferTest, OtherStartFailureEndsAtOnce)
{
    simulate("standard");
    // A completion code other than busy ends the transfer after the core's ten attempts, without
    // waiting and without an end request, because nothing was started.
    bmc_->addFault(fault(0x3E, 0x34, 0xCC, -1, 0));
    EXPECT_EQ(setBmcBackupData(0, "{}"), -1);
    EXPECT_EQ(countRequests(0x34, 0), 10);
    EXPECT_EQ(countRequests(0x34, 2), 0);
    EXPECT_EQ(logCount("setBmcBackup bmcCommand(start) error : -1"), 1);
    EXPECT_TRUE(clock_->waits().empty());
}

TEST_F(TransferTest, PrepareFailureAndTimeoutStillSendTheEndRequest)
{
    // State 2: end request, -1.
    simulate("standard");
    sim::Fault failState;
    failState.netfn = 0x3E;
    failState.command = 0x35;
    failState.phase = 1;
    failState.action = sim::Fault::Action::FailState;
    failState.times = -1;
    bmc_->addFault(failState);
    char* raw = nullptr;
    // A failed prepare state sends the end request (phase 3) and reads no chunks.
    EXPECT_EQ(getBmcBackupData(0, &raw), -1);
    std::free(raw);
    EXPECT_EQ(countRequests(0x35, 3), 1);
    EXPECT_EQ(countRequests(0x35, 2), 0);
    EXPECT_EQ(logCount("GetBmcBackupData Prep error"), 1);

    // Never ready: 20 polls, each followed by 1000 ms, end request, -1.
    simulate("standard", "", 1000);
    clock_->clearWaits();
    raw = nullptr;
    EXPECT_EQ(getBmcBackupData(0, &raw), -1);
    std::free(raw);
    // Each of the 20 prepare polls is followed by a 1000 ms wait before the transfer gives up.
    EXPECT_EQ(countRequests(0x35, 1), 20);
    EXPECT_EQ(clock_->waits(), Waits(20, 1000));
    EXPECT_EQ(countRequests(0x35, 3), 1);
    EXPECT_EQ(logCount("GetBmcBackupData retry count over : 20"), 1);
}

TEST_F(TransferTest, ReadFailureMidwaySendsTheEndRequest)
{
    simulate("standard");
    // A CC 0xC1 failure on the chunk reads (phase 2) must still end the transfer once.
    sim::Fault f = fault(0x3E, 0x35, 0xC1, -1, 2);
    bmc_->addFault(f);
    char* raw = nullptr;
    EXPECT_EQ(getBmcBackupData(0, &raw), -1);
    Document doc(raw);
    EXPECT_EQ(countRequests(0x35, 3), 1);
    EXPECT_EQ(logCount("bmcCommand(read) error : -1"), 1);
}

// A BMC of the test's own for the read side: the document in chunks, with
// the last-chunk flag where the test wants it.
class ReadServer {
public:
    explicit ReadServer(std::string text, bool signalLast = true)
        : text_(std::move(text)), signalLast_(signalLast)
    {}
    bool operator()(uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response)
    {
        // Every reply echoes the first two request bytes with completion code 0; requests other
        // than 0x35 get only these three bytes.
        response = {request[0], request[1], 0x00};
        if (request[1] != 0x35)
            return true;
        switch (request[2]) {
        case 0:
            response.push_back(0x07);
            break;  // handle
        case 1:
            response.push_back(0x00);
            break;  // ready
        case 2: {
            const uint32_t offset = request[4] | request[5] << 8 | request[6] << 16 | request[7] << 24;
            ++reads;
            // The last flag is set on the chunk that reaches the end: for 2100 bytes the chunk at
            // offset 2096 is the 132nd read.
            const bool last = signalLast_ && offset + 16 >= text_.size();
            response.push_back(last ? 1 : 0);
            for (uint32_t i = 0; i < 16; ++i)
                response.push_back(offset + i < text_.size() ? static_cast<uint8_t>(text_[offset + i]) : 0);
            break;
        }
        case 3:
            ++ends;
            break;
        }
        return true;
    }
    int reads = 0;
    int ends = 0;

private:
    std::string text_;
    bool signalLast_;
};

TEST_F(TransferTest, DocumentOf2100BytesGrowsTheBufferOnce)
{
    auto server = std::make_shared<ReadServer>(std::string(2100, 'a'));
    serve([server](uint32_t c, std::span<const uint8_t> r, std::vector<uint8_t>& o) {
        return (*server)(c, r, o);
    });
    char* raw = nullptr;
    ASSERT_EQ(getBmcBackupData(0, &raw), 0);
    Document doc(raw);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::string(raw), std::string(2100, 'a'));
    // 2100 bytes plus the NUL do not fit 2048, so the buffer grows once and its usable size stays
    // in [3072, 4096).
    const size_t usable = malloc_usable_size(raw);
    EXPECT_GE(usable, 3072u);
    EXPECT_LT(usable, 4096u);
    EXPECT_EQ(server->reads, 132);
    EXPECT_EQ(server->ends, 1);
}

TEST_F(TransferTest, FullLastChunkStillEndsWithNul)
{
    // Lengths that are multiples of 16 fill the last chunk completely, so the terminating NUL
    // needs a byte beyond the carried data.
    for (size_t length : {16u, 2048u, 3072u}) {
        auto server = std::make_shared<ReadServer>(std::string(length, 'b'));
        serve([server](uint32_t c, std::span<const uint8_t> r, std::vector<uint8_t>& o) {
            return (*server)(c, r, o);
        });
        char* raw = nullptr;
        ASSERT_EQ(getBmcBackupData(0, &raw), 0);
        Document doc(raw);
        EXPECT_EQ(std::strlen(raw), length);
        EXPECT_GT(malloc_usable_size(raw), length);
    }
}

TEST_F(TransferTest, DocumentWithoutLastChunkStopsAtTheSizeBound)
{
    auto server = std::make_shared<ReadServer>("endless", false);
    serve([server](uint32_t c, std::span<const uint8_t> r, std::vector<uint8_t>& o) {
        return (*server)(c, r, o);
    });
    char* raw = nullptr;
    EXPECT_EQ(getBmcBackupData(0, &raw), -1);
    Document doc(raw);
    ASSERT_NE(raw, nullptr);
    // Without a last flag, reading stops at the size bound: 1048576 / 16 = 65536 chunks, then one
    // end request and -1.
    EXPECT_EQ(server->reads, static_cast<int>(CORVANE_MAX_DOCUMENT_SIZE / 16));
    EXPECT_EQ(server->ends, 1);
    // The partial document is still handed out and ends at the first zero padding byte.
    EXPECT_STREQ(raw, "endless");
    EXPECT_EQ(logCount("document exceeds 1048576 bytes without its last chunk"), 1);
}

TEST_F(TransferTest, CompletionPoll)
{
    // A 5-byte answer with state 0 is not "done": 90 polls, 90 waits, -1.
    int polls = 0;
    uint8_t state = 0;
    size_t answerLength = 5;
    // State and answerLength are captured by reference, so the later cases change the polls'
    // answer without serving anew. Requests other than completion polls get 4 bytes with 0x05 as
    // the fourth.
    serve([&](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        response = {request[0], request[1], 0x00, 0x05};
        if (request[1] == 0x34 && request[2] == 3) {
            ++polls;
            response.assign(answerLength, 0);
            response[0] = request[0];
            response[1] = request[1];
            response[3] = state;
        }
        return true;
    });
    // A 5-byte answer with state 0 does not count as done: 90 polls, each followed by 1000 ms,
    // then -1.
    EXPECT_EQ(setBmcBackupData(0, "{}"), -1);
    EXPECT_EQ(polls, 90);
    EXPECT_EQ(clock_->waits(), Waits(90, 1000));
    EXPECT_EQ(logCount("setBmcBackup comp retry count over : 90"), 1);

    // A 4-byte answer with state 2 fails at once.
    polls = 0;
    answerLength = 4;
    state = 2;
    EXPECT_EQ(setBmcBackupData(0, "{}"), -1);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(logCount("Comp error is_comp : 2"), 1);

    state = 0;
    polls = 0;
    // A 4-byte answer with state 0 is done at the first poll.
    EXPECT_EQ(setBmcBackupData(0, "{}"), 0);
    EXPECT_EQ(polls, 1);
}

TEST_F(TransferTest, WriteFailureSkipsTheCompletionPollButSendsTheEnd)
{
    simulate("standard");
    // A failure on the first chunk stops the later chunks and the completion poll, but the end
    // request (phase 2) is still sent.
    bmc_->addFault(fault(0x3E, 0x34, 0xC1, -1, 1));
    EXPECT_EQ(setBmcBackupData(0, documentOfLength(40).c_str()), -1);
    EXPECT_EQ(countRequests(0x34, 1), 10) << "the first chunk, with the core's attempts";
    EXPECT_EQ(countRequests(0x34, 2), 1);
    EXPECT_EQ(countRequests(0x34, 3), 0);
}

TEST_F(TransferTest, InvalidDocumentIsRefusedByTheBmc)
{
    simulate("standard");
    const std::string before = bmc_->document(0);
    // The BMC keeps its document when the text is not JSON.
    EXPECT_EQ(setBmcBackupData(0, "{not json"), -1);
    EXPECT_EQ(bmc_->document(0), before);
}

TEST_F(TransferTest, ConfigurationWrittenNotice)
{
    simulate("dyad");
    for (int index = 0; index <= 4; ++index)
        EXPECT_EQ(setCorvaneFlag(index), 0);
    std::vector<Bytes> notices;
    for (const Bytes& r : requests())
        notices.push_back(r);
    ASSERT_EQ(notices.size(), 5u);
    for (int index = 0; index <= 4; ++index) {
        const uint8_t bit = static_cast<uint8_t>(1 << index);
        // The notice for index n carries bit 1 << n twice, for example 0x08 for index 3; 0xF0 is
        // netfn 0x3C in the upper six bits.
        EXPECT_EQ(notices[index], (Bytes{0xF0, 0x1D, 0x00, bit, 0x00, bit}));
    }
    EXPECT_EQ(getResultBmcFlag(), 0);

    bmc_->addFault(fault(0x3C, 0x1D, 0xC1, -1));
    EXPECT_EQ(setCorvaneFlag(3), -1);
    EXPECT_EQ(logCount("Failed to Set BMC Config flag Command.(3)"), 1);
    // A failed notice is reported once by getResultBmcFlag, which then reads 0 again.
    EXPECT_EQ(getResultBmcFlag(), -1);
    EXPECT_EQ(getResultBmcFlag(), 0);

    bmc_->clearExchanges();
    // Indices outside 0 to 4 are refused before any request is sent.
    EXPECT_EQ(setCorvaneFlag(5), -1);
    EXPECT_EQ(setCorvaneFlag(-1), -1);
    EXPECT_TRUE(bmc_->exchanges().empty());
    EXPECT_EQ(getResultBmcFlag(), 0) << "a refused index is not a failed notice";
}

TEST_F(TransferTest, MessageFlags)
{
    simulate("standard");
    uint8_t flags = 0xEE;
    ASSERT_EQ(get_GetMessageFlag(&flags), 0);
    // 0x18 is netfn 0x06 (App) in the upper six bits; 0x31 is Get Message Flags and 0x30 is Clear
    // Message Flags, which carries the flags to clear.
    EXPECT_EQ(requests().back(), (Bytes{0x18, 0x31}));
    flags = 0x03;
    ASSERT_EQ(clear_MessageFlag(&flags), 0);
    EXPECT_EQ(requests().back(), (Bytes{0x18, 0x30, 0x03}));
    EXPECT_EQ(get_GetMessageFlag(nullptr), -1);
    EXPECT_EQ(clear_MessageFlag(nullptr), -1);
}

}  // namespace
}  // namespace coretest
