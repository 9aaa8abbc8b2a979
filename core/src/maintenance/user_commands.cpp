// The IPMI user-management commands of the user account section (netfn 0x06,
// LUN 0): Set User Access, Set User Name, Set User Password, Set User
// Payload Access and the disable-user request.
#include <array>
#include <cstring>

#include "command/command_internal.h"
#include "corvane/maintenance.h"
#include "host/boundary.h"

namespace corvane {
namespace {

constexpr uint8_t kNetFnAppLun0 = 0x06 << 2;  // 0x18
constexpr uint8_t kCmdSetUserAccess = 0x43;
constexpr uint8_t kCmdSetUserName = 0x45;
constexpr uint8_t kCmdSetUserPassword = 0x47;
constexpr uint8_t kCmdSetUserPayloadAccess = 0x4C;

constexpr uint8_t kPasswordDisable = 0x00;
constexpr uint8_t kPasswordEnable = 0x01;
constexpr uint8_t kPasswordSet = 0x02;

constexpr size_t kFieldLength = 16;  // names and passwords on the wire
constexpr uint8_t kMaxUserId = 63;   // six bits in every request below
constexpr uint8_t kMaxChannel = 15;  // four bits

// Sends netfn 0x06 / command with the data bytes; 0 or -1.
template <size_t N> int sendUserCommand(uint8_t cmd, const std::array<uint8_t, N>& data)
{
    std::array<uint8_t, N + 2> request{};
    request[0] = kNetFnAppLun0;
    request[1] = cmd;
    std::memcpy(request.data() + 2, data.data(), N);
    Response response;
    return sendRequest(request, response) == 0 ? 0 : -1;
}

bool validUserId(uint8_t userId)
{
    // User 0 is reserved; IDs above 63 would spill into the flag bits.
    return userId >= 1 && userId <= kMaxUserId;
}

// Copies a text of at most 16 bytes into a zero-padded field; false when the
// text is missing or longer.
bool fillField(const char* text, uint8_t* field)
{
    if (text == nullptr) {
        return false;
    }
    const size_t length = strnlen(text, kFieldLength + 1);
    if (length > kFieldLength) {
        return false;
    }
    std::memset(field, 0, kFieldLength);
    std::memcpy(field, text, length);
    return true;
}

// Set User Password with an operation and a 16-byte field.
int sendPasswordOperation(uint8_t userId, uint8_t operation, const uint8_t* field)
{
    std::array<uint8_t, 2 + kFieldLength> data{};
    data[0] = userId;
    data[1] = operation;
    if (field != nullptr) {
        std::memcpy(data.data() + 2, field, kFieldLength);
    }
    return sendUserCommand(kCmdSetUserPassword, data);
}

}  // namespace
}  // namespace corvane

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t set_UserAccess(uint8_t userId, uint8_t channel)
try {
    CORE_LOG_BANNER();
    if (!validUserId(userId) || channel > kMaxChannel) {
        CORE_LOG("invalid argument : user %u channel %u", userId, channel);
        return -1;
    }
    // Change the bits, link authentication and IPMI messaging enabled;
    // administrator privilege limit; no limit on simultaneous sessions.
    const std::array<uint8_t, 4> data = {static_cast<uint8_t>(channel | 0x10 | 0x20 | 0x80), userId, 0x04,
                                         0x00};
    return sendUserCommand(kCmdSetUserAccess, data);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_UserName(uint8_t userId, const char* name)
try {
    CORE_LOG_BANNER();
    std::array<uint8_t, 1 + kFieldLength> data{};
    if (!validUserId(userId) || !fillField(name, data.data() + 1)) {
        CORE_LOG("invalid argument : user %u", userId);
        return -1;
    }
    data[0] = userId;
    return sendUserCommand(kCmdSetUserName, data);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_UserPassword(uint8_t userId, const char* password)
try {
    CORE_LOG_BANNER();
    std::array<uint8_t, kFieldLength> field{};
    if (!validUserId(userId) || !fillField(password, field.data())) {
        CORE_LOG("invalid argument : user %u", userId);
        return -1;
    }
    // Enable the user first; the password goes out only when that worked.
    const std::array<uint8_t, kFieldLength> zero{};
    if (sendPasswordOperation(userId, kPasswordEnable, zero.data()) != 0) {
        return -1;
    }
    const int result = sendPasswordOperation(userId, kPasswordSet, field.data());
    field.fill(0);
    if (result != 0) {
        // The user is enabled now but keeps its old (maybe empty) password:
        // switch it off again rather than leave an open account behind.
        const int disabled = sendPasswordOperation(userId, kPasswordDisable, zero.data());
        CORE_LOG("set_UserPassword error : password not set, user %u %s", userId,
                 disabled == 0 ? "disabled again" : "could not be disabled again");
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_UserPayloadAccessEnable(uint8_t channel, uint8_t userId)
try {
    // The banner keeps the command's own name.
    CORE_LOG("***** set_UserPayloadAccess() *****");
    if (!validUserId(userId) || channel > kMaxChannel) {
        CORE_LOG("invalid argument : user %u channel %u", userId, channel);
        return -1;
    }
    // User ID with bits 7..6 = 00 (enable); standard payload 1: serial over LAN.
    const std::array<uint8_t, 6> data = {channel, userId, 0x02, 0x00, 0x00, 0x00};
    return sendUserCommand(kCmdSetUserPayloadAccess, data);
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_DisableUser(uint8_t userId)
try {
    CORE_LOG_BANNER();
    if (!validUserId(userId)) {
        CORE_LOG("invalid argument : user %u", userId);
        return -1;
    }
    const std::array<uint8_t, kFieldLength> zero{};
    return sendPasswordOperation(userId, kPasswordDisable, zero.data());
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
