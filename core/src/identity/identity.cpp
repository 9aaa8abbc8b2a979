// Device identity and platform flags: Get Device ID decides the device kind,
// the product ID and the capability flags (process-wide, kept here).
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "command/command_internal.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "identity/identity_internal.h"

namespace corvane {

int32_t g_device_kind = 0;
char g_product_id[48] = {};
int32_t g_dyad_generation = 0;
int32_t g_network_kind = CORVANE_NETWORK_LAN;

namespace {

int32_t g_no_ipv6 = 0;
int32_t g_no_monitoring = 0;
int32_t g_not_pesca_d = 0;
int32_t g_not_pesca_2d = 0;
int32_t g_old_network_alert = 0;
int32_t g_old_snmp_cn = 0;
int32_t g_old_smtp_subject = 0;
int32_t g_old_smtp_user = 0;
int32_t g_json_format = 0;

constexpr std::array<std::string_view, 10> kPescaDSeries = {
    "0719", "071A", "071B", "071C", "071D", "0747", "0748", "0749", "074A", "074B"};
constexpr std::array<std::string_view, 5> kPesca2D = {"0719", "071A", "071B", "071C", "071D"};
constexpr std::array<std::string_view, 5> kNoMonitoring = {"060A", "060B", "060C", "060D", "060E"};

// Get Device ID answers with 14, 18 or 22 bytes.
constexpr bool validDeviceIdLength(uint8_t length) { return length == 14 || length == 18 || length == 22; }

// Get Device ID (netfn 0x06, command 0x01) through bmcRequest.
int requestDeviceId(std::span<uint8_t, kResponseCapacity> response, uint8_t& received)
{
    constexpr std::array<uint8_t, 2> kGetDeviceId = {0x18, 0x01};
    return bmcRequest(kGetDeviceId, response, received);
}

template <size_t N>
bool productIn(const std::array<std::string_view, N>& list)
{
    for (std::string_view id : list) {
        if (id == g_product_id)
            return true;
    }
    return false;
}

int32_t kindOf(uint8_t deviceId)
{
    switch (deviceId) {
    case 0x80:
    case 0x83:
        return CORVANE_KIND_STANDARD;
    case 0x81:
        return CORVANE_KIND_STANDARD2;
    case 0x41:
    case 0x42:
    case 0x43:
        return CORVANE_KIND_DYAD;
    case 0x20:
    case 0x90:
        return CORVANE_KIND_BREVON;
    case 0x84:
        return CORVANE_KIND_PESCA;
    default:
        return CORVANE_KIND_UNKNOWN;
    }
}

} // namespace

void resetIdentityState()
{
    g_device_kind = 0;
    std::memset(g_product_id, 0, sizeof g_product_id);
    g_dyad_generation = 0;
    g_network_kind = CORVANE_NETWORK_LAN;
    g_no_ipv6 = g_no_monitoring = g_not_pesca_d = g_not_pesca_2d = 0;
    g_old_network_alert = g_old_snmp_cn = g_old_smtp_subject = g_old_smtp_user = 0;
    g_json_format = 0;
}

} // namespace corvane

using namespace corvane;

