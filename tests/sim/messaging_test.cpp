// Bridging to the Node Manager, the message queue, the SDR repository, the
// watchdog and the configuration-written notice.
#include <gtest/gtest.h>

#include <numeric>

#include "sim_client.h"

namespace {

using namespace simtest;

// Adds bytes [from, to) in an unsigned accumulator and keeps the low 8 bits; a checksummed IPMB
// span is valid when the result is 0. For example, 0x2C + 0xB8 + 0x1C = 0x100 gives 0. The value
// to must not exceed bytes.size().
uint8_t sum(const Bytes& bytes, size_t from, size_t to)
{
    return static_cast<uint8_t>(
        std::accumulate(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to), 0u));
}

// Send Message of the inner request 0xB8 0xC9 0x57 0x01 0x00 to 0x2C on
// channel 6, as the transport builds it.
const Bytes kSendToNodeManager = {0x18, 0x34, 0x06, 0x2C, 0xB8, 0x1C, 0x20,
                                  0xAA, 0xC9, 0x57, 0x01, 0x00, 0x15};
// Node Manager Get Device ID (netfn 0x06 LUN 0), bridged.
Bytes sendGetDeviceId()
{
    // Send Message (0x18 0x34) on channel 0x06, followed by an IPMB frame: responder 0x2C,
    // netfn/LUN 0x18, checksum, requester 0x20, sequence/LUN 0xAA, command 0x01 and a second
    // checksum.
    Bytes request{0x18, 0x34, 0x06, 0x2C, 0x18, 0x00, 0x20, 0xAA, 0x01, 0x00};
    // The first checksum makes 0x2C + 0x18 + it wrap to 0: the sum is 0x44, so the byte is 0xBC.
    request[5] = static_cast<uint8_t>(-(0x2C + 0x18));
    // The second checksum covers requester to command: 0x20 + 0xAA + 0x01 = 0xCB, so the byte is
    // 0x35.
    request[9] = static_cast<uint8_t>(-(0x20 + 0xAA + 0x01));
    return request;
}

// Each test gets a fresh BMC with default options. tx is declared after bmc because members are
// initialised in declaration order, so *bmc exists when inProcess is called.
class Messaging : public ::testing::Test {
protected:
    std::unique_ptr<sim::Bmc> bmc = sim::Bmc::create({});
    Transact tx = inProcess(*bmc);
};

TEST_F(Messaging, BridgedResponseIsQueuedInTheLayoutTheCoreReads)
{
    // Get Message Flags: bit 0 of byte 3 shows a queued message, and Get Message (0x33) answers
    // 0x80 when the queue is empty.
    EXPECT_EQ(*tx(kDefault, {0x18, 0x31}), (Bytes{0x18, 0x31, 0x00, 0x00}));
    EXPECT_EQ(*tx(kDefault, {0x18, 0x33}), (Bytes{0x18, 0x33, 0x80}));  // nothing queued

    // Send Message completes 0x00 at once; the Node Manager's answer is only put in the receive
    // queue.
    EXPECT_EQ(*tx(kDefault, sendGetDeviceId()), (Bytes{0x18, 0x34, 0x00}));
    EXPECT_EQ(*tx(kDefault, {0x18, 0x31}), (Bytes{0x18, 0x31, 0x00, 0x01}));
    Bytes message = *tx(kDefault, {0x18, 0x33});
    // Layout: netfn and command, completion, channel, then the IPMB response frame from its netfn
    // byte on.
    ASSERT_GE(message.size(), 12u);
    EXPECT_EQ(message[2], 0x00);
    EXPECT_EQ(message[3], 0x06);  // channel
    EXPECT_EQ(message[4], 0x1E);  // app response netfn, requester LUN 2
    // The first checksum covers the requester address 0x20, which is not in the message, plus the
    // netfn byte and the checksum itself.
    EXPECT_EQ(static_cast<uint8_t>(0x20 + message[4] + message[5]), 0);  // checksum 1
    EXPECT_EQ(message[6], 0x2C);                                         // responder
    EXPECT_EQ(message[7], 0xA8);                                         // sequence 0x2A, LUN 0
    EXPECT_EQ(message[8], 0x01);                                         // command
    EXPECT_EQ(message[9], 0x00);                                         // completion code
    EXPECT_EQ(sum(message, 6, message.size()), 0);                       // checksum 2
    // Get Message took the message off the queue, so the flags are clear again.
    EXPECT_EQ(*tx(kDefault, {0x18, 0x31}), (Bytes{0x18, 0x31, 0x00, 0x00}));

    // A command the Node Manager does not know is answered 0xC1 inside.
    EXPECT_EQ(completion(tx(kDefault, kSendToNodeManager)), 0x00);
    // Index 8 is the command byte, so this checks that the queued answer belongs to command 0xC9
    // of kSendToNodeManager.
    EXPECT_EQ((*tx(kDefault, {0x18, 0x33}))[8], 0xC9);
}

