// Basic section (0): the process-wide copy in its holder, the "Miscellaneous"
// page record read and written with it, and the power-restore delay the BMC
// offers.
#include <cstring>
#include <string>

#include "command/command_internal.h"
#include "common/core_state.h"
#include "common/record_fields.h"
#include "corvane/bios.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "corvane/maintenance.h"
#include "corvane/misc.h"
#include "corvane/transfer.h"
#include "host/boundary.h"
#include "sections/misc_internal.h"
#include "sections/section_document.h"
#include "sections/section_fields.h"
#include "transfer/json_internal.h"

namespace corvane {
namespace {

Section<BasicSection> g_basic("basic(0)");
const bool g_basicResetRegistered = (registerStateReset(&resetBasicSection), true);

// The power-restore delay query: OEM 0x3E/0x02, no data. Answer data: [1]
// the smallest delay in seconds, [3] 0x01 when the BMC offers the setting.
constexpr uint8_t kNetFnOem = 0x3E;
constexpr uint8_t kCmdPowerRestoreDelay = 0x02;
constexpr size_t kDelayMinimumByte = 1;
constexpr size_t kDelaySupportByte = 3;
constexpr uint8_t kDelayOffered = 0x01;

// The page's delay field holds three digits.
constexpr uint32_t kMaxDelayText = 999;
// The BIOS settings block the standby power saving is read from.
constexpr uint8_t kBiosCurrentBlock = 1;

enum MiscFlag {
    kPef,
    kManagement,
    kRedirection,
    kSelFull,
    kAcLink,
    kRandomDelay,
    kMinimumDelay,
    kStandbyPower
};

constexpr const char* kSelFullTexts[] = {"STOP", "CLEAR", "OVERWRITE"};
constexpr const char* kAcLinkTexts[] = {"POWEROFF", "LASTSTATE", "POWERON"};

bool readSection(Section<BasicSection>& holder, json_object* root, BasicSection& s)
{
    json_object* basic = member(root, "BASICCONFIG");
    json_object* log = member(basic, "ACCESSLOG");
    json_object* power = member(basic, "POWEROPTION");
    json_object* management = member(basic, "MANAGEMENT");
    return holder.readText(member(basic, "SEL"), "FULLBEHAVIOR", s.fullBehavior) &&
           holder.readFlag(log, "CONTROL", s.logControl) && holder.readFlag(log, "HTTP", s.logHttp) &&
           holder.readFlag(log, "HTTPS", s.logHttps) && holder.readFlag(log, "TELNET", s.logTelnet) &&
           holder.readFlag(log, "SSH", s.logSsh) && holder.readText(power, "ACLINK", s.acLink) &&
           holder.readInt(power, "DELAYTIME", s.delayTime) &&
           holder.readFlag(management, "VALID", s.managementValid) &&
           holder.readText(management, "PASSWORD", s.password) &&
           holder.readFlag(management, "RCVALID", s.rcValid) &&
           holder.readFlag(management, "REDIRVALID", s.redirValid);
}

// The BIOS's standby power saving into flags[7]: 0; 10 when the BIOS
// settings area is not usable (flags[7] -1); -1 when it was but the read
// failed.
int32_t readStandbyPower(MiscRecord& record)
{
    record.flags[kStandbyPower] = CORVANE_MISC_NOT_OFFERED;
    if (getDeviceKind() == CORVANE_KIND_DYAD || getStandbyPwSv_Support() != 0) {
        return 0;
    }
    if (get_biosStatus() != 0) {
        record.flags[kStandbyPower] = CORVANE_MISC_UNREACHABLE;
        writeLog("get_bmcMisc", __LINE__, "get_biosStatus error");
        return CORVANE_MISC_BIOS_UNREACHABLE;
    }
    const int32_t saving = getBios_StandbyPwSv(kBiosCurrentBlock);
    if (saving == -1) {
        writeLog("get_bmcMisc", __LINE__, "getBios_StandbyPwSv error");
        return -1;
    }
    if (saving == 0) {
        // With standby power saving the server powers on when AC returns,
        // whatever the BMC holds.
        record.flags[kStandbyPower] = 0;
        record.flags[kAcLink] = 2;
    } else {
        record.flags[kStandbyPower] = 1;
    }
    return 0;
}

}  // namespace

Section<BasicSection>& basicHolder()
{
    return g_basic;
}

void resetBasicSection()
{
    g_basic.reset();
}

}  // namespace corvane

