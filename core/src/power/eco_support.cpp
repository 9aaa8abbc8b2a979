// ECO: finding the Node Manager in the SDR repository, and whether this
// server offers ECO at all.
#include "corvane/eco.h"
#include "corvane/identity.h"
#include "host/boundary.h"
#include "host/registry.h"
#include "power/eco_internal.h"

using namespace corvane;
using namespace corvane::eco;

namespace {

constexpr uint8_t kCmdGetSdrRepositoryInfo = 0x20;
constexpr uint8_t kCmdReserveSdrRepository = 0x22;
constexpr uint8_t kCmdGetSdr = 0x23;
// A Get SDR failing with this completion code makes get_SdrInfo spend the pass and retry the same
// record under a new reservation.
constexpr uint8_t kReservationLost = 0xC5;
constexpr uint8_t kRecordTypeOem = 0xC0;
constexpr uint8_t kNodeManagerRecord = 0x0D;
constexpr size_t kHeaderLength = 5;
// A next record ID of this value ends the walk.
constexpr uint16_t kLastRecord = 0xFFFF;

// Linux has no Windows version number; 0 is never the 5 the check looks for.
constexpr int kLinuxMajorVersion = 0;

enum class Read { Ok, ReservationLost, Failed };

// Packs the reservation and record ID low byte first (record 0x0123 goes as 0x23, 0x01), then
// offset and byte count. Any nonzero directRequest result counts as a failure, except for the
// reservation-lost completion code.
Read getSdr(uint16_t reservation, uint16_t recordId, uint8_t offset, uint8_t count, Response& response)
{
    const std::array<uint8_t, 6> data = {
        static_cast<uint8_t>(reservation & 0xFF),
        static_cast<uint8_t>(reservation >> 8),
        static_cast<uint8_t>(recordId & 0xFF),
        static_cast<uint8_t>(recordId >> 8),
        offset,
        count,
    };
    if (directRequest(kNetfnStorage, kCmdGetSdr, data, response) == 0) {
        return Read::Ok;
    }
    return response.completionCode() == kReservationLost ? Read::ReservationLost : Read::Failed;
}

}  // namespace

namespace corvane::eco {

void setOsMajorVersionSource(OsMajorVersionSource source)
{
    g_os_major_version = source;
}

// Device kinds STANDARD2 and DYAD are refused and PESCA accepted without any request. For other
// kinds, major version 5 with the registry key present refuses. Without an installed source the
// version is 0, so the key is never looked up and the SDR search decides.
int check_SupportEco()
{
    CORE_LOG_BANNER();
    const int32_t kind = getDeviceKind();
    if (kind == CORVANE_KIND_STANDARD2 || kind == CORVANE_KIND_DYAD) {
        return -1;
    }
    if (kind == CORVANE_KIND_PESCA) {
        return 0;
    }
    const int majorVersion = g_os_major_version != nullptr ? g_os_major_version() : kLinuxMajorVersion;
    if (majorVersion == 5) {
        CORE_LOG("MajorVersion=5");
        if (host::registry().keyExists("SOFTWARE\\VYR\\OrvisAgent") == host::RegStatus::Ok) {
            CORE_LOG("OrvisAgent Open.");
            return -1;
        }
    }
    return get_SdrInfo() == 0 ? 0 : -1;
}

}  // namespace corvane::eco

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t get_SdrInfo(void)
try {
    CORE_LOG_BANNER();
    Response info;
    // The result is ignored; failure shows only as info.data(3) yielding nothing.
    directRequest(kNetfnStorage, kCmdGetSdrRepositoryInfo, {}, info);
    const auto infoData = info.data(3);
    if (!infoData) {
        CORE_LOG("Get SDR Repository Info error.");
        return -1;
    }
    const uint16_t recordCount = infoData->le16(1);

    uint16_t recordId = 0x0000;
    // A lost reservation uses up a pass without advancing recordId, so repeated losses can end the
    // walk before the last record; a count of 0 finds nothing.
    for (uint32_t pass = 0; pass < recordCount; ++pass) {
        Response reserve;
        // A fresh reservation each pass, since a lost one cannot be reused.
        directRequest(kNetfnStorage, kCmdReserveSdrRepository, {}, reserve);
        const auto reserveData = reserve.data(2);
        if (!reserveData) {
            CORE_LOG("Reserve SDR Repository error.");
            return -1;
        }
        const uint16_t reservation = reserveData->le16(0);

        Response header;
        Read read = getSdr(reservation, recordId, 0, kHeaderLength, header);
        if (read == Read::ReservationLost) {
            CORE_LOG("Reservation lost : record ID %04x", recordId);
            continue;
        }
        // Next record ID (2 bytes), then the header: ID (2), version, type, length.
        const auto headerData = header.data(2 + kHeaderLength);
        if (read == Read::Failed || !headerData) {
            CORE_LOG("Get SDR error : record ID %04x", recordId);
            return -1;
        }
        const uint16_t nextId = headerData->le16(0);
        const uint8_t recordType = (*headerData)[2 + 3];
        const uint8_t recordLength = (*headerData)[2 + 4];

        if (recordType == kRecordTypeOem) {
            // Longer records are cut to 16 body bytes, enough for the fields checked: length 30
            // reads 16, length 12 reads 12.
            const uint8_t count = recordLength > 21 ? 16 : recordLength;
            Response body;
            read = getSdr(reservation, recordId, kHeaderLength, count, body);
            if (read == Read::ReservationLost) {
                CORE_LOG("Reservation lost : record ID %04x", recordId);
                continue;
            }
            if (read == Read::Failed) {
                CORE_LOG("Get SDR error : record ID %04x", recordId);
                return -1;
            }
            // Next record ID (2 bytes), then the body: manufacturer ID,
            // record subtype, version, slave address, channel.
            const auto bodyData = body.data(2 + 7);
            const auto at = [&](size_t index) { return (*bodyData)[2 + index]; };
            // && evaluates left to right, so `at` reads the body only once bodyData holds all nine
            // bytes. Bytes 0-2 must match the Node Manager ID prefix and byte 3 this subtype.
            if (bodyData && at(0) == 0x57 && at(1) == 0x01 && at(2) == 0x00 && at(3) == kNodeManagerRecord) {
                // Storing the address and channel is the search's side effect; the result code
                // only reports success.
                g_ipmb_slave_address = at(5);
                // The channel is the high nibble of byte 6: 0x60 gives channel 6.
                g_ipmb_channel = static_cast<uint8_t>(at(6) >> 4);
                CORE_LOG("Node Manager found : slave address %02x channel %d", g_ipmb_slave_address,
                         g_ipmb_channel);
                return 0;
            }
        }
        if (nextId == kLastRecord) {
            break;
        }
        recordId = nextId;
    }
    CORE_LOG("Node Manager record not found.");
    return -1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
