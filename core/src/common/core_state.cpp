// The process-wide state of the core library and its one reset (see
// core_state.h for what each value means).
#include "common/core_state.h"

#include <cstring>
#include <vector>

#include "corvane/identity.h"

namespace corvane {

int32_t g_device_kind = 0;
char g_product_id[48] = {};
int32_t g_dyad_generation = 0;
int32_t g_no_ipv6 = 0;
int32_t g_no_monitoring = 0;
int32_t g_not_pesca_d = 0;
int32_t g_not_pesca_2d = 0;
int32_t g_old_network_alert = 0;
int32_t g_old_snmp_cn = 0;
int32_t g_old_smtp_subject = 0;
int32_t g_old_smtp_user = 0;
int32_t g_json_format = 0;
int32_t g_network_kind = CORVANE_NETWORK_LAN;

std::array<uint8_t, AGENT_LAST_ERROR_SIZE> g_agent_last_error{};
// -1 means no module is selected; resetCoreState restores it.
int32_t g_bmc_mod = -1;
int32_t g_common_bmc_mod = -1;
int32_t g_bmc_active[2] = {-1, -1};
int32_t g_error_bmc_mod = -1;
uint8_t g_ipmb_slave_address = 0;
uint8_t g_ipmb_channel = 0;
Response g_ipmb_response;

int32_t g_config_flag_result = 0;

OsMajorVersionSource g_os_major_version = nullptr;

char g_log_file_path[kMaxLogPath + 1] = {};
int32_t g_log_line_count = 0;
bool g_data_log_enabled = false;

namespace {

// Built on first use, so that registrations from static initialisers of
// any source find it.
std::vector<StateReset>& registeredResets()
{
    // A function-local static is constructed on its first call, so a registration made from
    // another file's static initialiser finds it ready whatever the initialisation order.
    static std::vector<StateReset> resets;
    return resets;
}

}  // namespace

std::recursive_mutex& logMutex()
{
    // Recursive, so a thread that already holds the log lock can take it again without
    // deadlocking.
    static std::recursive_mutex mutex;
    return mutex;
}

void registerStateReset(StateReset reset)
{
    // Null entries are dropped here, so resetCoreState calls each entry without a check; the same
    // reset registered twice runs twice.
    if (reset != nullptr)
        registeredResets().push_back(reset);
}

void resetCoreState()
{
    g_device_kind = 0;
    std::memset(g_product_id, 0, sizeof g_product_id);
    g_dyad_generation = 0;
    g_no_ipv6 = g_no_monitoring = g_not_pesca_d = g_not_pesca_2d = 0;
    g_old_network_alert = g_old_snmp_cn = g_old_smtp_subject = g_old_smtp_user = 0;
    g_json_format = 0;
    g_network_kind = CORVANE_NETWORK_LAN;

    g_agent_last_error.fill(0);
    g_bmc_mod = -1;
    g_common_bmc_mod = -1;
    g_bmc_active[0] = g_bmc_active[1] = -1;
    g_error_bmc_mod = -1;
    g_ipmb_slave_address = 0;
    g_ipmb_channel = 0;
    // wipe zeroes the bytes and sets the result to -1, so a bridged read after a reset finds no
    // data.
    g_ipmb_response.wipe();

    g_config_flag_result = 0;

    g_os_major_version = nullptr;

    {
        // The log values are cleared under the lock because another thread may be writing a log
        // line at the same time.
        std::lock_guard lock(logMutex());
        std::memset(g_log_file_path, 0, sizeof g_log_file_path);
        g_log_line_count = 0;
        g_data_log_enabled = false;
    }

    // Registered resets run after all the values above, in the order they were registered.
    for (StateReset reset : registeredResets())
        reset();
}

}  // namespace corvane