using namespace corvane;

CORVANE_EXTERN_C_BEGIN

CORVANE_EXPORT int32_t getPowerRestDelay(int32_t* support)
try {
    CORE_LOG_BANNER();
    if (support == nullptr) {
        CORE_LOG("getPowerRestDelay invalid argument");
        return -1;
    }
    *support = 0;
    Response response;
    if (directRequest(kNetFnOem, kCmdPowerRestoreDelay, {}, response) != 0) {
        CORE_LOG("Get power restore delay error");
        return -1;
    }
    // The smallest delay must have come back; the support byte may be missing
    // (a BMC without the setting answers shorter).
    const auto data = response.data(kDelayMinimumByte + 1);
    if (!data) {
        CORE_LOG("Get power restore delay : short answer (%zu bytes)", response.length());
        return -1;
    }
    *support = data->size() > kDelaySupportByte && (*data)[kDelaySupportByte] == kDelayOffered ? 1 : 0;
    return (*data)[kDelayMinimumByte];
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t get_bmcMisc(MiscRecord* record)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("get_bmcMisc invalid argument");
        return -1;
    }
    *record = MiscRecord{};
    Section<BasicSection>& holder = basicHolder();
    BasicSection& s = holder.startRead();
    json_object* root = nullptr;
    const int32_t read =
        fetchSection(holder, SECTION_BASICCONFIG, "misc", SECTION_BASICCONFIG, __func__, __LINE__, root);
    if (read != 0) {
        return read;
    }
    if (!readSection(holder, root, s)) {
        return -1;
    }

    int32_t support = 0;
    const int32_t minimum = getPowerRestDelay(&support);
    if (minimum == -1) {
        CORE_LOG("getPowerRestDelay error");
        return -1;
    }
    int32_t* flags = record->flags;
    flags[kRandomDelay] = support == 0 ? CORVANE_MISC_NOT_OFFERED : s.delayTime != 0 ? 1 : 0;
    flags[kMinimumDelay] = minimum;

    const std::string_view full = textOf(s.fullBehavior, sizeof s.fullBehavior);
    flags[kSelFull] = full == "OVERWRITE" ? 2 : full == "CLEAR" ? 1 : 0;
    const std::string_view acLink = textOf(s.acLink, sizeof s.acLink);
    flags[kAcLink] = acLink == "POWEROFF" ? 0 : acLink == "POWERON" ? 2 : 1;
    showNumberText(record->delayTime, s.delayTime, holder, "DELAYTIME");
    flags[kManagement] = s.managementValid == 1 ? 0 : 1;
    flags[kRedirection] = s.redirValid == 1 ? 0 : 1;
    copyField(record->password, s.password);

    const int32_t pef = getPEF_Enable();
    if (pef == -1) {
        CORE_LOG("getPEF_Enable error");
        return -1;
    }
    flags[kPef] = pef == 1 ? 1 : 0;

    const int32_t standby = readStandbyPower(*record);
    if (standby == -1) {
        return -1;
    }
    // The section itself was read whole: it may be written back, also when
    // only the BIOS setting was out of reach.
    holder.finishRead();
    return standby;
}
CORVANE_BOUNDARY(-1)

