// The command table's length checks, its bounded field readers, and the
// holder of multi-request exchanges.
#include <gtest/gtest.h>

#include "command_table.h"
#include "exchange_hold.h"
#include "sim_client.h"

namespace {

using namespace simtest;

// Fixture for driving a bare CommandTable: tests register handlers on `table` and push each
// request through `run`, while `handled` records what the handlers were given.
class Table : public ::testing::Test {
protected:
    // The response bytes of one request through `table`.
    Bytes run(const Bytes& request)
    {
        // A fresh Context on each call, built over the fixture's profile, options and module
        // state; its remaining fields are zero or null.
        sim::Context ctx{profile, options, module, 0, nullptr, 0};
        // The response echoes the request's first two bytes, then the completion code, then any
        // data. The table is keyed by netfn 0x06 while the request starts with 0x18, which is 0x06
        // shifted left by two.
        return sim::dispatch(table, ctx, kDefault, request);
    }

    sim::Profile profile;
    sim::Options options;
    sim::ModuleState module;
    sim::CommandTable table;
    std::vector<Bytes> handled;  // the data each handler call saw
};

TEST_F(Table, RequestsOutsideTheRegisteredLengthNeverReachTheHandler)
{
    // Records the request data, which excludes the two header bytes, and answers success with the
    // single byte 0x42.
    auto record = [this](sim::Context&, const sim::Request& request) {
        handled.emplace_back(request.data.begin(), request.data.end());
        return sim::Reply::ok({0x42});
    };
    table.add(0x06, 0x01, sim::exactly(0), record);
    table.add(0x06, 0x24, sim::exactly(2), record);
    table.add(0x3E, 0x34, sim::atLeast(1), record);                   // any other phase
    // When the first data byte is 0x01, these bounds replace atLeast(1). They count the selector
    // byte itself: {0x01, 1, 2, 3} is 4 bytes and passes, while {0x01} alone is 1 byte and gets
    // 0xC7.
    table.addSelector(0x3E, 0x34, 0x01, sim::between(2, 4), record);  // phase 1
    struct Case {
        Bytes request;
        Bytes response;
        bool handled;
    };
    // Too few data bytes give 0xC7, too many give 0xC8, and an unregistered command gives 0xC1.
    // For example, {0x18, 0x01, 0x00} carries one byte against exactly(0), so it gets 0xC8.
    const Case cases[] = {
        {{0x18, 0x01}, {0x18, 0x01, 0x00, 0x42}, true},
        {{0x18, 0x01, 0x00}, {0x18, 0x01, 0xC8}, false},
        {{0x18, 0x24, 0x01}, {0x18, 0x24, 0xC7}, false},
        {{0x18, 0x24, 0x01, 0x02}, {0x18, 0x24, 0x00, 0x42}, true},
        {{0x18, 0x24, 0x01, 0x02, 0x03}, {0x18, 0x24, 0xC8}, false},
        {{0xF8, 0x34}, {0xF8, 0x34, 0xC7}, false},
        {{0xF8, 0x34, 0x07}, {0xF8, 0x34, 0x00, 0x42}, true},
        {{0xF8, 0x34, 0x01}, {0xF8, 0x34, 0xC7}, false},
        {{0xF8, 0x34, 0x01, 1, 2, 3}, {0xF8, 0x34, 0x00, 0x42}, true},
        {{0xF8, 0x34, 0x01, 1, 2, 3, 4}, {0xF8, 0x34, 0xC8}, false},
        {{0x18, 0x99}, {0x18, 0x99, 0xC1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.request));
        // Cleared per case, so the count below reflects only this request.
        handled.clear();
        EXPECT_EQ(run(c.request), c.response);
        // ASSERT rather than EXPECT, so handled[0] is never read when the handler did not run.
        ASSERT_EQ(handled.size(), c.handled ? 1u : 0u);
        if (c.handled) {
            EXPECT_EQ(handled[0], Bytes(c.request.begin() + 2, c.request.end()));
        }
    }
}

TEST_F(Table, LittleEndianReadersNeverReadPastTheRequest)
{
    // A handler whose fields depend on the data: a 16-bit count at 0, then a
    // 32-bit value after `count` bytes.
    table.add(0x0A, 0x10, sim::between(2, 16), [](sim::Context&, const sim::Request& request) {
        // With {0x01, 0x00, 0xFF, ...}, skip is 1, so the 32-bit value starts at offset 3 and the
        // 0xFF is stepped over.
        const uint16_t skip = sim::le16(request.data, 0);
        const uint32_t value = sim::le32(request.data, 2 + skip);
        // The low and high bytes of the value. For 0x44332211 that gives 0x11 and 0x44.
        return sim::Reply::ok({static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 24)});
    });
    EXPECT_EQ(run({0x28, 0x10, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44}), (Bytes{0x28, 0x10, 0x00, 0x11, 0x44}));
    EXPECT_EQ(run({0x28, 0x10, 0x01, 0x00, 0xFF, 0x11, 0x22, 0x33, 0x44}),
              (Bytes{0x28, 0x10, 0x00, 0x11, 0x44}));
    // Only three bytes remain where four are needed, so dispatch answers 0xC7 and nothing past the
    // request is read.
    EXPECT_EQ(run({0x28, 0x10, 0x00, 0x00, 0x11, 0x22, 0x33}), (Bytes{0x28, 0x10, 0xC7}));
    // A skip of 0xFFFF puts the read at offset 65537, far past the data, which also yields 0xC7.
    EXPECT_EQ(run({0x28, 0x10, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44}), (Bytes{0x28, 0x10, 0xC7}));
    EXPECT_EQ(run({0x28, 0x10, 0x10, 0x00}), (Bytes{0x28, 0x10, 0xC7}));
}

