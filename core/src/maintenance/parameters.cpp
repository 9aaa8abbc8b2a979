// Configuration parameters and their set-in-progress handshake (parameters.h).
#include "maintenance/parameters.h"

#include <algorithm>
#include <array>

#include "command/command_internal.h"
#include "host/clock.h"

namespace corvane::params {
namespace {

// A parameter's data after the parameter byte: what one request carries.
constexpr size_t kMaxParameterData = 31;
constexpr int kInProgressReads = 5;
constexpr uint32_t kInProgressWaitMs = 1000;
constexpr uint8_t kInProgressBit = 0x01;

}  // namespace

int getParameter(const Family& family, uint8_t parameter, std::span<uint8_t> out)
{
    const std::array<uint8_t, 3> request = {parameter, 0x00, 0x00};  // set and block selector 0
    Response response;
    if (directRequest(family.netfn, family.getCommand, request, response) != 0) {
        return -1;
    }
    const auto data = response.data(family.dataStart + out.size());
    if (!data) {
        CORE_LOG("parameter %u answer too short (%zu bytes)", parameter, response.length());
        return -1;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = (*data)[family.dataStart + i];
    }
    return 0;
}

int setParameter(const Family& family, uint8_t parameter, std::span<const uint8_t> data, bool* answered)
{
    if (answered != nullptr) {
        *answered = false;
    }
    if (data.size() > kMaxParameterData) {
        return -1;
    }
    std::array<uint8_t, 1 + kMaxParameterData> request{};
    request[0] = parameter;
    std::copy(data.begin(), data.end(), request.begin() + 1);
    Response response;
    const int status = directRequest(family.netfn, family.setCommand,
                                     std::span<const uint8_t>(request.data(), 1 + data.size()), response);
    if (answered != nullptr) {
        *answered = response.completionCode().has_value();
    }
    return status == 0 ? 0 : -1;
}

int takeSetInProgress(const Family& family, const char* caller, uint8_t& value)
{
    for (int read = 1;; ++read) {
        if (getParameter(family, kSetInProgress, std::span<uint8_t>(&value, 1)) != 0) {
            writeLog(caller, __LINE__, "bmcCommand error");
            return -1;
        }
        if ((value & kInProgressBit) == 0) {
            break;
        }
        // Another client is changing the parameters: every such answer,
        // the last too, is followed by the wait.
        host::clock().sleepMs(kInProgressWaitMs);
        if (read == kInProgressReads) {
            writeLog(caller, __LINE__, "Retry failed");
            return -1;
        }
    }
    const uint8_t inProgress = value | kInProgressBit;
    bool answered = false;
    if (setParameter(family, kSetInProgress, std::span<const uint8_t>(&inProgress, 1), &answered) != 0) {
        writeLog(caller, __LINE__, "Failed to Set In Progress");
        // A refusal took nothing. Without any answer the BMC may have set
        // the flag for us (it was clear a moment ago): set complete again,
        // so that it is not left held for every client.
        if (!answered) {
            releaseSetInProgress(family, caller, value);
        }
        return -1;
    }
    return 0;
}

int releaseSetInProgress(const Family& family, const char* caller, uint8_t value)
{
    const uint8_t complete = value & static_cast<uint8_t>(~kInProgressBit);
    if (setParameter(family, kSetInProgress, std::span<const uint8_t>(&complete, 1)) != 0) {
        writeLog(caller, __LINE__, "Failed to Set Complete");
        return -1;
    }
    return 0;
}

}  // namespace corvane::params
