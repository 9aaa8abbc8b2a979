// IPMI user commands (netfn 0x06) on the simulated BMC's user table.
#include "users.h"

namespace sim {

namespace {
constexpr uint8_t kNetFnApp = 0x06;
constexpr uint8_t kCmdSetUserAccess = 0x43;
constexpr uint8_t kCmdSetUserName = 0x45;
constexpr uint8_t kCmdSetUserPassword = 0x47;
constexpr uint8_t kCmdSetUserPayloadAccess = 0x4C;

// The text of a zero-padded field.
std::string fieldText(std::span<const uint8_t> bytes)
{
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

bool validUser(uint8_t id)
{
    return id >= 1 && id <= UserTable::kMaxUsers;
}
}  // namespace

UserTable::UserTable()
{
    // User 1 is the anonymous (null) user, enabled out of the box; user 2 the
    // default administrator.
    users[1].enabled = true;
    users[2].name = "admin";
    users[2].password = "admin";
    users[2].enabled = true;
    users[2].privilegeLimit = 0x04;
}

void registerUserCommands(CommandTables& tables, const Profile&)
{
    // Channel and flags, user ID, privilege limit, optional session limit.
    tables.bmc.add(kNetFnApp, kCmdSetUserAccess, between(3, 4), [](Context& ctx, const Request& request) {
        const uint8_t id = request.data[1] & 0x3F;
        if (!validUser(id) || (request.data[1] & 0xC0) != 0) {
            return Reply::error(cc::kInvalidField);
        }
        SimUser& user = ctx.module.ext<UserTable>().users[id];
        user.accessChannel = request.data[0] & 0x0F;
        if (request.data[0] & 0x80) {
            user.accessFlags = request.data[0] & 0x70;
        }
        user.privilegeLimit = request.data[2] & 0x0F;
        return Reply::ok();
    });
    // User ID, 16-byte name.
    tables.bmc.add(kNetFnApp, kCmdSetUserName, exactly(17), [](Context& ctx, const Request& request) {
        const uint8_t id = request.data[0] & 0x3F;
        if (!validUser(id) || (request.data[0] & 0xC0) != 0) {
            return Reply::error(cc::kInvalidField);
        }
        ctx.module.ext<UserTable>().users[id].name = fieldText(request.data.subspan(1, 16));
        return Reply::ok();
    });
    // User ID (bit 7: 20-byte password), operation, then the password field
    // of 16 or 20 bytes, which disable and enable may leave out.
    tables.bmc.add(kNetFnApp, kCmdSetUserPassword, between(2, 22), [](Context& ctx, const Request& request) {
        const size_t fieldLength = (request.data[0] & 0x80) != 0 ? 20 : 16;
        const bool hasField = request.data.size() > 2;
        if (hasField && request.data.size() != 2 + fieldLength) {
            return Reply::error(cc::kLengthInvalid);  // the field does not match the size bit
        }
        const uint8_t id = request.data[0] & 0x3F;
        if (!validUser(id)) {
            return Reply::error(cc::kInvalidField);
        }
        SimUser& user = ctx.module.ext<UserTable>().users[id];
        switch (request.data[1] & 0x03) {
        case 0x00:
            user.enabled = false;
            return Reply::ok();
        case 0x01:
            user.enabled = true;
            return Reply::ok();
        case 0x02:
            if (!hasField) {
                return Reply::error(cc::kLengthInvalid);
            }
            user.password = fieldText(request.data.subspan(2, fieldLength));
            return Reply::ok();
        default: {
            // Test password: 0x80 when it does not match.
            if (!hasField) {
                return Reply::error(cc::kLengthInvalid);
            }
            const bool match = user.password == fieldText(request.data.subspan(2, fieldLength));
            return match ? Reply::ok() : Reply::error(0x80);
        }
        }
    });
    // Channel, user ID and operation, four payload bytes.
    tables.bmc.add(kNetFnApp, kCmdSetUserPayloadAccess, exactly(6), [](Context& ctx, const Request& request) {
        const uint8_t id = request.data[1] & 0x3F;
        if (!validUser(id)) {
            return Reply::error(cc::kInvalidField);
        }
        const bool disable = (request.data[1] & 0xC0) == 0x40;
        if (request.data[2] & 0x02) {
            ctx.module.ext<UserTable>().users[id].solEnabled = !disable;
        }
        return Reply::ok();
    });
}

}  // namespace sim
