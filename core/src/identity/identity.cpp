// Device identity and platform flags: Get Device ID decides the device kind,
// the product ID and the capability flags (process-wide, kept in
// common/core_state.h).
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "host/boundary.h"

namespace corvane {

namespace {

// These IDs are compared as text with g_product_id. getDeviceID writes that as four uppercase hex
// digits, most significant byte first, so each entry must be written the same way to match.
constexpr std::array<std::string_view, 10> kPescaDSeries = {"0719", "071A", "071B", "071C", "071D",
                                                            "0747", "0748", "0749", "074A", "074B"};
// Its five entries are also in kPescaDSeries. checkPesca2D needs the D-series result as well, so
// an ID listed only here would never count.
constexpr std::array<std::string_view, 5> kPesca2D = {"0719", "071A", "071B", "071C", "071D"};
// setMonitoringSupport reports no monitoring for a Pesca whose product ID is listed here, for
// example "060A".
constexpr std::array<std::string_view, 5> kNoMonitoring = {"060A", "060B", "060C", "060D", "060E"};

// Data bytes of a Get Device ID answer (byte 0 = response byte 3).
constexpr size_t kDeviceIdIndex = 0;
constexpr size_t kFirmwareRevisionIndex = 2;  // two bytes
constexpr size_t kProductIdIndex = 9;         // two bytes, LS first
constexpr size_t kAuxRevisionIndex = 11;      // the first two of four

// Linear search of the list against g_product_id, which holds whatever the last successful
// getDeviceID wrote. The result is only meaningful after an identification.
template <size_t N> bool productIn(const std::array<std::string_view, N>& list)
{
    for (std::string_view id : list) {
        if (id == g_product_id)
            return true;
    }
    return false;
}

// Several Device ID bytes share one kind. Any byte not listed gives CORVANE_KIND_UNKNOWN, which
// initializeCorvane still stores and returns; that is not the no-BMC result.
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

}  // namespace

}  // namespace corvane

using namespace corvane;