TEST_F(Messaging, SendMessageChecksBothChecksumsAndTheTarget)
{
    // Each variant breaks one thing. badFirst has a wrong first checksum and badSecond a wrong
    // second one. nobody moves the target to 0x2E and recomputes the first checksum (0x2E + 0xB8 =
    // 0xE6, so 0x1A), leaving only the address wrong. noChannel uses channel 3.
    Bytes badFirst = kSendToNodeManager;
    badFirst[5] ^= 1;
    Bytes badSecond = kSendToNodeManager;
    badSecond[12] ^= 1;  // the second checksum
    Bytes nobody = kSendToNodeManager;
    nobody[3] = 0x2E;
    nobody[5] = static_cast<uint8_t>(-(0x2E + 0xB8));
    Bytes noChannel = kSendToNodeManager;
    noChannel[2] = 0x03;
    EXPECT_EQ(completion(tx(kDefault, badFirst)), 0xCC);
    EXPECT_EQ(completion(tx(kDefault, badSecond)), 0xCC);
    // Only a well-formed frame to an address nobody answers gets 0x83; checksum errors and an
    // unknown channel get 0xCC.
    EXPECT_EQ(completion(tx(kDefault, nobody)), 0x83);
    EXPECT_EQ(completion(tx(kDefault, noChannel)), 0xCC);
    // A frame cut off after the requester address is too short and gets 0xC7.
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x34, 0x06, 0x2C, 0xB8, 0x1C, 0x20})), 0xC7);
    // None of the refused requests left anything in the queue.
    EXPECT_EQ(*tx(kDefault, {0x18, 0x31}), (Bytes{0x18, 0x31, 0x00, 0x00}));  // nothing queued
}

TEST_F(Messaging, OemQueueReadClearAndClearMessageFlags)
{
    // OEM 0xF0 0x01 reads the head of the queue without removing it and answers 0x80 when the
    // queue is empty. Its sequence byte 0xA8 sits at index 8, against 7 in Get Message.
    EXPECT_EQ(*tx(kDefault, {0xF0, 0x01, 0x00}), (Bytes{0xF0, 0x01, 0x80}));
    tx(kDefault, sendGetDeviceId());
    Bytes read = *tx(kDefault, {0xF0, 0x01, 0x00});
    EXPECT_EQ(read[2], 0x00);
    EXPECT_EQ(read[8], 0xA8);
    EXPECT_EQ((*tx(kDefault, {0xF0, 0x01, 0x00}))[8], 0xA8);  // reading leaves it queued
    // 0xF0 0x02 empties the queue, so the next read finds nothing; leaving out the data byte gives
    // 0xC7.
    EXPECT_EQ(completion(tx(kDefault, {0xF0, 0x02, 0x00})), 0x00);
    EXPECT_EQ(completion(tx(kDefault, {0xF0, 0x01, 0x00})), 0x80);
    EXPECT_EQ(completion(tx(kDefault, {0xF0, 0x01})), 0xC7);

    // Clear Message Flags with bit 0 empties the receive queue.
    tx(kDefault, sendGetDeviceId());
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x30, 0x01})), 0x00);
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x33})), 0x80);
}