extern "C" {

CORVANE_EXPORT int32_t getDeviceID(uint8_t* deviceId)
{
    CORE_LOG_BANNER();
    if (!deviceId)
        return -1;
    std::array<uint8_t, kResponseCapacity> response;
    uint8_t received = 0;
    const int status = requestDeviceId(response, received);
    if (status != 0) {
        CORE_LOG("getDeviceID bmcCommand error : %d", status);
        return -1;
    }
    if (!validDeviceIdLength(received)) {
        CORE_LOG("Response Data size is invalid.");
        return -1;
    }
    std::snprintf(g_product_id, sizeof g_product_id, "%02X%02X", response[13], response[12]);
    *deviceId = response[3];
    return 0;
}

CORVANE_EXPORT int32_t initializeCorvane(int32_t /*unused*/)
{
    CORE_LOG_BANNER();
    setDataLogEnabled(true);
    std::memset(g_product_id, 0, sizeof g_product_id);

    uint8_t deviceId = 0;
    if (getDeviceID(&deviceId) != 0) {
        setBmcModule(0);
        if (getDeviceID(&deviceId) != 0) {
            setBmcModule(1);
            if (getDeviceID(&deviceId) != 0) {
                CORE_LOG("getDeviceID Error");
                return CORVANE_KIND_NO_BMC;
            }
        }
    }
    g_device_kind = kindOf(deviceId);

    clearBmcModule();
    setIpv6Support(deviceId);
    setMonitoringSupport();
    checkPescaDSeries();
    checkPesca2D();  // after checkPescaDSeries: it reads its result
    setDyadSeries(deviceId);
    check_SupportInfo(deviceId);
    return g_device_kind;
}

CORVANE_EXPORT int32_t getDeviceKind(void) { return g_device_kind; }
CORVANE_EXPORT const char* getProductId(void) { return g_product_id; }

CORVANE_EXPORT void setIpv6Support(uint8_t deviceId)
{
    g_no_ipv6 = (g_device_kind != kKindDyad || deviceId == 0x41) ? 1 : 0;
}

CORVANE_EXPORT void setMonitoringSupport(void)
{
    g_no_monitoring = (g_device_kind != CORVANE_KIND_PESCA || productIn(kNoMonitoring)) ? 1 : 0;
}

CORVANE_EXPORT void checkPescaDSeries(void)
{
    g_not_pesca_d = 1;
    if (g_device_kind == CORVANE_KIND_PESCA && productIn(kPescaDSeries))
        g_not_pesca_d = 0;
}

CORVANE_EXPORT void checkPesca2D(void)
{
    g_not_pesca_2d = 1;
    if (g_device_kind == CORVANE_KIND_PESCA && g_not_pesca_d == 0 && productIn(kPesca2D))
        g_not_pesca_2d = 0;
}

CORVANE_EXPORT void setDyadSeries(uint8_t deviceId)
{
    if (g_device_kind != kKindDyad)
        return;
    if (deviceId == 0x41)
        g_dyad_generation = 1;
    else if (deviceId == 0x42)
        g_dyad_generation = 2;
    else if (deviceId == 0x43)
        g_dyad_generation = 3;
}

CORVANE_EXPORT void check_SupportInfo(uint8_t deviceId)
{
    if (g_device_kind == kKindDyad && deviceId != 0x41 && deviceId != 0x42) {
        g_json_format = 1;
        return;
    }
    g_old_network_alert = g_old_snmp_cn = g_old_smtp_subject = g_old_smtp_user = 1;
}

CORVANE_EXPORT int32_t is_DyadSeries(void) { return g_dyad_generation; }
CORVANE_EXPORT int32_t is_Pesca2D(void) { return g_not_pesca_2d == 0 ? 1 : 0; }
CORVANE_EXPORT int32_t is_PescaDSeries(void) { return g_not_pesca_d == 0 ? 1 : 0; }
CORVANE_EXPORT int32_t is_Ipv6(void) { return g_no_ipv6 == 0 ? 1 : 0; }
CORVANE_EXPORT int32_t is_Monitoring(void) { return g_no_monitoring == 0 ? 1 : 0; }
CORVANE_EXPORT int32_t is_JsonFormat(void) { return g_json_format; }
CORVANE_EXPORT int32_t is_NetworkAlNewFormat(void) { return g_old_network_alert == 0 ? 1 : 0; }
CORVANE_EXPORT int32_t is_SnmpCnNewFormat(void) { return g_old_snmp_cn == 0 ? 1 : 0; }
CORVANE_EXPORT int32_t is_SmtpSubjectNewFormat(void) { return g_old_smtp_subject == 0 ? 1 : 0; }
CORVANE_EXPORT int32_t is_SmtpUserNewFormat(void) { return g_old_smtp_user == 0 ? 1 : 0; }
CORVANE_EXPORT int32_t is_MiscOverwriteOldSelDef(void) { return is_DyadSeries() >= 3 ? 1 : 0; }

CORVANE_EXPORT void setNetworkKind(int32_t section)
{
    if (section != CORVANE_NETWORK_LAN && section != CORVANE_NETWORK_STANDBY) {
        CORE_LOG("setNetworkKind invalid argument : %d", section);
        return;
    }
    g_network_kind = section;
}

CORVANE_EXPORT int32_t getNetworkKind(void) { return g_network_kind; }

CORVANE_EXPORT int32_t getBmcFwRevision(uint8_t* revision, uint8_t* auxRevision)
{
    CORE_LOG_BANNER();
    if (!revision || !auxRevision)
        return -1;
    std::array<uint8_t, kResponseCapacity> response;
    uint8_t received = 0;
    const int status = requestDeviceId(response, received);
    if (status != 0) {
        CORE_LOG("getBmcFwRevision bmcCommand error : %d", status);
        return status;
    }
    revision[0] = response[5];
    revision[1] = response[6];
    auxRevision[0] = response[14];
    auxRevision[1] = response[15];
    return 0;
}

CORVANE_EXPORT int32_t getSdrVersion(char* buffer, uint32_t capacity)
{
    CORE_LOG_BANNER();
    if (!buffer || capacity == 0)
        return -1;
    std::array<uint8_t, kResponseCapacity> response;
    uint8_t received = 0;
    const uint8_t reserve[2] = {0x28, 0x22};
    if (bmcRequest(reserve, response, received) != 0) {
        CORE_LOG("Reserve SDR Repository error");
        return -1;
    }
    // Record ID 0xFFFF: the last record; offset 0, read the whole record.
    const uint8_t getSdr[8] = {0x28, 0x23, response[3], response[4], 0xFF, 0xFF, 0x00, 0xFF};
    if (bmcRequest(getSdr, response, received) != 0) {
        CORE_LOG("Get SDR error");
        return -1;
    }
    // The record length counts the 3-byte manufacturer ID before the text.
    const uint32_t recordLength = response[9];
    if (received < 10 || recordLength < 3) {
        CORE_LOG("SDR version record is invalid : %u", recordLength);
        return -1;
    }
    const uint32_t textLength = recordLength - 3;
    if (13u + textLength > received) {
        CORE_LOG("Response Data size is invalid.");
        return -1;
    }
    if (textLength + 1 > capacity) {
        CORE_LOG("SDR version does not fit : %u", textLength);
        return -1;
    }
    std::memcpy(buffer, &response[13], textLength);
    buffer[textLength] = '\0';
    return 0;
}

CORVANE_EXPORT int32_t checkDevicePesca(void)
{
    CORE_LOG_BANNER();
    const uint8_t request[2] = {0xD8, 0x40};
    std::array<uint8_t, kResponseCapacity> response;
    uint8_t received = 0;
    return (bmcRequest(request, response, received) == 0 && response[3] == 1) ? 1 : 0;
}

CORVANE_EXPORT int32_t getSntp_Support(void)
{
    CORE_LOG_BANNER();
    const uint8_t request[2] = {0xF8, 0x31};
    std::array<uint8_t, kResponseCapacity> response;
    uint8_t received = 0;
    if (bmcRequest(request, response, received) != 0)
        return 1;
    return (response[3] & 0x01) ? 0 : 1;
}

CORVANE_EXPORT int32_t getShLan_Support(void)
{
    CORE_LOG_BANNER();
    const uint8_t request[2] = {0xF8, 0x29};
    std::array<uint8_t, kResponseCapacity> response;
    uint8_t received = 0;
    if (bmcRequest(request, response, received) != 0)
        return -1;
    return (response[3] & 0x01) ? 0 : 1;
}

CORVANE_EXPORT int32_t getStandbyPwSv_Support(void)
{
    CORE_LOG_BANNER();
    const uint8_t request[6] = {0xF8, 0x2E, 0x04, 0x05, 0x00, 0x01};
    std::array<uint8_t, kResponseCapacity> response;
    uint8_t received = 0;
    if (bmcRequest(request, response, received) != 0)
        return -1;
    CORE_LOG("Get data : %x", response[5]);
    return (response[5] & 0x40) ? 0 : 1;
}

} // extern "C"