TEST(ExchangeHold, AReservationCancelsTheOneBefore)
{
    sim::ExchangeHold reservation(sim::ExchangeHold::Kind::Reservation);
    EXPECT_EQ(reservation.holder(0), 0);
    EXPECT_FALSE(reservation.holds(0, 0));
    const uint16_t first = *reservation.take(0);
    // A second take supersedes the first, so `first` stops holding at 1000.
    const uint16_t second = *reservation.take(1000);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, first);
    EXPECT_FALSE(reservation.holds(first, 1000));
    EXPECT_TRUE(reservation.holds(second, 10'000'000));  // reservations do not time out
    // Release takes effect only for the current holder's ID.
    reservation.release(first);                          // not the holder: nothing changes
    EXPECT_TRUE(reservation.holds(second, 0));
    reservation.cancel();
    EXPECT_FALSE(reservation.holds(second, 0));
    // IDs wrap around without ever being 0.
    for (int i = 0; i < 70000; ++i)
        EXPECT_NE(*reservation.take(0), 0);
}

TEST(ExchangeHold, ALockHasOneHolderUntilReleasedOrLeftForItsTimeOut)
{
    // The time-out uses the same units as the times passed to take, holds and holder.
    sim::ExchangeHold lock(sim::ExchangeHold::Kind::Lock, 60000);
    const uint16_t holder = *lock.take(1000);
    EXPECT_EQ(lock.take(2000), std::nullopt);
    EXPECT_TRUE(lock.holds(holder, 50000));  // a request of the holder keeps it
    // The hold at 50000 restarted the time-out, so the lock stays taken until 50000 + 60000 =
    // 110000. That is why 109999 still shows the holder and 110000 frees it.
    EXPECT_EQ(lock.take(100000), std::nullopt);
    EXPECT_EQ(lock.holder(109999), holder);
    // Left alone for the time-out: free, and the old holder holds nothing.
    const uint16_t next = *lock.take(110000);
    EXPECT_NE(next, holder);
    EXPECT_FALSE(lock.holds(holder, 110000));
    // A stale holder's release changes nothing. Only the new holder's release at 233 frees the
    // lock.
    lock.release(holder);
    EXPECT_EQ(lock.holder(110000), next);
    lock.release(next);
    EXPECT_EQ(lock.holder(110000), 0);
    EXPECT_TRUE(lock.take(110000));

    // Without a time-out the lock never frees itself: even a take at UINT64_MAX is refused, and
    // only cancel frees it.
    sim::ExchangeHold forever(sim::ExchangeHold::Kind::Lock);
    const uint16_t kept = *forever.take(0);
    EXPECT_EQ(forever.take(UINT64_MAX), std::nullopt);
    forever.cancel();
    EXPECT_NE(forever.take(0), std::nullopt);
    EXPECT_FALSE(forever.holds(kept, 0));
}

}  // namespace
