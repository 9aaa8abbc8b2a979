// The battery controller: its configuration, its information and the
// information of its two battery packs, read and written with maker-specific
// BMC requests.
#include "corvane/battery.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <span>

#include "command/command_internal.h"
#include "common/record_fields.h"
#include "host/boundary.h"

using namespace corvane;

namespace {

// Every request in this file goes to this maker-specific netfn through directRequest, with one of
// the four command bytes below.
constexpr uint8_t kNetfnOem = 0x3E;
constexpr uint8_t kCmdInformation = 0xAA;
constexpr uint8_t kCmdSetController = 0xAB;
constexpr uint8_t kCmdGetController = 0xAC;
constexpr uint8_t kCmdApproxTime = 0xAD;
// A completion code that readItem turns into result 1 instead of a failure, so callers can tell
// "not available" from an error.
constexpr uint8_t kNotAvailable = 0xCE;

// Item selectors sent as the second data byte of the information command (0xAA); the controller
// items come first, then the pack items.
constexpr uint8_t kSelFirmware = 0x00;
constexpr uint8_t kSelRatedCapacity = 0x0C;
constexpr uint8_t kSelManufacturer = 0x10;
constexpr uint8_t kSelDevice = 0x11;
constexpr uint8_t kSelBatteryType = 0x12;
constexpr uint8_t kSelPower = 0x19;
constexpr uint8_t kSelConnection = 0x50;
// Pack 1; pack 2's selectors are these plus kPack2Offset.
constexpr uint8_t kSelPackStatus = 0x51;
constexpr uint8_t kSelPackVoltage = 0x56;
constexpr uint8_t kSelPackCurrent = 0x57;
constexpr uint8_t kSelPackCapacity = 0x58;
constexpr uint8_t kSelPackCharge = 0x59;
constexpr uint8_t kSelPackSerial = 0x5C;
constexpr uint8_t kSelPackDate = 0x5D;
// Pack 2 is addressed by adding this to a pack 1 selector, e.g. pack 2's status item is 0x51 +
// 0x14 = 0x65; packSelector applies it.
constexpr uint8_t kPack2Offset = 0x14;

// get_BatteryNumInfo hands putNumber a span of this many chars, so a caller's number buffer must
// hold at least 6.
constexpr size_t kNumberField = 6;
// get_BatteryStrInfo zeroes this many bytes: the 8 text bytes plus a terminating zero, so a
// caller's text buffer must hold at least 9.
constexpr size_t kTextField = 9;
constexpr size_t kTextLength = 8;
// The packState value that marks a pack as absent; only get_BatteryPackConnectStatusInfo sets it,
// and forEachConnectedPack skips packs holding it.
constexpr int32_t kNotConnected = 3;

// One information item (0xAA 0x00 selector) whose answer must hold `needed`
// data bytes, which `item` then shows: 0; 1 when the controller answers "not
// available"; the command core's failure otherwise (also for an answer too
// short to decode).
int readItem(uint8_t selector, size_t needed, Response& response, AnswerData& item)
{
    // The first data byte is always 0x00; only the selector varies between items.
    const std::array<uint8_t, 2> data = {0x00, selector};
    const int result = directRequest(kNetfnOem, kCmdInformation, data, response);
    if (result != 0) {
        // On a failed request the completion code decides: 0xCE maps to 1, any other failure
        // passes the core's result through unchanged.
        if (response.completionCode() == kNotAvailable) {
            CORE_LOG("Battery information not available : selector %02x", selector);
            return 1;
        }
        CORE_LOG("Battery information error : selector %02x", selector);
        return result;
    }
    // An answer with fewer than `needed` data bytes yields an empty result and a -1 here, so
    // callers may index up to needed - 1 without further checks.
    const auto answer = response.data(needed);
    if (!answer) {
        CORE_LOG("Battery information too short : selector %02x length %zu", selector, response.length());
        return -1;
    }
    // `item` is written only on success; on 1 or a failure the caller's copy keeps whatever it
    // held.
    item = *answer;
    return 0;
}

bool connected(const BatteryPack& pack)
{
    // Any packState other than 3 counts as connected, including the 0 left by a memset before the
    // connection status was read.
    return pack.packState != kNotConnected;
}

uint8_t packSelector(uint8_t selector, size_t pack)
{
    // Pack index 0 keeps the selector; any other index adds the pack 2 offset.
    return static_cast<uint8_t>(selector + (pack == 0 ? 0 : kPack2Offset));
}

// Calls `read(pack, index)` for each connected pack, pack 1 first: the first
// failure ends the walk and is returned; 0 when every call succeeded.
template <typename ReadPack> int forEachConnectedPack(BatteryPackInfo& info, ReadPack read)
{
    // Exactly two packs are walked, and pack 2 is reached only when pack 1 was skipped or
    // succeeded.
    for (size_t index = 0; index < 2; ++index) {
        BatteryPack& pack = info.pack[index];
        if (!connected(pack)) {
            continue;
        }
        const int result = read(pack, index);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

}  // namespace

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t check_BatteryModel(void)
try {
    CORE_LOG_BANNER();
    Response response;
    AnswerData item;
    // Asks for zero data bytes, so any answer length passes; only whether the controller answers
    // matters.
    const int result = readItem(kSelFirmware, 0, response, item);
    // "Not available" (1) still proves a controller answered, so it counts as success; a real
    // failure keeps its code.
    return result == 1 ? 0 : result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryController(BatteryControllerConfig* config)
try {
    if (config == nullptr) {
        return -1;
    }
    // The config is cleared before the request, so on any failure the caller sees all-zero fields
    // rather than stale ones.
    std::memset(config, 0, sizeof(*config));
    CORE_LOG_BANNER();
    Response response;
    const int result = directRequest(kNetfnOem, kCmdGetController, {}, response);
    if (result != 0) {
        CORE_LOG("Get battery controller configuration error.");
        return result;
    }
    // Seven data bytes: flags, the shutdown delay, the battery-off delay (LE, bytes 2-3), an
    // unused byte 4 and the boot timeout (LE, bytes 5-6), matching the layout
    // set_BatteryController sends.
    const auto answer = response.data(7);
    if (!answer) {
        CORE_LOG("Response Data size is invalid.");
        return -1;
    }
    const uint8_t flags = (*answer)[0];
    putNumber(config->shutdownDelay, (*answer)[1]);
    putNumber(config->batteryOffDelay, answer->le16(2));
    putNumber(config->bootTimeout, answer->le16(5));
    // The flag bits are inverted: a set bit 0 means shutdownOnPowerLoss 0, and a clear bit means
    // 1; set_BatteryController mirrors this.
    config->shutdownOnPowerLoss = (flags & 0x01) ? 0 : 1;
    config->bootAfterRecovery = (flags & 0x02) ? 0 : 1;
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_BatteryController(const BatteryControllerConfig* config)
try {
    CORE_LOG_BANNER();
    if (config == nullptr) {
        return -1;
    }
    // A value that does not fit its bytes is refused rather than cut.
    const auto shutdownDelay = parseDecimal(config->shutdownDelay, 0xFF);
    const auto batteryOffDelay = parseDecimal(config->batteryOffDelay, 0xFFFF);
    const auto bootTimeout = parseDecimal(config->bootTimeout, 0xFFFF);
    if (!shutdownDelay || !batteryOffDelay || !bootTimeout) {
        CORE_LOG("Invalid battery controller configuration.");
        return -1;
    }
    uint8_t flags = 0;
    if (config->shutdownOnPowerLoss == 0) {
        flags |= 0x01;
    }
    if (config->bootAfterRecovery == 0) {
        flags |= 0x02;
    }
    // Values go out little-endian, e.g. a battery-off delay of 600 (0x0258) becomes 0x58, 0x02;
    // byte 4 is always sent as zero.
    const std::array<uint8_t, 7> data = {
        flags,
        static_cast<uint8_t>(*shutdownDelay),
        static_cast<uint8_t>(*batteryOffDelay & 0xFF),
        static_cast<uint8_t>(*batteryOffDelay >> 8),
        0x00,
        static_cast<uint8_t>(*bootTimeout & 0xFF),
        static_cast<uint8_t>(*bootTimeout >> 8),
    };
    Response response;
    const int result = directRequest(kNetfnOem, kCmdSetController, data, response);
    if (result != 0) {
        CORE_LOG("Set battery controller configuration error.");
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryControllerFWInfo(BatteryControllerInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    Response response;
    AnswerData item;
    // Needs three data bytes; bytes 1 and 2 print as two hex pairs, e.g. 0x01 and 0x0A give
    // "01.0A". On 1 or a failure fwRevision is left untouched.
    const int result = readItem(kSelFirmware, 3, response, item);
    if (result == 0) {
        std::snprintf(info->fwRevision, sizeof(info->fwRevision), "%02X.%02X", item[1], item[2]);
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryControllerPowerInfo(BatteryControllerInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    Response response;
    AnswerData item;
    // Thirteen data bytes: three 16-bit candidates at bytes 1, 3 and 5, the peak VA at 9 and the
    // rated power at 11.
    const int result = readItem(kSelPower, 13, response, item);
    if (result != 0) {
        return result;
    }
    uint16_t largest = 0;
    // The largest candidate that is not 0xFFFF wins, e.g. 400, 0xFFFF, 300 gives 400; all three at
    // 0xFFFF leave 0.
    for (size_t index : {1, 3, 5}) {
        const uint16_t value = item.le16(index);
        if (value != 0xFFFF && value > largest) {
            largest = value;
        }
    }
    putNumber(info->chargePower, largest);
    putNumber(info->peakVa, item.le16(9));
    putNumber(info->ratedPower, item.le16(11));
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT void get_BatteryControllerApproxInfo(BatteryControllerInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return;
    }
    // Both fields start as "-" and keep it when the request fails, the answer is short or a value
    // is 0xFFFF; being void, the function reports none of these.
    std::snprintf(info->approxTimeCurrent, sizeof(info->approxTimeCurrent), "-");
    std::snprintf(info->approxTimeMaximum, sizeof(info->approxTimeMaximum), "-");
    Response response;
    if (directRequest(kNetfnOem, kCmdApproxTime, {}, response) != 0) {
        CORE_LOG("Get approximate run time error.");
        return;
    }
    const std::array<std::span<char>, 2> fields = {std::span<char>(info->approxTimeCurrent),
                                                   std::span<char>(info->approxTimeMaximum)};
    for (size_t i = 0; i < fields.size(); ++i) {
        // Field i needs 2i + 2 data bytes: the current time at bytes 0-1 and the maximum at bytes
        // 2-3.
        const auto answer = response.data(2 * i + 2);
        if (!answer) {
            // A two-byte answer fills the current time only and leaves the maximum at "-".
            break;
        }
        const uint16_t minutes = answer->le16(2 * i);
        if (minutes != 0xFFFF) {
            // Minutes split into hours and minutes without padding, e.g. 125 gives "2:5".
            std::snprintf(fields[i].data(), fields[i].size(), "%d:%d", minutes / 60, minutes % 60);
        }
    }
}
CORVANE_BOUNDARY_VOID

CORVANE_EXPORT int32_t get_BatteryNumInfo(char* field, int32_t selector)
try {
    CORE_LOG_BANNER();
    // The selector arrives as int32_t and must fit the single selector byte.
    if (field == nullptr || selector < 0 || selector > 0xFF) {
        return -1;
    }
    Response response;
    AnswerData item;
    const int result = readItem(static_cast<uint8_t>(selector), 3, response, item);
    if (result == 0) {
        // Prints the 16-bit LE value from data bytes 1-2; byte 0 is not used.
        putNumber(std::span<char>(field, kNumberField), item.le16(1));
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryStrInfo(char* field, int32_t selector)
try {
    CORE_LOG_BANNER();
    if (field == nullptr || selector < 0 || selector > 0xFF) {
        return -1;
    }
    Response response;
    AnswerData item;
    const int result = readItem(static_cast<uint8_t>(selector), 1 + kTextLength, response, item);
    if (result == 0) {
        // The 8 bytes from data byte 1.
        std::memset(field, 0, kTextField);
        for (size_t i = 0; i < kTextLength; ++i) {
            field[i] = static_cast<char>(item[1 + i]);
        }
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryControllerInfo(BatteryControllerInfo* info)
try {
    if (info == nullptr) {
        return -1;
    }
    // The struct is cleared once here; the parts below each fill only their own fields.
    std::memset(info, 0, sizeof(*info));
    CORE_LOG_BANNER();
    int result = get_BatteryControllerFWInfo(info);
    // Each step runs only after the previous returned 0, so a 1 ("not available") also stops the
    // chain and leaves later fields zero.
    if (result == 0) {
        result = get_BatteryControllerPowerInfo(info);
    }
    if (result == 0) {
        // The run-time part returns nothing, so it never stops the chain.
        get_BatteryControllerApproxInfo(info);
        result = get_BatteryNumInfo(info->ratedCapacity, kSelRatedCapacity);
    }
    if (result == 0) {
        result = get_BatteryStrInfo(info->manufacturerName, kSelManufacturer);
    }
    if (result == 0) {
        result = get_BatteryStrInfo(info->deviceName, kSelDevice);
    }
    if (result == 0) {
        result = get_BatteryStrInfo(info->batteryType, kSelBatteryType);
    }
    return result;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryPackConnectStatusInfo(BatteryPackInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    Response response;
    AnswerData item;
    // One data byte: bit 0 stands for pack 1 and bit 1 for pack 2.
    const int result = readItem(kSelConnection, 1, response, item);
    if (result != 0) {
        return result;
    }
    const uint8_t bits = item[0];
    for (size_t pack = 0; pack < 2; ++pack) {
        // A clear bit marks the pack absent; a set bit leaves packState as it was, which is why
        // get_BatteryPackInfo clears the struct first. E.g. 0x01 marks only pack 2 absent.
        if ((bits & (1u << pack)) == 0) {
            info->pack[pack].packState = kNotConnected;
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryPackStatusInfo(BatteryPackInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    return forEachConnectedPack(*info, [](BatteryPack& pack, size_t index) {
        Response response;
        AnswerData item;
        const int result = readItem(packSelector(kSelPackStatus, index), 3, response, item);
        if (result != 0) {
            return result;
        }
        const uint8_t first = item[1];
        const uint8_t second = item[2];
        // An error outranks a warning.
        pack.packState = (first & 0x80) ? 2 : (first & 0x40) ? 1 : 0;
        // Checked in this order: bit 2 gives 1; otherwise any of bits 0, 1 and 3 gives 0;
        // otherwise bit 7 decides between 2 and 3. E.g. 0x81 has bit 0 set and gives 0.
        if (second & 0x04) {
            pack.chargeState = 1;
        } else if (second & 0x0B) {
            pack.chargeState = 0;
        } else {
            pack.chargeState = (second & 0x80) ? 2 : 3;
        }
        // replaceFlag is 0 exactly when the error bit 7 is set, and 1 otherwise.
        pack.replaceFlag = (first & 0x80) ? 0 : 1;
        return 0;
    });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryPackChargeInfo(BatteryPackInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    return forEachConnectedPack(*info, [](BatteryPack& pack, size_t index) {
        Response response;
        AnswerData item;
        int result = readItem(packSelector(kSelPackCharge, index), 3, response, item);
        if (result != 0) {
            return result;
        }
        const uint16_t percent = item.le16(1);
        putNumber(pack.chargePercent, percent);
        // The same response and item are reused for the capacity item; the percentage was already
        // copied out.
        result = readItem(packSelector(kSelPackCapacity, index), 3, response, item);
        if (result != 0) {
            return result;
        }
        const uint16_t capacity = item.le16(1);
        putNumber(pack.capacity, capacity);
        // Computed in 64 bits and truncated, e.g. 80 % of 5000 gives 4000.
        putNumber(pack.remainingCapacity, static_cast<uint64_t>(percent) * capacity / 100);
        return 0;
    });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryPackVoltageInfo(BatteryPackInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    return forEachConnectedPack(*info, [](BatteryPack& pack, size_t index) {
        Response response;
        AnswerData item;
        const int result = readItem(packSelector(kSelPackVoltage, index), 5, response, item);
        if (result == 0) {
            // An unsigned 32-bit LE value from data bytes 1-4.
            std::snprintf(pack.voltage, sizeof(pack.voltage), "%" PRIu32, item.le32(1));
        }
        return result;
    });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryPackCurrentInfo(BatteryPackInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    return forEachConnectedPack(*info, [](BatteryPack& pack, size_t index) {
        Response response;
        AnswerData item;
        const int result = readItem(packSelector(kSelPackCurrent, index), 5, response, item);
        if (result == 0) {
            // The same bytes read as signed, so a value with the top bit set prints negative, e.g.
            // 0xFFFFFF9C prints -100.
            std::snprintf(pack.current, sizeof(pack.current), "%" PRId32, static_cast<int32_t>(item.le32(1)));
        }
        return result;
    });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryPackSerialNumInfo(BatteryPackInfo* info)
try {
    CORE_LOG_BANNER();
    if (info == nullptr) {
        return -1;
    }
    return forEachConnectedPack(*info, [](BatteryPack& pack, size_t index) {
        Response response;
        AnswerData item;
        int result = readItem(packSelector(kSelPackDate, index), 3, response, item);
        if (result != 0) {
            return result;
        }
        // The date item is read first and kept, because the serial item then overwrites item.
        const uint16_t date = item.le16(1);
        result = readItem(packSelector(kSelPackSerial, index), 3, response, item);
        if (result != 0) {
            return result;
        }
        // Bits 15-9 are years after 1980, bits 8-5 the month and bits 4-0 the day; the serial
        // number follows an underscore.
        std::snprintf(pack.serial, sizeof(pack.serial), "%d%02d%02d_%d", (date >> 9) + 1980,
                      (date >> 5) & 0x0F, date & 0x1F, item.le16(1));
        return 0;
    });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_BatteryPackInfo(BatteryPackInfo* info)
try {
    if (info == nullptr) {
        return -1;
    }
    // Clearing leaves packState 0 for both packs, so both count as connected until the connection
    // status read marks one absent.
    std::memset(info, 0, sizeof(*info));
    CORE_LOG_BANNER();
    using Reader = int (*)(BatteryPackInfo*);
    // The connection status reader must stay first: every later reader skips packs by the
    // packState it sets.
    for (Reader reader :
         {&get_BatteryPackConnectStatusInfo, &get_BatteryPackStatusInfo, &get_BatteryPackChargeInfo,
          &get_BatteryPackVoltageInfo, &get_BatteryPackCurrentInfo}) {
        const int result = reader(info);
        if (result != 0) {
            return result;
        }
    }
    // The number and text items, pack 1 and pack 2 alternately.
    struct Item {
        // The pack 1 selector; packSelector adds the pack 2 offset.
        uint8_t selector;
        // Returns the pack's buffer for this item; number items go to get_BatteryNumInfo (6 chars
        // written) and text items to get_BatteryStrInfo (9 bytes cleared).
        char* (*field)(BatteryPack&);
        bool text;
    };
    const std::array<Item, 7> items = {{
        {0x5B, [](BatteryPack& p) { return p.ratedCapacity; }, false},
        {0x62, [](BatteryPack& p) { return p.workingHours; }, false},
        {0x5E, [](BatteryPack& p) { return p.rechargedCount; }, false},
        {0x63, [](BatteryPack& p) { return p.fullChargedCount; }, false},
        {0x5F, [](BatteryPack& p) { return p.manufacturerName; }, true},
        {0x60, [](BatteryPack& p) { return p.modelName; }, true},
        {0x61, [](BatteryPack& p) { return p.batteryType; }, true},
    }};
    for (const Item& item : items) {
        const int result = forEachConnectedPack(*info, [&item](BatteryPack& pack, size_t index) {
            char* field = item.field(pack);
            const uint8_t selector = packSelector(item.selector, index);
            // The exported getters run once per item and pack, each with its own banner. A 1 from
            // either also ends the whole read.
            return item.text ? get_BatteryStrInfo(field, selector) : get_BatteryNumInfo(field, selector);
        });
        if (result != 0) {
            return result;
        }
    }
    return 0;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