CORVANE_EXPORT int32_t set_bmcMisc(const MiscRecord* record)
try {
    CORE_LOG_BANNER();
    if (record == nullptr) {
        CORE_LOG("set_bmcMisc invalid argument");
        return -1;
    }
    Section<BasicSection>& holder = basicHolder();
    if (!holder.writable(__func__, __LINE__)) {
        return -1;
    }
    BasicSection& s = holder.value();
    const int32_t* flags = record->flags;

    // The texts first: a password not terminated within its field or a
    // delay that is no number changes nothing.
    if (strnlen(record->password, sizeof record->password) == sizeof record->password) {
        CORE_LOG("set_bmcMisc password is not terminated within its %zu bytes", sizeof record->password);
        return -1;
    }
    int32_t delay = s.delayTime;
    if (flags[kRandomDelay] == 0) {
        delay = 0;
    } else if (!takeDecimal(delay, record->delayTime, kMaxDelayText)) {
        CORE_LOG("set_bmcMisc delay time is not a number of at most 3 digits : \"%.*s\"",
                 static_cast<int>(strnlen(record->delayTime, sizeof record->delayTime)), record->delayTime);
        return -1;
    }

    putText(s.fullBehavior, kSelFullTexts[flags[kSelFull] == 0 ? 0 : flags[kSelFull] == 1 ? 1 : 2]);
    putText(s.acLink, kAcLinkTexts[flags[kAcLink] == 0 ? 0 : flags[kAcLink] == 1 ? 1 : 2]);
    s.delayTime = delay;
    s.managementValid = flags[kManagement] == 0 ? 1 : 0;
    s.rcValid = s.managementValid;
    takeText(s.password, record->password);
    s.redirValid = flags[kRedirection] == 0 ? 1 : 0;

    DocumentBuffer document;
    if (!document.allocate()) {
        CORE_LOG("set_bmcMisc malloc error");
        return -1;
    }
    const bool built =
        document.appendLogged(__func__, __LINE__,
                              format(" { \"BASICCONFIG\" : { \"SEL\" : { \"FULLBEHAVIOR\" : \"%s\" }  ,",
                                     jsonEscape(holder.text(s.fullBehavior)).c_str())) &&
        document.appendLogged(
            __func__, __LINE__,
            format(" \"ACCESSLOG\" : { \"CONTROL\" : %s , \"HTTP\" : %s , \"HTTPS\" : %s , \"TELNET\" : %s , "
                   "\"SSH\" : %s }  ,",
                   jsonBool(s.logControl), jsonBool(s.logHttp), jsonBool(s.logHttps), jsonBool(s.logTelnet),
                   jsonBool(s.logSsh))) &&
        document.appendLogged(__func__, __LINE__,
                              format(" \"POWEROPTION\" : { \"ACLINK\" : \"%s\" , \"DELAYTIME\" : %s }  ,",
                                     jsonEscape(holder.text(s.acLink)).c_str(),
                                     holder.number(s.delayTime).c_str())) &&
        [&] {
            // The piece with the password is logged as its length only.
            SecretScope secret;
            return document.appendLogged(
                __func__, __LINE__,
                format(" \"MANAGEMENT\" : { \"VALID\" : %s , \"PASSWORD\" : \"%s\" , \"RCVALID\" : %s , "
                       "\"REDIRVALID\" : %s } } }",
                       jsonBool(s.managementValid), jsonEscape(holder.text(s.password)).c_str(),
                       jsonBool(s.rcValid), jsonBool(s.redirValid)));
        }();
    if (!built) {
        return -1;
    }

    const uint8_t pefEnable = flags[kPef] != 0 ? 0 : 1;
    return sendSection(SECTION_BASICCONFIG, document, "setBmcBackupData", NOTICE_BASIC, __func__, __LINE__,
                       [&] {
                           // PEF belongs to the same page: a BMC that did not take it did not
                           // take what the page asked for.
                           if (setPEF_Enable(pefEnable) != 0) {
                               CORE_LOG("setPEF_Enable error");
                               return -1;
                           }
                           return 0;
                       });
}
CORVANE_BOUNDARY(-1)

CORVANE_EXTERN_C_END
