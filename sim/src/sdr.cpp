// The SDR repository: Get SDR Repository Info, Reserve SDR Repository and
// Get SDR with record offsets and reservations. The repository holds two
// sensor records, the OEM Node Manager locator record (when the profile has a
// Node Manager) and, as the last record, the OEM SDR version record.
#include <cstring>

#include "command_table.h"

namespace sim {

namespace {

constexpr uint8_t kStorage = 0x0A;
constexpr uint8_t kSdrVersion = 0x51;
constexpr uint16_t kLastRecord = 0xFFFF;
constexpr uint8_t kReadWholeRecord = 0xFF;
// The BMC's own manufacturer ID, which starts its OEM records.
constexpr uint8_t kOwnManufacturer[3] = {0x9C, 0x3A, 0x00};

SdrRecord record(uint16_t id, uint8_t type, const std::vector<uint8_t>& body)
{
    SdrRecord r;
    r.id = id;
    r.bytes = {static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8), kSdrVersion, type,
               static_cast<uint8_t>(body.size())};
    r.bytes.insert(r.bytes.end(), body.begin(), body.end());
    return r;
}

// A compact sensor record (type 0x02) with its name.
SdrRecord sensor(uint16_t id, uint8_t number, uint8_t sensorType, uint8_t readingType, const char* name)
{
    std::vector<uint8_t> body = {
        0x20,       0x00,        number,                                // owner, LUN, sensor number
        0x07,       0x01,                                               // entity: processor 1
        0x7F,       0x68,                                               // initialisation, capabilities
        sensorType, readingType, 0x00,   0x00, 0x00, 0x00, 0x00, 0x00,  // masks
        0x00,       0x01,        0x00,                                  // units
        0x01,       0x00,        0x00,                                  // sharing
        0x00,       0x00,        0x00,   0x00, 0x00, 0x00,              // hysteresis, reserved, OEM
    };
    body.push_back(static_cast<uint8_t>(0xC0 | std::strlen(name)));  // 8-bit ASCII
    body.insert(body.end(), name, name + std::strlen(name));
    return record(id, 0x02, body);
}

}  // namespace

std::vector<SdrRecord> defaultSdr(const Profile& profile, int module)
{
    std::vector<SdrRecord> records;
    uint16_t id = 1;
    records.push_back(sensor(id++, 0x01, 0x01, 0x01, module == 0 ? "CPU1 Temp" : "CPU2 Temp"));
    records.push_back(sensor(id++, 0x30, 0x04, 0x01, "FAN1"));
    if (profile.nodeManager) {
        // Node Manager locator: Intel manufacturer ID, subtype 0x0D, version,
        // the controller's slave address, channel in the high nibble, then the
        // Node Manager health / exception / operational sensor numbers.
        records.push_back(
            record(id++, 0xC0, {0x57, 0x01, 0x00, 0x0D, 0x01, 0x2C, 0x60, 0x17, 0x18, 0x19, 0x1A}));
    }
    std::vector<uint8_t> version(kOwnManufacturer, kOwnManufacturer + 3);
    version.insert(version.end(), profile.sdrVersion.begin(), profile.sdrVersion.end());
    records.push_back(record(id++, 0xC0, version));
    return records;
}

namespace {

Reply repositoryInfo(Context& ctx, const Request&)
{
    const auto count = static_cast<uint16_t>(ctx.module.sdr.size());
    std::vector<uint8_t> data{kSdrVersion};
    putLe16(data, count);
    putLe16(data, 0x2000);                              // free space
    data.insert(data.end(), {0x00, 0x4B, 0x55, 0x69});  // most recent addition
    data.insert(data.end(), {0x00, 0x00, 0x00, 0x00});  // most recent erase
    data.push_back(0x02);                               // reserve supported, non-modal
    return Reply::ok(std::move(data));
}

// Each reservation cancels the one before it.
Reply reserve(Context& ctx, const Request&)
{
    std::vector<uint8_t> data;
    putLe16(data, *ctx.module.sdrReservation.take(ctx.nowMs));
    return Reply::ok(std::move(data));
}

// Get SDR: reservation ID, record ID (0x0000 first, 0xFFFF last), offset,
// bytes to read (0xFF: to the end). The answer starts with the next record
// ID (0xFFFF after the last). A partial read (offset not 0) and any read that
// names a reservation needs the current reservation, else 0xC5.
Reply getSdr(Context& ctx, const Request& request)
{
    ModuleState& m = ctx.module;
    const uint16_t reservation = le16(request.data, 0);
    const uint16_t recordId = le16(request.data, 2);
    const uint8_t offset = request.data[4];
    const uint8_t count = request.data[5];
    if ((reservation != 0 || offset != 0) && !m.sdrReservation.holds(reservation, ctx.nowMs))
        return Reply::error(cc::kReservationCancelled);
    if (m.sdr.empty())
        return Reply::error(cc::kNotPresent);

    size_t index = 0;
    if (recordId == kLastRecord) {
        index = m.sdr.size() - 1;
    } else if (recordId != 0) {
        index = m.sdr.size();
        for (size_t i = 0; i < m.sdr.size(); ++i)
            if (m.sdr[i].id == recordId)
                index = i;
        if (index == m.sdr.size())
            return Reply::error(cc::kNotPresent);
    }
    const SdrRecord& r = m.sdr[index];
    if (offset > r.bytes.size())
        return Reply::error(cc::kOutOfRange);
    size_t length = r.bytes.size() - offset;
    if (count != kReadWholeRecord) {
        if (count > length)
            return Reply::error(cc::kCannotReturnBytes);
        length = count;
    }
    std::vector<uint8_t> data;
    putLe16(data, index + 1 < m.sdr.size() ? m.sdr[index + 1].id : kLastRecord);
    data.insert(data.end(), r.bytes.begin() + offset, r.bytes.begin() + offset + length);
    return Reply::ok(std::move(data));
}

}  // namespace

void registerSdrCommands(CommandTables& tables, const Profile&)
{
    tables.bmc.add(kStorage, 0x20, exactly(0), repositoryInfo);
    tables.bmc.add(kStorage, 0x22, exactly(0), reserve);
    // Reservation ID, record ID, offset, bytes to read.
    tables.bmc.add(kStorage, 0x23, exactly(6), getSdr);
}

}  // namespace sim