TEST_F(Messaging, SdrRepositoryHoldsTheNodeManagerLocatorAndEndsWithTheVersion)
{
    // Get SDR Repository Info (storage netfn 0x0A shifted is 0x28): the record count is
    // little-endian at bytes 4..5.
    Bytes info = *tx(kDefault, {0x28, 0x20});
    ASSERT_EQ(info.size(), 17u);
    const int count = info[4] | (info[5] << 8);
    EXPECT_EQ(count, 4);

    // Walk the repository as the discovery does: header, then the OEM body.
    uint16_t id = 0;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        // A partial read at a non-zero offset needs the current reservation, so a new one is taken
        // for each record.
        Bytes reserve = *tx(kDefault, {0x28, 0x22});
        const uint8_t r0 = reserve[3], r1 = reserve[4];
        Bytes header = *tx(
            kDefault, {0x28, 0x23, r0, r1, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 5});
        ASSERT_EQ(header.size(), 10u);
        if (header[8] == 0xC0) {
            // Reads the body from offset 5 for header[9] bytes. The bytes at 5..8 must match
            // before the address at 10 and the channel in the high nibble of 11 are read.
            Bytes body = *tx(kDefault, {0x28, 0x23, r0, r1, static_cast<uint8_t>(id),
                                        static_cast<uint8_t>(id >> 8), 5, header[9]});
            ASSERT_EQ(completion(body), 0x00);
            if (body[5] == 0x57 && body[6] == 0x01 && body[7] == 0x00 && body[8] == 0x0D) {
                EXPECT_EQ(body[10], 0x2C);       // slave address
                EXPECT_EQ(body[11] >> 4, 0x06);  // channel
                found = true;
            }
        }
        // The next record's ID for the following pass; the loop also stops after count records.
        id = static_cast<uint16_t>(header[3] | (header[4] << 8));
    }
    EXPECT_TRUE(found);

    // The last record: the version text at 13.., its length at 9 less 3.
    Bytes reserve = *tx(kDefault, {0x28, 0x22});
    // ID 0xFFFF asks for the last record; asking for 0xFF bytes returns the whole record, which is
    // shorter.
    Bytes last = *tx(kDefault, {0x28, 0x23, reserve[3], reserve[4], 0xFF, 0xFF, 0x00, 0xFF});
    ASSERT_EQ(completion(last), 0x00);
    EXPECT_EQ(last[3], 0xFF);  // no next record
    EXPECT_EQ(last[4], 0xFF);
    // The length at index 9 counts bytes after the 5-byte header; 3 of them come before the text,
    // so the text starts at 5 + 5 + 3 = 13 and is last[9] - 3 long.
    EXPECT_EQ(std::string(last.begin() + 13, last.begin() + 13 + (last[9] - 3)), "SDR 2.15");
    EXPECT_EQ(last.size(), 13u + last[9] - 3);
}

TEST_F(Messaging, SdrReservationsAreCancelledByANewOneOrByForce)
{
    // Each new reservation cancels the one before it.
    Bytes first = *tx(kDefault, {0x28, 0x22});
    Bytes second = *tx(kDefault, {0x28, 0x22});
    EXPECT_NE(first, second);
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x23, first[3], first[4], 0, 0, 5, 4})), 0xC5);
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x23, second[3], second[4], 0, 0, 5, 4})), 0x00);
    // cancelSdrReservation cancels the current reservation without issuing a new one.
    bmc->cancelSdrReservation();
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x23, second[3], second[4], 0, 0, 0, 5})), 0xC5);
    // A whole-record read from offset 0 needs no reservation.
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x23, 0, 0, 0, 0, 0, 5})), 0x00);
    // A partial read at offset 3 without a reservation is refused 0xC5.
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x23, 0, 0, 0, 0, 3, 5})), 0xC5);
    // Records that are not there, reads past a record's end, bad lengths.
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x23, 0, 0, 0x34, 0x12, 0, 5})), 0xCB);
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x23, 0, 0, 0, 0, 0, 0xF0})), 0xCA);
    EXPECT_EQ(completion(tx(kDefault, {0x28, 0x23, 0, 0, 0, 0, 0})), 0xC7);
}

// With nodeManager off, the repository holds 3 records instead of 4, and Send Message to 0x2C is
// refused 0xCC.
TEST(NodeManagerOption, WithoutNodeManagerNoLocatorAndNoBridge)
{
    sim::Options options;
    options.nodeManager = false;
    auto bmc = sim::Bmc::create(options);
    auto tx = inProcess(*bmc);
    Bytes info = *tx(kDefault, {0x28, 0x20});
    EXPECT_EQ(info[4], 3);
    EXPECT_EQ(completion(tx(kDefault, kSendToNodeManager)), 0xCC);
}

