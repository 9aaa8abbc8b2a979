// IPMB bridging with both checksums, the OEM message queue, the SMBIOS query
// and the LED controller.
#include <array>
#include <cstring>

#include "host/system_info.h"
#include "portico/portico.h"
#include "transport_fixture.h"

namespace portico::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The first send is checked against the exact frame. A 5-byte inner request becomes 13 bytes, so
// the frame adds 8 bytes around it.
TEST_F(TransportTest, SendMessageCarriesTheInnerRequestWithBothChecksums)
{
    answerWith({});
    const uint8_t inner[5] = {0xB8, 0xC9, 0x57, 0x01, 0x00};
    ASSERT_EQ(ipmbAccess_SendMsg(inner, 5, 0x2C, 6), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, IOCTL_IPMI_REQUEST);
    EXPECT_EQ(calls[0].request,
              (Bytes{0x18, 0x34, 0x06, 0x2C, 0xB8, 0x1C, 0x20, 0xAA, 0xC9, 0x57, 0x01, 0x00, 0x15}));

    // Here only the checksum rule is checked, so it must hold for any input: a 2-byte inner
    // request gives 2 + 8 = 10 bytes.
    const uint8_t bare[2] = {0x18, 0x01};
    ASSERT_EQ(ipmbAccess_SendMsg(bare, 2, 0x2C, 0), 0);
    const Bytes& sent = calls[1].request;
    ASSERT_EQ(sent.size(), 10u);
    // The sum is narrowed to uint8_t, so it is taken modulo 256. Bytes 3 to 5 and bytes 6 to the
    // end must each total zero.
    uint8_t sum1 = sent[3] + sent[4] + sent[5];
    uint8_t sum2 = 0;
    for (size_t i = 6; i < sent.size(); ++i)
        sum2 = static_cast<uint8_t>(sum2 + sent[i]);
    EXPECT_EQ(sum1, 0);
    EXPECT_EQ(sum2, 0);
}

