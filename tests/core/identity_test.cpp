// Device identity: the device kind and every flag per simulated profile, the
// product ID, the module retries of initializeCorvane, the firmware revision,
// the SDR version and the on-demand support queries.
#include <cstring>

#include "command_fixture.h"

namespace coretest {
namespace {

// Nine int fields and nothing else, so operator== below can compare raw bytes with no padding
// between members; a field of another type could bring padding bytes into that comparison.
struct Flags {
    int kind;
    // Holds the value of is_DyadSeries(), which the table below expects as 3, 1 or 2 for the three
    // dyad profiles and 0 for every other profile.
    int dyad;
    int json;
    int ipv6;
    int monitoring;
    int pescaD;
    int pesca2D;
    int newFormats;  // all four new-format queries
    int miscOverwrite;
};

// Reads every identity query after initializeCorvane and packs them with the kind the caller got.
// The four new-format queries become one field, so their agreement is checked here: a mismatch
// fails the test at this call rather than showing up as a different Flags value.
Flags currentFlags(int kind)
{
    const int formats[4] = {is_NetworkAlNewFormat(), is_SnmpCnNewFormat(), is_SmtpSubjectNewFormat(),
                            is_SmtpUserNewFormat()};
    EXPECT_TRUE(formats[0] == formats[1] && formats[1] == formats[2] && formats[2] == formats[3]);
    // Aggregate initialisation is positional, so this order must follow the member order of Flags.
    return {kind,         is_DyadSeries(), is_JsonFormat(),
            is_Ipv6(),    is_Monitoring(), is_PescaDSeries(),
            is_Pesca2D(), formats[0],      is_MiscOverwriteOldSelDef()};
}

// Compares all sizeof(Flags) bytes, which is only a field-by-field comparison while Flags holds
// ints alone.
bool operator==(const Flags& a, const Flags& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Lets gtest print both values when EXPECT_EQ on Flags fails, with the field names of the table
// header.
std::ostream& operator<<(std::ostream& out, const Flags& f)
{
    return out << "kind " << f.kind << " dyad " << f.dyad << " json " << f.json << " ipv6 " << f.ipv6
               << " monitoring " << f.monitoring << " pescaD " << f.pescaD << " pesca2D " << f.pesca2D
               << " newFormats " << f.newFormats << " misc " << f.miscOverwrite;
}

TEST_F(CoreTest, EveryProfileIsIdentifiedWithItsKindAndFlags)
{
    // An empty productId keeps the profile's own product ID, and the test then checks only its
    // length.
    struct Case {
        const char* profile;
        const char* productId;
        Flags flags;
    } cases[] = {
        //                              kind dyad json ipv6 mon  D   2D  new misc
        {"standard", "", {1, 0, 0, 0, 0, 0, 0, 0, 0}},  {"standard2", "", {2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"dyad", "", {3, 3, 1, 1, 0, 0, 0, 1, 1}},      {"dyad1", "", {3, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"dyad2", "", {3, 2, 0, 1, 0, 0, 0, 0, 0}},     {"brevon", "", {4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"pesca", "0700", {5, 0, 0, 0, 1, 0, 0, 0, 0}}, {"pesca", "071B", {5, 0, 0, 0, 1, 1, 1, 0, 0}},
        {"pesca", "0748", {5, 0, 0, 0, 1, 1, 0, 0, 0}}, {"pesca", "060C", {5, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Each case resets the core state first, so flags left by the previous profile cannot satisfy
    // this row.
    for (const Case& c : cases) {
        corvane::resetCoreState();
        // The four pesca rows differ only in product ID: 0700 sets monitoring alone, 071B adds
        // both Pesca flags, 0748 adds only the D flag, and 060C sets none of the three.
        simulate(c.profile, c.productId);
        const int kind = initializeCorvane(0);
        EXPECT_EQ(currentFlags(kind), c.flags) << c.profile << " " << c.productId;
        EXPECT_EQ(getDeviceKind(), kind);
        // Only rows that name a product ID check its text. Every row checks that it has four
        // characters.
        if (*c.productId) {
            EXPECT_STREQ(getProductId(), c.productId);
        }
        EXPECT_EQ(strlen(getProductId()), 4u) << c.profile;
    }
}

// There is no resetCoreState between identifications, so initializeCorvane itself must clear the
// flags that the dyad profile set when a standard BMC is identified next.
TEST_F(CoreTest, IdentifyingAnotherBmcSetsTheFormatsAfresh)
{
    corvane::resetCoreState();
    simulate("standard");
    ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_STANDARD);
    simulate("dyad");
    ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_DYAD);
    EXPECT_EQ(is_NetworkAlNewFormat(), 1);
    EXPECT_EQ(is_JsonFormat(), 1);
    simulate("standard");
    ASSERT_EQ(initializeCorvane(0), CORVANE_KIND_STANDARD);
    EXPECT_EQ(is_NetworkAlNewFormat(), 0);
    EXPECT_EQ(is_JsonFormat(), 0);
    // Nor the two-module generation.
    EXPECT_EQ(is_DyadSeries(), 0);
    EXPECT_EQ(is_MiscOverwriteOldSelDef(), 0);
}

// Bytes 13 and 12 of the answer (0x07, 0x1A) become "071A": high byte first, two upper-case hex
// digits each. The device ID 0x84 comes from the pesca profile.
TEST_F(CoreTest, ProductIdIsUpperCaseHexHighByteFirst)
{
    simulate("pesca", "071A");
    uint8_t deviceId = 0;
    ASSERT_EQ(getDeviceID(&deviceId), 0);
    EXPECT_EQ(deviceId, 0x84);
    EXPECT_STREQ(getProductId(), "071A");
    // The last exchange is the Get Device ID answer that filled the product ID.
    const Bytes response = *bmc_->exchanges().back().response;
    EXPECT_EQ(response[13], 0x07);
    EXPECT_EQ(response[12], 0x1A);
}

TEST_F(CoreTest, GetDeviceIdLengthsAndTheModuleRetries)
{
    // Accepted lengths 14, 18 and 22; a 15-byte answer is refused.
    for (size_t length : {14u, 18u, 22u, 15u, 13u}) {
        // The handler echoes the first two request bytes and leaves the completion code (byte 2)
        // at zero, so only the answer length decides acceptance.
        serve([length](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
            response.assign(length, 0);
            response[0] = request[0];
            response[1] = request[1];
            response[3] = 0x80;
            return true;
        });
        uint8_t deviceId = 0;
        const bool valid = length == 14 || length == 18 || length == 22;
        EXPECT_EQ(getDeviceID(&deviceId), valid ? 0 : -1) << length;
    }
    // Only the 15- and 13-byte answers are refused, and each logs once.
    EXPECT_EQ(logCount("Response Data size is invalid."), 2);

    // A refused answer on every route: default, module 0, module 1, then -1.
    fs::remove(logPath());
    // Records the route code of every exchange, so the order of the fallback routes can be
    // checked.
    std::vector<uint32_t> codes;
    serve([&codes](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        codes.push_back(code);
        response.assign(15, 0);
        response[0] = request[0];
        response[1] = request[1];
        return true;
    });
    EXPECT_EQ(initializeCorvane(0), -1);
    // The default route is tried first, then the two module routes, each once.
    EXPECT_EQ(codes, (std::vector<uint32_t>{0x810C2004u, 0x810C3C44u, 0x810C3C48u}));
    // A single error line for the whole failed sequence, not one per route.
    EXPECT_EQ(logCount("getDeviceID Error"), 1);
    // A failed identification leaves the kind at 0.
    EXPECT_EQ(getDeviceKind(), 0);
}

TEST_F(CoreTest, SecondModuleAnswersWhenTheDefaultRouteDoesNot)
{
    simulate("dyad");
    sim::Fault f;
    f.netfn = 0x06;
    f.command = 0x01;
    f.module = sim::Module::Default;
    f.action = sim::Fault::Action::NoAnswer;
    f.times = 3;  // the transport's three attempts on the default route
    bmc_->addFault(f);
    // The three lost default attempts push identification onto a module route, and the dyad
    // profile is still recognised there.
    EXPECT_EQ(initializeCorvane(0), CORVANE_KIND_DYAD);
    EXPECT_EQ(is_DyadSeries(), 3);
    // The selection is cleared once identified.
    bmc_->clearExchanges();
    uint8_t id;
    getDeviceID(&id);
    // After identification, a plain getDeviceID goes out on the default route code again.
    EXPECT_EQ(bmc_->exchanges().back().code, 0x810C2004u);
}

TEST_F(CoreTest, UnrecognisedDeviceIdStillComputesTheFlags)
{
    // Byte 3 (0x55) is a device ID that matches no profile. The answer length of 18 is one of the
    // accepted ones.
    serve([](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        response.assign(18, 0);
        response[0] = request[0];
        response[1] = request[1];
        response[3] = 0x55;
        return true;
    });
    // Even for an unknown kind, the flags are computed and come out as 0.
    EXPECT_EQ(initializeCorvane(0), CORVANE_KIND_UNKNOWN);
    EXPECT_EQ(is_Ipv6(), 0);
    EXPECT_EQ(is_Monitoring(), 0);
    EXPECT_EQ(is_NetworkAlNewFormat(), 0);
}

TEST_F(CoreTest, FirmwareRevisionBytes)
{
    simulate("standard");
    uint8_t revision[2] = {}, aux[2] = {};
    ASSERT_EQ(getBmcFwRevision(revision, aux), 0);
    // Revision comes from answer bytes 5 and 6, and aux from bytes 14 and 15.
    const Bytes response = *bmc_->exchanges().back().response;
    EXPECT_EQ(revision[0], response[5]);
    EXPECT_EQ(revision[1], response[6]);
    EXPECT_EQ(aux[0], response[14]);
    EXPECT_EQ(aux[1], response[15]);
    EXPECT_EQ(revision[1], 0x15);

    // Get Device ID (netfn 0x06, command 0x01) now answers with completion code 0xC1.
    bmc_->addFault(fault(0x06, 0x01, 0xC1, -1));
    revision[0] = 0xEE;
    EXPECT_EQ(getBmcFwRevision(revision, aux), -1);
    // On failure the output buffers are left as they were.
    EXPECT_EQ(revision[0], 0xEE);
    EXPECT_EQ(getBmcFwRevision(nullptr, aux), -1);
}

TEST_F(CoreTest, SdrVersionFromTheSimulatedRepository)
{
    simulate("standard");
    char version[300];
    ASSERT_EQ(getSdrVersion(version, sizeof version), 0);
    EXPECT_STREQ(version, "SDR 2.15");
    // The request asks for the last record from its start.
    const Bytes getSdr = requests().back();
    EXPECT_EQ(getSdr.size(), 8u);
    EXPECT_EQ(Bytes(getSdr.begin() + 4, getSdr.end()), (Bytes{0xFF, 0xFF, 0x00, 0xFF}));
    // 0x28 is the storage netfn 0x0A shifted left by two with LUN 0, and 0x23 is Get SDR.
    EXPECT_EQ(getSdr[0], 0x28);
    EXPECT_EQ(getSdr[1], 0x23);
}

TEST_F(CoreTest, SdrVersionRecordLengths)
{
    // The last record's length byte (response byte 9) and its text from byte 13.
    int recordLength = 10;
    // Command 0x22 (Reserve SDR Repository) is answered with reservation ID 0x1234, low byte
    // first. Every other request gets a Get SDR answer: next record ID 0xFFFF, then the record
    // header with the record length at byte 9, three filler bytes, and text "abcdefghij…" from
    // byte 13.
    serve([&recordLength](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        if (request[1] == 0x22) {
            response = {request[0], request[1], 0x00, 0x34, 0x12};
            return true;
        }
        response = {request[0], request[1], 0x00, 0xFF, 0xFF,
                    0x09,       0x00,       0x51, 0xC0, static_cast<uint8_t>(recordLength),
                    0x11,       0x22,       0x33};
        for (int i = 0; i < 20; ++i)
            response.push_back(static_cast<uint8_t>('a' + i));
        return true;
    });
    // Worked row: a length of 10 covers bytes 10–19, and the text starts three bytes in, so it is
    // 7 characters, "abcdefg". A length of 3 leaves it empty, and 2 cannot reach the text. A
    // capacity of 8 holds 7 characters plus the NUL, while 7 is refused.
    struct Case {
        int recordLength;
        uint32_t capacity;
        int result;
        const char* text;  // the buffer afterwards
    } cases[] = {
        {10, 300, 0, "abcdefg"},    {3, 300, 0, ""},       {2, 300, -1, "unchanged"},
        {0, 300, -1, "unchanged"},  {10, 8, 0, "abcdefg"}, {10, 7, -1, "unchanged"},
        {40, 300, -1, "unchanged"},  // longer than the response
    };
    for (const Case& c : cases) {
        recordLength = c.recordLength;
        char buffer[300] = "unchanged";
        EXPECT_EQ(getSdrVersion(buffer, c.capacity), c.result) << c.recordLength << "/" << c.capacity;
        EXPECT_STREQ(buffer, c.text) << c.recordLength << "/" << c.capacity;
    }
    // The reservation ID travels in the Get SDR request.
    EXPECT_EQ(getSdrVersion(nullptr, 300), -1);
}

// The four queries use different conventions: checkDevicePesca returns 1 when supported, the
// others 0. With no answer, sntp gives 1, shared LAN and standby power saving give -1, and pesca
// gives 0.
TEST_F(CoreTest, SupportQueriesAndTheirFailureValues)
{
    struct Case {
        const char* name;
        int (*query)();
        Bytes request;
        Bytes answer;  // response data from byte 3 on
        int supported;
        int unsupportedWith;  // result for answer with the bit clear
        int noAnswer;
    } cases[] = {
        {"sntp", getSntp_Support, {0xF8, 0x31}, {0x01}, 0, 1, 1},
        {"shared LAN", getShLan_Support, {0xF8, 0x29}, {0x01}, 0, 1, -1},
        {"standby power saving",
         getStandbyPwSv_Support,
         {0xF8, 0x2E, 0x04, 0x05, 0x00, 0x01},
         {0, 0, 0x40},
         0,
         1,
         -1},
        {"pesca device", checkDevicePesca, {0xD8, 0x40}, {0x01}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // A copy, so zeroing it below leaves the table intact for the next case.
        Bytes answer = c.answer;
        bool fail = false;
        Bytes seen;
        // Captured by reference, so the later zeroing of answer and setting of fail take effect
        // inside the handler.
        serve([&](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
            seen.assign(request.begin(), request.end());
            if (fail)
                return false;
            response = {request[0], request[1], 0x00};
            response.insert(response.end(), answer.begin(), answer.end());
            return true;
        });
        EXPECT_EQ(c.query(), c.supported) << c.name;
        EXPECT_EQ(seen, c.request) << c.name;
        for (auto& b : answer)
            b = 0;
        EXPECT_EQ(c.query(), c.unsupportedWith) << c.name;
        fail = true;
        EXPECT_EQ(c.query(), c.noAnswer) << c.name;
    }
    // Over the whole loop, this line appears once.
    EXPECT_EQ(logCount("Get data : 40"), 1);
    // checkDevicePesca logs its banner on each of its three calls.
    EXPECT_EQ(logCount("***** checkDevicePesca() *****"), 3);
}

TEST_F(CoreTest, NetworkKind)
{
    // A value of 2 is in place before this test sets anything.
    EXPECT_EQ(getNetworkKind(), 2);
    setNetworkKind(81);
    EXPECT_EQ(getNetworkKind(), 81);
    // Other section numbers are stored as well; only what does not fit the
    // transfer's section byte is refused.
    for (const int32_t section : {5, 0, 255}) {
        setNetworkKind(section);
        EXPECT_EQ(getNetworkKind(), section);
    }
    for (const int32_t section : {256, 300, -1}) {
        setNetworkKind(section);
        // Refused values leave 255, the last accepted value from the loop above.
        EXPECT_EQ(getNetworkKind(), 255);
        EXPECT_EQ(logCount("setNetworkKind invalid argument : " + std::to_string(section)), 1);
    }
    // Accepted values write no log line.
    EXPECT_EQ(logCount("setNetworkKind invalid argument : 5"), 0);
    // Puts back the value this test found at its start.
    setNetworkKind(2);
}

}  // namespace
}  // namespace coretest