TEST_F(Messaging, WatchdogSetAndResetAreRecorded)
{
    // Reset Watchdog (0x22) answers 0x80 before any Set. Set (0x24) takes exactly 6 data bytes, so
    // 5 bytes gives 0xC7 and 7 gives 0xC8.
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x22})), 0x80);  // never set
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x24, 0x04, 0x01, 0x0A, 0x10, 0x58})), 0xC7);
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x24, 0x04, 0x01, 0x0A, 0x10, 0x58, 0x02, 0x00})), 0xC8);
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x24, 0x04, 0x01, 0x0A, 0x10, 0x58, 0x02})), 0x00);
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x22})), 0x00);
    // Only the accepted Set and the Reset after it are counted; the refused requests and the early
    // reset are not.
    sim::WatchdogRecord record = bmc->watchdog();
    ASSERT_TRUE(record.settings);
    EXPECT_EQ(*record.settings, (std::array<uint8_t, 6>{0x04, 0x01, 0x0A, 0x10, 0x58, 0x02}));
    EXPECT_EQ(record.sets, 1);
    EXPECT_EQ(record.resets, 1);
}

TEST(Notices, ConfigurationWrittenNoticeIsRecordedPerModule)
{
    auto bmc = sim::Bmc::create({.profile = "dyad"});
    auto tx = inProcess(*bmc);
    // The two 16-bit halves must be equal and of an accepted value; 0x04 and 0x10 pass, while
    // 0x03, 0x20, 0x00 and a mismatched pair give 0xCC.
    EXPECT_EQ(completion(tx(kModule1, {0xF0, 0x1D, 0x00, 0x04, 0x00, 0x04})), 0x00);
    EXPECT_EQ(completion(tx(kModule1, {0xF0, 0x1D, 0x00, 0x10, 0x00, 0x10})), 0x00);
    for (const Bytes& bad :
         {Bytes{0xF0, 0x1D, 0x00, 0x03, 0x00, 0x03}, Bytes{0xF0, 0x1D, 0x00, 0x20, 0x00, 0x20},
          Bytes{0xF0, 0x1D, 0x00, 0x01, 0x00, 0x02}, Bytes{0xF0, 0x1D, 0x00, 0x00, 0x00, 0x00}})
        EXPECT_EQ(completion(tx(kModule1, bad)), 0xCC);
    EXPECT_EQ(completion(tx(kModule1, {0xF0, 0x1D, 0x00, 0x01})), 0xC7);
    // Accepted notices are kept per module in the order they came; module 0 got none.
    EXPECT_EQ(bmc->configNotices(sim::Module::Module1), (std::vector<uint8_t>{0x04, 0x10}));
    EXPECT_TRUE(bmc->configNotices(sim::Module::Module0).empty());
}

TEST_F(Messaging, UnknownCommandsAndShortRequests)
{
    // An unknown command and a response netfn (odd netfn 0x07, shifted to 0x1C) both get 0xC1.
    // 0x19 is netfn 0x06 with LUN 1 and is answered like Get Device ID.
    EXPECT_EQ(*tx(kDefault, {0x18, 0x99}), (Bytes{0x18, 0x99, 0xC1}));
    EXPECT_EQ(*tx(kDefault, {0x1C, 0x01}), (Bytes{0x1C, 0x01, 0xC1}));  // a response netfn
    EXPECT_EQ(*tx(kDefault, {0x19, 0x01}), (Bytes{0x19, 0x01, 0x00, 0x80, 0x81, 0x02, 0x15, 0x02, 0xBF, 0x9C,
                                                  0x3A, 0x00, 0x12, 0x05, 0x00, 0x03, 0x00, 0x00}));
    // An extra data byte gives 0xC8, and requests under two bytes get no answer.
    EXPECT_EQ(completion(tx(kDefault, {0x18, 0x01, 0x00})), 0xC8);  // longer than the command takes
    EXPECT_FALSE(tx(kDefault, {0x18}));
    EXPECT_FALSE(tx(kDefault, {}));
}

}  // namespace
