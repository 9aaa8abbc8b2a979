#pragma once
// The process-wide state of the core library, all of it here (defined in
// core_state.cpp). It is unguarded by design: the program lets only one
// piece of code talk to the core at a time (its worker, the test-status
// worker, a page's refresh timer and user-interface calls never overlap).
// The log state is the exception: lines may come from the user-interface
// thread and a worker at once, so it is read and written under logMutex().
//
// Requests are built per call (no request template is kept between calls),
// and the secret marks of the log (SecretScope, command_internal.h) belong to
// the thread that holds them, not to the process.
//
// resetCoreState() returns every value below to its start value and runs
// the resets that other parts of the library registered for state they keep
// themselves (the section holders): the one reset of every test fixture.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "command/response.h"
#include "corvane/command.h"

namespace corvane {

// ---- Identity: set by initializeCorvane, read by every area that branches
// on the platform (identity.cpp writes them).
extern int32_t g_device_kind;        // 0 before identification; 1-5, -2 unrecognised
extern char g_product_id[48];        // four upper-case hex digits, empty before
extern int32_t g_dyad_generation;    // 1, 2, 3 on the two-module series, else 0
extern int32_t g_no_ipv6;            // 1: IPv6 settings not offered
extern int32_t g_no_monitoring;      // 1: monitoring functions not offered
extern int32_t g_not_pesca_d;        // 0: a server of the Pesca D series
extern int32_t g_not_pesca_2d;       // 0: a Pesca 2D model
extern int32_t g_old_network_alert;  // 1: network/alert settings of the old format
extern int32_t g_old_snmp_cn;        // 1: SNMP community of the old format
extern int32_t g_old_smtp_subject;   // 1: SMTP subject of the old format
extern int32_t g_old_smtp_user;      // 1: SMTP user of the old format
extern int32_t g_json_format;        // 1: sections in the newer JSON layout
extern int32_t g_network_kind;       // section number of network transfers (2 or 81)

// ---- Command core (command.cpp).
// AgentLastError: kind, netfn/LUN, command, completion code, then the data
// bytes of the most recent request (at most 16).
extern std::array<uint8_t, AGENT_LAST_ERROR_SIZE> g_agent_last_error;
extern int32_t g_bmc_mod;         // module selected for the next requests: -1, 0, 1
extern int32_t g_common_bmc_mod;  // module used when none is selected: -1, 0, 1
extern int32_t g_bmc_active[2];   // 0: the module answered the last checkBmcModules
extern int32_t g_error_bmc_mod;   // bit per failed module; -1 before the first set operation
// Bridging target (set by get_SdrInfo from the Node Manager's SDR record)
// and the last bridged answer.
extern uint8_t g_ipmb_slave_address;
extern uint8_t g_ipmb_channel;
extern Response g_ipmb_response;

// ---- Configuration transfer (transfer.cpp): -1 after a failed
// configuration-written notice, 0 otherwise.
extern int32_t g_config_flag_result;

// ---- ECO (eco_support.cpp): the operating system's major version as the
// ECO support check asks for it; nullptr is Linux, which never reports the
// 5 of the old Windows servers the check guards against (tests install
// their own).
using OsMajorVersionSource = int (*)();
extern OsMajorVersionSource g_os_major_version;

// ---- Log (command_log.cpp), only under logMutex().
constexpr size_t kMaxLogPath = 256;
extern char g_log_file_path[kMaxLogPath + 1];  // empty until setLogFilePath
extern int32_t g_log_line_count;               // lines in the log file
extern bool g_data_log_enabled;                // request/response dumps (initializeCorvane)
std::recursive_mutex& logMutex();

// Every value above back to its start value, then each registered reset.
void resetCoreState();

// State a part of the library keeps itself (a section's holder) joins
// resetCoreState through this hook, typically from a static initialiser:
//   const bool registered = (registerStateReset(&resetNetworkHolder), true);
using StateReset = void (*)();
void registerStateReset(StateReset reset);

}  // namespace corvane
