// IPMB bridging (Send Message), the OEM message queue, the SMBIOS query and
// the LED controller of the two-module series.
#include <array>
#include <cstring>
#include <span>

#include "host/boundary.h"
#include "host/clock.h"
#include "host/devices.h"
#include "portico/portico.h"
#include "transport_internal.h"

namespace portico {
namespace {

constexpr uint8_t kAppNetfnLun = 0x18;  // application netfn 0x06, LUN 0
constexpr uint8_t kSendMessage = 0x34;
constexpr uint8_t kRequesterAddress = 0x20;  // the BMC's system interface
constexpr uint8_t kRequesterSeqLun = 0xAA;   // sequence 0x2A, LUN 2
constexpr uint8_t kBridgedSeqLun = 0xA8;     // sequence 0x2A, LUN 0
constexpr uint8_t kQueueNetfnLun = 0xF0;     // OEM netfn 0x3C
constexpr uint8_t kQueueRead = 0x01;
constexpr uint8_t kQueueClear = 0x02;

uint8_t checksum(std::span<const uint8_t> bytes)
{
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    return static_cast<uint8_t>(-sum);
}

// One request into the shared buffer; the transport's result.
int32_t sendToWork(const uint8_t* request, uint32_t length)
{
    transportState().workOutput.fill(0);
    transportState().workOutputLength = 0;
    return ipmiAccess(IOCTL_IPMI_REQUEST, request, length, transportState().workOutput.data(), kWorkCapacity,
                      &transportState().workOutputLength);
}

}  // namespace

// The Send Message request that carries `inner` to `slaveAddress` on
// `channel`; empty when the inner request does not fit.
size_t buildSendMessage(std::span<const uint8_t> inner, uint8_t slaveAddress, uint8_t channel,
                        std::span<uint8_t> out)
{
    const size_t n = inner.size();
    if (n < 2 || n + 8 > out.size())
        return 0;
    out[0] = kAppNetfnLun;
    out[1] = kSendMessage;
    out[2] = channel;
    out[3] = slaveAddress;
    out[4] = inner[0];
    out[5] = checksum(out.subspan(3, 2));
    out[6] = kRequesterAddress;
    out[7] = kRequesterSeqLun;
    out[8] = inner[1];
    std::memcpy(&out[9], inner.data() + 2, n - 2);
    out[n + 7] = checksum(out.subspan(6, n + 1));
    return n + 8;
}

std::span<const uint8_t> workOutput()
{
    return {transportState().workOutput.data(), transportState().workOutputLength};
}

}  // namespace portico

using namespace portico;

extern "C" {

CORVANE_EXPORT int32_t ipmbAccess_SendMsg(const uint8_t* request, uint32_t requestLength,
                                          uint8_t slaveAddress, uint8_t channel)
try {
    if (!request)
        return -1;
    std::array<uint8_t, kWorkCapacity> message{};
    const size_t length =
        buildSendMessage(std::span<const uint8_t>(request, requestLength), slaveAddress, channel, message);
    if (length == 0)
        return -1;
    const int32_t status = sendToWork(message.data(), static_cast<uint32_t>(length));
    if (status != 0) {
        accessLog("status : %02X", status);
        return -1;
    }
    if (transportState().workOutputLength < 3) {
        accessLog("status : %02X", -3);
        return -1;
    }
    if (transportState().workOutput[2] != 0) {
        accessLog("Work_BMC_OutputData[2] : %02X", transportState().workOutput[2]);
        return -2;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t ipmbAccess_ReadMsg(uint8_t queue)
try {
    const uint8_t read[3] = {kQueueNetfnLun, kQueueRead, queue};
    if (sendToWork(read, sizeof read) != 0 || transportState().workOutputLength < 3)
        return -1;
    if (transportState().workOutput[2] == 0x80)
        return 1;
    if (transportState().workOutput[2] != 0)
        return -1;
    return transportState().workOutput[8] == kBridgedSeqLun ? 0 : 1;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t ipmbAccess_ClearMsg(uint8_t queue)
try {
    const uint8_t clear[3] = {kQueueNetfnLun, kQueueClear, queue};
    if (sendToWork(clear, sizeof clear) != 0 || transportState().workOutputLength < 3 ||
        transportState().workOutput[2] != 0)
        return -1;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t smbiosAccess(uint32_t code, const void* inRecord, uint32_t inLength, void* outRecord,
                                    uint32_t outCapacity, uint32_t* returned)
try {
    if (!inRecord || !outRecord || !returned || inLength == 0 || outCapacity == 0)
        return -1;
    *returned = 0;
    try {
        bool opened = false;
        for (int attempt = 0; attempt < kDeviceAttempts && !opened; ++attempt) {
            if (attempt > 0)
                host::clock().sleepMs(kDeviceRetryWaitMs);  // the opens are 500 ms apart
            opened = host::smbiosDeviceOpens();
        }
        if (!opened)
            return -2;
        const std::span<uint8_t> out(static_cast<uint8_t*>(outRecord), outCapacity);
        for (int attempt = 0; attempt < kDeviceAttempts; ++attempt) {
            size_t got = 0;
            // The SMBIOS device answers only its own request code.
            if (code == IOCTL_SMBIOS_QUERY && host::smbiosQuery(out, got)) {
                *returned = static_cast<uint32_t>(got);
                return 0;
            }
            host::clock().sleepMs(kDeviceRetryWaitMs);  // after every failed query
        }
        return -3;
    } catch (...) {
        return -3;
    }
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getDyadLedInfo(void)
try {
    // The LED controller exists only on the two-module series' own platform;
    // where it is absent the device does not open.
    if (!host::ledControllerPresent())
        return -1;
    return -1;
}
CORVANE_BOUNDARY(-1)

}  // extern "C"