TEST_F(TransportTest, SendMessageResults)
{
    writeRegistry("1");
    reloadAccessLog();
    const uint8_t inner[2] = {0x18, 0x01};
    // A nonzero completion code from the device gives -2, and the log line shows the third output
    // byte.
    answerWith({}, 0x83);
    EXPECT_EQ(ipmbAccess_SendMsg(inner, 2, 0x2C, 6), -2);
    EXPECT_NE(logText().find(" : Work_BMC_OutputData[2] : 83\n"), std::string::npos) << logText();

    // With no handler the request itself fails: -1, with the status logged.
    handler = nullptr;
    EXPECT_EQ(ipmbAccess_SendMsg(inner, 2, 0x2C, 6), -1);
    EXPECT_NE(logText().find(" : status : FFFFFFFD\n"), std::string::npos) << logText();

    calls.clear();
    // A null buffer, a 1-byte request and a 200-byte request are each refused with -1 before any
    // request is made.
    EXPECT_EQ(ipmbAccess_SendMsg(nullptr, 2, 0x2C, 6), -1);
    EXPECT_EQ(ipmbAccess_SendMsg(inner, 1, 0x2C, 6), -1);
    const std::vector<uint8_t> huge(200, 0x01);
    EXPECT_EQ(ipmbAccess_SendMsg(huge.data(), 200, 0x2C, 6), -1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TransportTest, ReadMessageResults)
{
    struct Case {
        const char* name;
        uint8_t completionCode;
        Bytes data;  // from response byte 3 on
        // The expected return value of ipmbAccess_ReadMsg.
        int32_t result;
    } cases[] = {
        {"bridged message there", 0x00, {0, 0, 0, 0, 0, 0xA8}, 0},
        {"another message", 0x00, {0, 0, 0, 0, 0, 0xA4}, 1},
        {"no message", 0x80, {}, 1},
        {"other completion code", 0xC1, {}, -1},
    };
    // With completion code 0, the last data byte decides between 0 and 1. Code 0x80 also gives 1,
    // and any other code gives -1. Every call sends the same three bytes, ending in the argument.
    for (const Case& c : cases) {
        answerWith(c.data, c.completionCode);
        EXPECT_EQ(ipmbAccess_ReadMsg(0x07), c.result) << c.name;
        EXPECT_EQ(calls.back().request, (Bytes{0xF0, 0x01, 0x07})) << c.name;
    }
    handler = nullptr;
    EXPECT_EQ(ipmbAccess_ReadMsg(0x07), -1);
}

TEST_F(TransportTest, ClearMessageResults)
{
    answerWith({});
    EXPECT_EQ(ipmbAccess_ClearMsg(0x03), 0);
    EXPECT_EQ(calls.back().request, (Bytes{0xF0, 0x02, 0x03}));
    answerWith({}, 0xC1);
    EXPECT_EQ(ipmbAccess_ClearMsg(0x03), -1);
    handler = nullptr;
    EXPECT_EQ(ipmbAccess_ClearMsg(0x03), -1);
}

// Answers only bios_version, and only while version is set; every other field and the OS name are
// absent.
class FakeDmi final : public host::SystemInfoSource {
public:
    std::optional<std::string> dmiField(const std::string& field) override
    {
        if (field == "bios_version" && version)
            return version;
        return std::nullopt;
    }
    std::optional<std::string> osName() override { return std::nullopt; }
    std::optional<std::string> version;
};

TEST_F(TransportTest, SmbiosQuery)
{
    FakeDmi dmi;
    host::setSystemInfo(&dmi);
    uint8_t in[8] = {};
    std::array<uint8_t, 256> out{};
    uint32_t returned = 0;
    // Each null pointer or zero length is refused with -1, before any attempt and so with no
    // waits.
    EXPECT_EQ(smbiosAccess(IOCTL_SMBIOS_QUERY, nullptr, 8, out.data(), 256, &returned), -1);
    EXPECT_EQ(smbiosAccess(IOCTL_SMBIOS_QUERY, in, 0, out.data(), 256, &returned), -1);
    EXPECT_EQ(smbiosAccess(IOCTL_SMBIOS_QUERY, in, 8, nullptr, 256, &returned), -1);
    EXPECT_EQ(smbiosAccess(IOCTL_SMBIOS_QUERY, in, 8, out.data(), 0, &returned), -1);
    EXPECT_EQ(smbiosAccess(IOCTL_SMBIOS_QUERY, in, 8, out.data(), 256, nullptr), -1);
    EXPECT_TRUE(clock_->waits().empty());

    dmi.version = "R1.2.3";
    ASSERT_EQ(smbiosAccess(IOCTL_SMBIOS_QUERY, in, 8, out.data(), 256, &returned), 0);
    EXPECT_EQ(returned, 256u);
    // On success, the version text is read from offset 84 of the 256-byte record.
    EXPECT_STREQ(reinterpret_cast<const char*>(&out[84]), "R1.2.3");

    // The device opens but the request fails (another code, or a record that
    // ends before the version text): three requests, each failure followed
    // by 500 ms, then -3.
    for (const auto& [code, capacity] : {std::pair{0x810B3D44u, 256u}, std::pair{IOCTL_SMBIOS_QUERY, 84u}}) {
        clock_->clearWaits();
        EXPECT_EQ(smbiosAccess(code, in, 8, out.data(), capacity, &returned), -3) << std::hex << code;
        EXPECT_EQ(returned, 0u);
        EXPECT_EQ(clock_->waits(), (std::vector<uint32_t>{500, 500, 500}));
    }

    // No DMI data of the BIOS: the device does not open; three opens, 500 ms
    // apart, then -2.
    clock_->clearWaits();
    dmi.version.reset();
    EXPECT_EQ(smbiosAccess(IOCTL_SMBIOS_QUERY, in, 8, out.data(), 256, &returned), -2);
    // Three opens with a wait between each pair give two waits, not three.
    EXPECT_EQ(clock_->waits(), (std::vector<uint32_t>{500, 500}));
    // Clears the pointer to this local before it goes out of scope, so later tests do not see it.
    host::setSystemInfo(nullptr);
}

TEST_F(TransportTest, LedControllerIsAbsent)
{
    EXPECT_EQ(getDyadLedInfo(), -1);
}

}  // namespace
}  // namespace portico::test