extern "C" {

// Besides returning the Device ID byte, a successful call overwrites the process-wide
// g_product_id. Every caller therefore updates it too, including initializeCorvane and the reset
// wait loop.
CORVANE_EXPORT int32_t getDeviceID(uint8_t* deviceId)
try {
    CORE_LOG_BANNER();
    // With a null pointer, nothing is sent and g_product_id keeps its previous value.
    if (!deviceId)
        return -1;
    Response response;
    const int status = requestDeviceId(response);
    if (status != 0) {
        CORE_LOG("getDeviceID bmcCommand error : %d", status);
        return -1;
    }
    const auto data = deviceIdData(response);
    if (!data) {
        CORE_LOG("Response Data size is invalid.");
        return -1;
    }
    // Byte 10 is printed before byte 9. For example, bytes 9 = 0x1A and 10 = 0x07 give "071A".
    std::snprintf(g_product_id, sizeof g_product_id, "%02X%02X", (*data)[kProductIdIndex + 1],
                  (*data)[kProductIdIndex]);
    *deviceId = (*data)[kDeviceIdIndex];
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t initializeCorvane(int32_t /*unused*/)
try {
    CORE_LOG_BANNER();
    setDataLogEnabled(true);
    // Cleared first, so if every attempt fails, no product ID from an earlier BMC remains.
    std::memset(g_product_id, 0, sizeof g_product_id);

    uint8_t deviceId = 0;
    // Up to three attempts: first with the module already selected, then module 0, then module 1.
    // When all three fail, CORVANE_KIND_NO_BMC is returned early, and g_device_kind and every flag
    // keep their earlier values.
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
    // Each setter below reads g_device_kind, so they must follow its assignment. They are also
    // exported: a direct call uses whatever kind is stored at that moment.
    setIpv6Support(deviceId);
    setMonitoringSupport();
    checkPescaDSeries();
    checkPesca2D();  // after checkPescaDSeries: it reads its result
    setDyadSeries(deviceId);
    check_SupportInfo(deviceId);
    return g_device_kind;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getDeviceKind(void)
try {
    return g_device_kind;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT const char* getProductId(void)
try {
    return g_product_id;
}
CORVANE_BOUNDARY(nullptr)

CORVANE_EXPORT void setIpv6Support(uint8_t deviceId)
try {
    // Example: Dyad with 0x42 gives 0, so is_Ipv6 returns 1. Dyad with 0x41, or any other kind,
    // gives 1.
    g_no_ipv6 = (g_device_kind != CORVANE_KIND_DYAD || deviceId == 0x41) ? 1 : 0;
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void setMonitoringSupport(void)
try {
    // Monitoring is possible only on a Pesca whose product ID is not in kNoMonitoring.
    g_no_monitoring = (g_device_kind != CORVANE_KIND_PESCA || productIn(kNoMonitoring)) ? 1 : 0;
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void checkPescaDSeries(void)
try {
    // Reset to 1 before the test, so a later identification of a non-Pesca BMC cannot keep an
    // earlier 0.
    g_not_pesca_d = 1;
    if (g_device_kind == CORVANE_KIND_PESCA && productIn(kPescaDSeries))
        g_not_pesca_d = 0;
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void checkPesca2D(void)
try {
    // Requires the D-series result of this same identification. A 2D product is therefore always
    // also a D-series product.
    g_not_pesca_2d = 1;
    if (g_device_kind == CORVANE_KIND_PESCA && g_not_pesca_d == 0 && productIn(kPesca2D))
        g_not_pesca_2d = 0;
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void setDyadSeries(uint8_t deviceId)
try {
    // Set on every identification: a later one in the same process (another
    // BMC) must not keep the generation of the one before.
    g_dyad_generation = 0;
    // kindOf makes only 0x41 to 0x43 a Dyad, so during initializeCorvane one branch below always
    // matches. A direct call with another byte leaves 0.
    if (g_device_kind != CORVANE_KIND_DYAD)
        return;
    if (deviceId == 0x41)
        g_dyad_generation = 1;
    else if (deviceId == 0x42)
        g_dyad_generation = 2;
    else if (deviceId == 0x43)
        g_dyad_generation = 3;
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT void check_SupportInfo(uint8_t deviceId)
try {
    // Both ways set explicitly: a later identification in the same process
    // (another BMC) must not keep the formats of the one before.
    if (g_device_kind == CORVANE_KIND_DYAD && deviceId != 0x41 && deviceId != 0x42) {
        // Only a Dyad other than 0x41 and 0x42, which in practice is 0x43, gets JSON and the new
        // formats. Every is_*NewFormat query then returns 1.
        g_json_format = 1;
        g_old_network_alert = g_old_snmp_cn = g_old_smtp_subject = g_old_smtp_user = 0;
        return;
    }
    // All other cases, including Unknown and Dyad 0x41 and 0x42: no JSON, old formats.
    g_json_format = 0;
    g_old_network_alert = g_old_snmp_cn = g_old_smtp_subject = g_old_smtp_user = 1;
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT int32_t is_DyadSeries(void)
try {
    // Returns the generation 0 to 3 rather than a yes/no answer. is_MiscOverwriteOldSelDef
    // compares it numerically.
    return g_dyad_generation;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_Pesca2D(void)
try {
    // The flags are stored as "not" values (1 = unsupported), so this query and the ones below
    // invert them: 0 becomes 1.
    return g_not_pesca_2d == 0 ? 1 : 0;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_PescaDSeries(void)
try {
    return g_not_pesca_d == 0 ? 1 : 0;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_Ipv6(void)
try {
    return g_no_ipv6 == 0 ? 1 : 0;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_Monitoring(void)
try {
    return g_no_monitoring == 0 ? 1 : 0;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_JsonFormat(void)
try {
    // Unlike its neighbours, g_json_format is stored positively and returned as it is.
    return g_json_format;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_NetworkAlNewFormat(void)
try {
    return g_old_network_alert == 0 ? 1 : 0;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_SnmpCnNewFormat(void)
try {
    return g_old_snmp_cn == 0 ? 1 : 0;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_SmtpSubjectNewFormat(void)
try {
    return g_old_smtp_subject == 0 ? 1 : 0;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_SmtpUserNewFormat(void)
try {
    return g_old_smtp_user == 0 ? 1 : 0;
}
CORVANE_BOUNDARY(-1)
CORVANE_EXPORT int32_t is_MiscOverwriteOldSelDef(void)
try {
    // Gives 1 only for generation 3, that is Device ID 0x43.
    return is_DyadSeries() >= 3 ? 1 : 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT void setNetworkKind(int32_t section)
try {
    // Any section number is stored; one that does not fit the transfer's
    // section byte would reach another section (300 as 44), so it is refused.
    if (section < 0 || section > UINT8_MAX) {
        CORE_LOG("setNetworkKind invalid argument : %d", section);
        return;
    }
    // Only values 0 to 255 reach here. A refused value leaves the previous section in place.
    g_network_kind = section;
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT int32_t getNetworkKind(void)
try {
    return g_network_kind;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getBmcFwRevision(uint8_t* revision, uint8_t* auxRevision)
try {
    CORE_LOG_BANNER();
    if (!revision || !auxRevision)
        return -1;
    Response response;
    const int status = requestDeviceId(response);
    if (status != 0) {
        CORE_LOG("getBmcFwRevision bmcCommand error : %d", status);
        // Returns the request's own status rather than -1, so a caller can see codes other than -1
        // here.
        return status;
    }
    const auto data = deviceIdData(response);
    if (!data) {
        CORE_LOG("Response Data size is invalid.");
        return -1;
    }
    // Two firmware revision bytes, data indexes 2 and 3.
    revision[0] = (*data)[kFirmwareRevisionIndex];
    revision[1] = (*data)[kFirmwareRevisionIndex + 1];
    // The auxiliary revision is optional: a 14-byte answer has none, and
    // 0 0 says so.
    const bool hasAux = data->size() >= kAuxRevisionIndex + 2;
    // hasAux requires at least 13 data bytes, for indexes 11 and 12. A shorter answer still
    // succeeds, with the auxiliary revision set to 0 0.
    auxRevision[0] = hasAux ? (*data)[kAuxRevisionIndex] : 0;
    auxRevision[1] = hasAux ? (*data)[kAuxRevisionIndex + 1] : 0;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getSdrVersion(char* buffer, uint32_t capacity)
try {
    CORE_LOG_BANNER();
    if (!buffer || capacity == 0)
        return -1;
    Response reserve;
    const uint8_t reserveRequest[2] = {0x28, 0x22};
    // The reservation is the first two data bytes. A failed send or an answer shorter than two
    // bytes leaves it empty.
    const auto reservation = sendRequest(reserveRequest, reserve) == 0 ? reserve.data(2) : std::nullopt;
    if (!reservation) {
        CORE_LOG("Reserve SDR Repository error");
        return -1;
    }
    // Record ID 0xFFFF: the last record; offset 0, read the whole record.
    const uint8_t getSdr[8] = {0x28, 0x23, (*reservation)[0], (*reservation)[1], 0xFF, 0xFF, 0x00, 0xFF};
    Response record;
    if (sendRequest(getSdr, record) != 0) {
        CORE_LOG("Get SDR error");
        return -1;
    }
    // Data: next record ID (2), record ID (2), version, type, record length,
    // then the body: the 3-byte manufacturer ID and the text.
    constexpr size_t kRecordLengthIndex = 6;
    constexpr size_t kTextIndex = 10;
    // The record length sits at data index 6, so at least 7 data bytes are needed.
    const auto header = record.data(kRecordLengthIndex + 1);
    const uint32_t recordLength = header ? (*header)[kRecordLengthIndex] : 0;
    // Below 3, the body cannot even hold the manufacturer ID.
    if (!header || recordLength < 3) {
        CORE_LOG("SDR version record is invalid : %u", recordLength);
        return -1;
    }
    // Example: a record length of 12 gives 9 text bytes at data indexes 10 to 18, so the answer
    // must hold 19 data bytes.
    const uint32_t textLength = recordLength - 3;
    const auto text = record.data(kTextIndex + textLength);
    if (!text) {
        CORE_LOG("Response Data size is invalid.");
        return -1;
    }
    // One byte is kept for the terminator: 9 text bytes need a capacity of at least 10.
    if (textLength + 1 > capacity) {
        CORE_LOG("SDR version does not fit : %u", textLength);
        return -1;
    }
    const std::span<const uint8_t> bytes = text->bytes().subspan(kTextIndex, textLength);
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[textLength] = '\0';
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t checkDevicePesca(void)
try {
    CORE_LOG_BANNER();
    const uint8_t request[2] = {0xD8, 0x40};
    Response response;
    // The send status is ignored; only the length and content of the answer decide the result.
    sendRequest(request, response);
    const auto data = response.data(1);
    // Returns 1 only when the first data byte is exactly 1. A failed or empty answer gives 0, not
    // -1.
    return (data && (*data)[0] == 1) ? 1 : 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getSntp_Support(void)
try {
    CORE_LOG_BANNER();
    const uint8_t request[2] = {0xF8, 0x31};
    Response response;
    sendRequest(request, response);
    const auto data = response.data(1);
    // Without data this reports 1. getShLan_Support reports -1 in the same case.
    if (!data)
        return 1;
    // Inverted: bit 0 set gives 0, clear gives 1.
    return ((*data)[0] & 0x01) ? 0 : 1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getShLan_Support(void)
try {
    CORE_LOG_BANNER();
    const uint8_t request[2] = {0xF8, 0x29};
    Response response;
    sendRequest(request, response);
    const auto data = response.data(1);
    if (!data)
        return -1;
    return ((*data)[0] & 0x01) ? 0 : 1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getStandbyPwSv_Support(void)
try {
    CORE_LOG_BANNER();
    const uint8_t request[6] = {0xF8, 0x2E, 0x04, 0x05, 0x00, 0x01};
    Response response;
    sendRequest(request, response);
    // The third data byte is tested, so an answer with fewer than 3 bytes gives -1.
    const auto data = response.data(3);
    if (!data)
        return -1;
    CORE_LOG("Get data : %x", (*data)[2]);
    // Inverted: bit 0x40 set gives 0, clear gives 1.
    return ((*data)[2] & 0x40) ? 0 : 1;
}
CORVANE_BOUNDARY(-1)

}  // extern "C"
