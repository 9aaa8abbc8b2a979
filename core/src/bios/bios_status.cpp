// The BIOS settings area: the byte requests and the usability checks that
// come before anything reads or writes the area.
#include "corvane/bios.h"

#include <array>

#include "bios/bios_internal.h"
#include "command/command_internal.h"
#include "host/boundary.h"

namespace corvane::bios {

namespace {
constexpr uint8_t kNetFnOemLun0 = 0x3E << 2;  // 0xF8
constexpr uint8_t kCmdRead = 0x22;
constexpr uint8_t kCmdWrite = 0x21;
constexpr uint8_t kValueIndex = 1;  // the byte read: response byte 4
}  // namespace

// Sends a five-byte read request (netfn/LUN, command, block, offset, 0x01) and stores the value
// only when the answer holds its value byte. On a null pointer, a failed request or a short answer
// it returns -1 and leaves `*value` untouched.
int readByte(uint8_t block, uint8_t offset, uint8_t* value)
{
    if (value == nullptr) {
        return -1;
    }
    const std::array<uint8_t, 5> request = {kNetFnOemLun0, kCmdRead, block, offset, 0x01};
    Response response;
    if (sendRequest(request, response) != 0) {
        return -1;
    }
    // An answer without the value byte is a failure, not a zero.
    const auto data = response.data(kValueIndex + 1);
    if (!data) {
        CORE_LOG("BIOS area answer too short (%zu bytes)", response.length());
        return -1;
    }
    *value = (*data)[kValueIndex];
    return 0;
}

// Always writes into kWriteBlock. `answered` is set even when the request fails, so a caller can
// tell a refused write from one that got no answer at all. Any nonzero status becomes -1.
int writeByte(uint8_t offset, uint8_t value, bool* answered)
{
    const std::array<uint8_t, 5> request = {kNetFnOemLun0, kCmdWrite, kWriteBlock, offset, value};
    Response response;
    const int status = sendRequest(request, response);
    if (answered != nullptr) {
        *answered = response.completionCode().has_value();
    }
    return status == 0 ? 0 : -1;
}

}  // namespace corvane::bios

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t getBios_Signature(void)
try {
    CORE_LOG_BANNER();
    // The first failed read or mismatching block ends the check with -1, and later blocks are not
    // read.
    for (uint8_t block = 0; block < bios::kBlockCount; ++block) {
        uint8_t value = 0;
        if (bios::readByte(block, bios::kOffsetSignature, &value) != 0) {
            return -1;
        }
        if (value != bios::kSignature) {
            CORE_LOG("OOB Signature(%d) is not 5Ah : %x\n", block, value);
            return -1;
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t getBios_areaValid(void)
try {
    CORE_LOG_BANNER();
    for (uint8_t block = 0; block < bios::kBlockCount; ++block) {
        uint8_t value = 0;
        if (bios::readByte(block, bios::kOffsetAreaFlags, &value) != 0) {
            return -1;
        }
        // Only the kAreaValid bits decide; other flag bits are ignored.
        if ((value & bios::kAreaValid) == 0) {
            CORE_LOG("OOB Area(%d) is not valid : %x\n", block, value);
            return -1;
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_biosStatus(void)
try {
    CORE_LOG_BANNER();
    // The area flags are read only when every block's signature matched, because `||` stops at the
    // first failure.
    if (getBios_Signature() != 0 || getBios_areaValid() != 0) {
        CORE_LOG("BIOS(OOB) is Disable");
        return -1;
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
