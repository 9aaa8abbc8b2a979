// FRU inventory data: Read and Write FRU Data on FRU devices 2 and 3, the
// FRU zero checksum, and the backup and restore of the product info area
// and of the UUID record in the internal use area.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "backup/backup_internal.h"
#include "command/command_internal.h"
#include "corvane/backup.h"
#include "corvane/command.h"
#include "corvane/fru.h"
#include "host/boundary.h"

namespace corvane::fru {
namespace {

// The storage network function 0x0A shifted into the upper six bits of the first request byte,
// with LUN 0 in the low two bits, giving 0x28.
constexpr uint8_t kStorageNetfnLun = 0x0A << 2;
constexpr uint8_t kReadFruData = 0x11;
constexpr uint8_t kWriteFruData = 0x12;
constexpr uint8_t kFruBusy = 0x81;
// Busy retries follow one another with no pause between them; after the tenth busy answer the
// request fails.
constexpr int kBusyAttempts = 10;
// Reads try these devices in this order and stop at the first that answers fully; restores write
// to both.
constexpr std::array<uint8_t, 2> kDevices = {2, 3};
// Writes go out in pieces of at most this many bytes, each piece its own request.
constexpr size_t kChunk = 16;
// What one answer carries after the completion code and the count byte.
constexpr int32_t kMaxReadCount = static_cast<int32_t>(kResponseCapacity) - 4;
// Area offsets are addressed with 8 bits.
constexpr int32_t kMaxOffset = 0xFF;

// IPMI FRU common header: byte 1 holds the internal use area offset, byte 4 the product info area
// offset and byte 7 the zero checksum over bytes 0-6.
constexpr size_t kHeaderSize = 8;
constexpr size_t kHeaderInternalUse = 1;
constexpr size_t kHeaderProduct = 4;
constexpr size_t kHeaderChecksum = 7;

constexpr size_t kProductSize = CORVANE_FRU_PRODUCT_SIZE;
constexpr size_t kUuidRecordSize = CORVANE_FRU_UUID_RECORD_SIZE;
// Within the UUID record: the UUID's checksum, the header checksum over
// bytes 0-3, the UUID from byte 5.
constexpr size_t kUuidChecksum = 3;
constexpr size_t kUuidHeaderChecksum = 4;
constexpr size_t kUuidAt = 5;
constexpr size_t kUuidSize = 16;

// File names inside the backup folder; the backup writes these two and the restore reads the same
// two.
constexpr const char* kProductFile = "fru_product.dat";
constexpr const char* kUuidFile = "fru_uuid.dat";

// The product info and internal use areas as the common header places them.
struct CommonHeader {
    // Raw byte values from the common header; areaOffset turns them into byte offsets.
    uint8_t internalUse = 0;  // in multiples of 8 bytes
    uint8_t product = 0;
};

// An area's byte offset; nullopt (logged) for an absent area (0) or one
// that starts beyond the first 256 bytes, which this system does not
// address: nothing may be read or written at another offset in its place.
std::optional<int32_t> areaOffset(const char* function, const char* area, uint8_t multiple)
{
    // Worked: a multiple of 31 gives 248 and is addressed; 32 gives 256 and is refused. The
    // product is computed in int, so no 8-bit wrap can hide a large offset.
    const int32_t offset = multiple * 8;
    if (multiple == 0 || offset > kMaxOffset) {
        writeLogf(function, __LINE__, "%s area offset %d is not within the FRU's first 256 bytes", area,
                  offset);
        return std::nullopt;
    }
    return offset;
}

// Reads and checks the common header. 0 / -1.
int readCommonHeader(const char* function, CommonHeader& header)
{
    // Only the 8 header bytes are read; the rest of the buffer stays zero.
    std::array<uint8_t, 128> buffer{};
    if (readFruData(buffer.data(), 0, kHeaderSize) != 0) {
        writeLogf(function, __LINE__, "Failed to get FRU Commonn Header");
        return -1;
    }
    // The seven header bytes plus the stored checksum must sum to zero modulo 256.
    const int32_t remainder = checkFruData(buffer.data(), kHeaderChecksum, buffer[kHeaderChecksum]);
    if (remainder != 0) {
        writeLogf(function, __LINE__, "Common Header chechsum error : %d", remainder);
        return -1;
    }
    header.internalUse = buffer[kHeaderInternalUse];
    header.product = buffer[kHeaderProduct];
    return 0;
}

int checkProduct(const char* function, const uint8_t* product)
{
    // The area's last byte is its checksum; it and the bytes before it must sum to zero modulo
    // 256.
    const int32_t remainder = checkFruData(product, kProductSize - 1, product[kProductSize - 1]);
    if (remainder != 0) {
        writeLogf(function, __LINE__, "Product Info chechsum error : %d", remainder);
        return -1;
    }
    return 0;
}

// The record header's checksum, then the UUID's. 0 / -1.
int checkUuidRecord(const char* function, const uint8_t* record)
{
    std::array<uint8_t, kUuidSize> uuid{};
    // The UUID bytes are copied and checked only when the record header passes; otherwise uuid
    // stays zero, and its first byte picks which of the two messages is logged.
    int32_t remainder = checkFruData(record, kUuidHeaderChecksum, record[kUuidHeaderChecksum]);
    if (remainder == 0) {
        std::copy_n(record + kUuidAt, kUuidSize, uuid.begin());
        remainder = checkFruData(uuid.data(), kUuidSize, record[kUuidChecksum]);
    }
    if (remainder != 0) {
        if (uuid[0] != 0)
            writeLogf(function, __LINE__, "UUID chechsum error : %d", remainder);
        else
            writeLogf(function, __LINE__, "UUID Header chechsum error : %d", remainder);
        return -1;
    }
    return 0;
}

// One request with the busy retries of a FRU device: up to 10 tries while
// it answers 0x81. The answer is left in `response`; 0 / -1.
int sendFruRequest(std::span<const uint8_t> request, Response& response, const char* function,
                   const char* error)
{
    // sendRequest returning 0 ends the loop; any completion code other than busy fails at once
    // without a retry.
    for (int attempt = 1; attempt <= kBusyAttempts; ++attempt) {
        if (sendRequest(request, response) == 0)
            return 0;
        if (response.completionCode() != kFruBusy) {
            writeLogf(function, __LINE__, "%s", error);
            return -1;
        }
        writeLogf(function, __LINE__, "FRU Busy retry : %d", attempt);
    }
    writeLogf(function, __LINE__, "FRU device stayed busy");
    return -1;
}

// Writes `bytes` at `offset` to both devices; the first failure's device is
// logged under `what`. 0 / -1.
int writeBothDevices(const char* function, const char* what, const uint8_t* bytes, size_t size,
                     int32_t offset)
{
    int result = 0;
    // The second device is still written after the first fails, with each failure logged, so one
    // device can end up written while the other is not.
    for (uint8_t device : kDevices) {
        if (writeFruData(bytes, offset, static_cast<int32_t>(size), device) != 0) {
            writeLogf(function, __LINE__, "writeFruData error(%s) : %d", what, device);
            result = -1;
        }
    }
    return result;
}

}  // namespace
}  // namespace corvane::fru

