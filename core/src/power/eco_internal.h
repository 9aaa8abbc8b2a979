#pragma once
// Internals of the ECO sources (eco*.cpp): the requests to the Node Manager
// behind the BMC, and the ECO support check that the configuration report
// reaches. Direct requests and their answers are the command core's
// (command/response.h); record fields are common/record_fields.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "common/record_fields.h"

namespace corvane::eco {

constexpr uint8_t kNetfnApp = 0x06;
constexpr uint8_t kNetfnStorage = 0x0A;
constexpr uint8_t kNetfnNodeManager = 0x2E;
constexpr uint8_t kNetfnOem = 0x3E;

// One bridged request to the controller at the bridging target. The answer
// stays in ipmbResponse(). Result of _ipmbAccess.
int bridgedRequest(uint8_t netfn, uint8_t command, std::span<const uint8_t> data);

// A Node Manager request: the manufacturer ID 0x57 0x01 0x00 goes before the
// data. On success (0) *completionCode is the Node Manager's.
int nodeManagerRequest(uint8_t command, std::span<const uint8_t> data, uint8_t* completionCode);
// The data of the Node Manager's last answer that follow the manufacturer
// ID, when at least `needed` bytes of them arrived.
std::optional<AnswerData> nodeManagerData(size_t needed);

// The ECO support check: 0 supported, -1 not supported.
int check_SupportEco();

// Installs the operating system's major version source of the support
// check (g_os_major_version of common/core_state.h); nullptr restores
// Linux's.
void setOsMajorVersionSource(OsMajorVersionSource source);

}  // namespace corvane::eco