using namespace corvane;
using namespace corvane::fru;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t readFruData(uint8_t* buffer, int32_t offset, int32_t count)
try {
    // The offset is limited to one byte because the request's high offset byte is always 0; the
    // count is limited to what one answer can carry.
    if (!buffer || offset < 0 || offset > kMaxOffset || count < 1 || count > kMaxReadCount) {
        CORE_LOG("readFruData invalid argument : offset %d count %d", offset, count);
        return -1;
    }
    // Stays -1 when both devices fail; the last device tried decides what is returned.
    int32_t result = -1;
    for (uint8_t device : kDevices) {
        CORE_LOG("***** readFruData(Device:%d) *****", device);
        // Request bytes: netfn/LUN, command, FRU device ID, offset low byte, offset high byte 0,
        // count to read.
        const std::array<uint8_t, 6> request = {
            kStorageNetfnLun,           kReadFruData, device, static_cast<uint8_t>(offset), 0,
            static_cast<uint8_t>(count)};
        Response response;
        result = sendFruRequest(request, response, __func__, "Read FRU Data Command error");
        if (result != 0)
            continue;
        // Only bytes the device returned are taken, and all that were asked
        // for must be there.
        const auto data = response.data(1);
        // The answer's first byte is the count the device says it returned, capped by the bytes
        // actually present. Example: 16 asked, count byte 16 but only 10 bytes present gives 10,
        // so this device fails and the next one is tried.
        const size_t returned = data ? std::min<size_t>((*data)[0], data->size() - 1) : 0;
        if (returned < static_cast<size_t>(count)) {
            CORE_LOG("Read FRU Data returned %zu of %d bytes", returned, count);
            result = -1;
            continue;
        }
        // Takes the bytes after the count byte; any the device returned beyond `count` are
        // dropped.
        std::copy_n(data->bytes().begin() + 1, count, buffer);
        return 0;
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t writeFruData(const uint8_t* data, int32_t offset, int32_t length, int32_t deviceId)
try {
    CORE_LOG("***** writeFruData(Device:%d) *****", deviceId);
    // A zero length passes these checks, sends nothing and returns 0.
    if (!data || offset < 0 || offset > kMaxOffset || length < 0 || deviceId < 0 || deviceId > 0xFF) {
        CORE_LOG("writeFruData invalid argument : offset %d length %d", offset, length);
        return -1;
    }
    // Example: 40 bytes at offset 0x70 go as 16 at 0x70, 16 at 0x80 and 8 at 0x90. A failing chunk
    // stops the loop, and the chunks before it stay written.
    for (int32_t done = 0; done < length;) {
        const size_t size = std::min<size_t>(kChunk, static_cast<size_t>(length - done));
        // The whole offset: a chunk past byte 255 never lands at its low byte.
        const int32_t at = offset + done;
        std::vector<uint8_t> request = {kStorageNetfnLun, kWriteFruData, static_cast<uint8_t>(deviceId),
                                        static_cast<uint8_t>(at & 0xFF), static_cast<uint8_t>(at >> 8)};
        request.insert(request.end(), data + done, data + done + size);
        Response response;
        if (sendFruRequest(request, response, __func__, "Write FRU Data Command error") != 0)
            return -1;
        const auto written = response.data(1);
        // The answer's first byte is the count written; anything short of the chunk size fails the
        // whole write.
        if (!written || (*written)[0] != size) {
            CORE_LOG("Write FRU Data wrote %d of %zu bytes", written ? (*written)[0] : 0, size);
            return -1;
        }
        done += static_cast<int32_t>(size);
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t checkFruData(const uint8_t* data, int32_t count, uint8_t checksum)
try {
    // 256 lies outside every value the sum can leave, so callers that test for 0 treat bad
    // arguments as a checksum error.
    if ((!data && count > 0) || count < 0) {
        CORE_LOG("checkFruData invalid argument");
        return 256;  // outside every remainder: never valid
    }
    // Bytes are summed as signed values. A valid area still leaves remainder 0, as an unsigned sum
    // would, but a nonzero remainder can be negative, from -255 to 255. Example: data 0x01 with
    // checksum 0xFF sums to 1 + (-1) = 0.
    int32_t sum = static_cast<int8_t>(checksum);
    for (int32_t i = 0; i < count; ++i)
        sum += static_cast<int8_t>(data[i]);
    return sum % 256;
}
CORVANE_BOUNDARY(256)

CORVANE_EXPORT int32_t execute_fru_backup(const char* folder)
try {
    CORE_LOG_BANNER();
    if (!folder) {
        CORE_LOG("execute_fru_backup invalid argument");
        return -1;
    }
    // Product failures return -1 and UUID failures CORVANE_FRU_UUID_FAILED; when the UUID part
    // fails, the product file has already been written.
    CommonHeader header;
    if (readCommonHeader(__func__, header) != 0)
        return -1;

    std::array<uint8_t, 128> product{};
    const std::optional<int32_t> productAt = areaOffset(__func__, "Product Info", header.product);
    if (!productAt || readFruData(product.data(), *productAt, kProductSize) != 0) {
        CORE_LOG("Failed to get FRU Product Info");
        return -1;
    }
    if (checkProduct(__func__, product.data()) != 0)
        return -1;
    const std::optional<std::string> productPath =
        backup::joinPath(__func__, folder, kProductFile, backup::kFilePathSize);
    // Only a product area that passed its checksum reaches the file.
    if (!productPath || write_backupData(reinterpret_cast<const char*>(product.data()), productPath->c_str(),
                                         kProductSize, 1) != 0)
        return -1;

    std::array<uint8_t, 128> record{};
    const std::optional<int32_t> internalAt = areaOffset(__func__, "Internal Use", header.internalUse);
    // The record starts after the area's format version byte.
    if (!internalAt || readFruData(record.data(), *internalAt + 1, kUuidRecordSize) != 0) {
        CORE_LOG("Failed to get UUID");
        return CORVANE_FRU_UUID_FAILED;
    }
    // The record is checked before it is saved, so the file is only written from a record whose
    // two checksums both hold.
    if (checkUuidRecord(__func__, record.data()) != 0)
        return CORVANE_FRU_UUID_FAILED;
    const std::optional<std::string> uuidPath =
        backup::joinPath(__func__, folder, kUuidFile, backup::kFilePathSize);
    if (!uuidPath || write_backupData(reinterpret_cast<const char*>(record.data()), uuidPath->c_str(),
                                      kUuidRecordSize, 1) != 0)
        return CORVANE_FRU_UUID_FAILED;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t execute_fru_restore(const char* folder, int32_t uuidFlag)
try {
    CORE_LOG_BANNER();
    if (!folder) {
        CORE_LOG("execute_fru_restore invalid argument");
        return -1;
    }
    // The first module for which isBmcActive returns 0 is used; module 0 is tried before module 1.
    int32_t module = -1;
    if (isBmcActive(0) == 0)
        module = 0;
    else if (isBmcActive(1) == 0)
        module = 1;
    if (module == -1) {
        CORE_LOG("Both modules are NG");
        return -1;
    }
    // Every FRU request below goes to the selected module; clearBmcModule runs on every path after
    // this point, including a header failure.
    setBmcModule(module);

    int32_t result = 0;
    int32_t uuidResult = 0;
    CommonHeader header;
    if (readCommonHeader(__func__, header) != 0) {
        result = -1;
    } else {
        // A nonzero uuidFlag skips the UUID restore and leaves uuidResult at 0.
        if (uuidFlag == 0) {
            std::array<uint8_t, 512> record{};
            const std::optional<std::string> path =
                backup::joinPath(__func__, folder, kUuidFile, backup::kFilePathSize);
            const std::optional<int32_t> internalAt =
                areaOffset(__func__, "Internal Use", header.internalUse);
            // The file must hold exactly the record size, and the record is checked again before
            // anything is written, so a file that fails either checksum never reaches the devices.
            if (!path || backup::read_backupData_binary(record.data(), *path, kUuidRecordSize) != 0) {
                CORE_LOG("Failed to get UUID");
                uuidResult = -1;
            } else if (checkUuidRecord(__func__, record.data()) != 0 || !internalAt) {
                uuidResult = -1;
            } else {
                // Written after the internal use area's format version byte, the same place the
                // backup read it from.
                uuidResult =
                    writeBothDevices(__func__, "uuid", record.data(), kUuidRecordSize, *internalAt + 1);
            }
        }

        // The product restore runs even when the UUID part has failed.
        std::array<uint8_t, 512> product{};
        const std::optional<std::string> path =
            backup::joinPath(__func__, folder, kProductFile, backup::kFilePathSize);
        const std::optional<int32_t> productAt = areaOffset(__func__, "Product Info", header.product);
        if (!path || backup::read_backupData_binary(product.data(), *path, kProductSize) != 0) {
            CORE_LOG("Failed to get FRU Product Info");
            result = CORVANE_FRU_PRODUCT_FAILED;
        } else if (checkProduct(__func__, product.data()) != 0 || !productAt ||
                   writeBothDevices(__func__, "Product", product.data(), kProductSize, *productAt) != 0) {
            result = CORVANE_FRU_PRODUCT_FAILED;
        }
    }
    clearBmcModule();
    // A header failure gives -1 and a product failure its own code, and either one takes
    // precedence; a UUID failure is reported only when everything else succeeded.
    if (result == 0 && uuidResult != 0)
        result = CORVANE_FRU_UUID_FAILED;
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
