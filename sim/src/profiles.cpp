// The devices the simulator can be: one profile per device kind.
#include <cctype>

#include "command_table.h"

namespace sim {

namespace {

// Section numbers of the configuration transfer.
constexpr uint8_t kBasic = 0, kUserAccount = 1, kNetwork = 2, kAlert = 3, kOperation = 4, kEco = 6,
                  kBattery = 8, kExtension = 80, kStandbyNetwork = 81, kPowerCapping = 82;

// Starts every profile with the given name and the common sections, then sets each device kind's
// identity fields; any name not matched below yields nullopt, so callers can tell an unknown name
// from a valid one.
std::optional<Profile> baseProfile(const std::string& name)
{
    Profile p;
    p.name = name;
    // Sections 0 to 4, 6 and 8 are shared by every profile; only pesca appends more after these.
    p.sections = {kBasic, kUserAccount, kNetwork, kAlert, kOperation, kEco, kBattery};
    if (name == "standard") {
        p.deviceId = 0x80;
        p.kind = 1;
        p.firmware1 = 0x02;
        p.firmware2 = 0x15;
        p.aux[1] = 0x03;
        p.productId = 0x0512;
        p.sharedLanSupport = true;
        p.standbyPowerSavingSupport = true;
        p.sdrVersion = "SDR 2.15";
    } else if (name == "standard2") {
        p.deviceId = 0x81;
        p.kind = 2;
        p.firmware1 = 0x01;
        p.firmware2 = 0x42;
        p.aux[1] = 0x01;
        p.productId = 0x0520;
        p.sharedLanSupport = true;
        p.powerRestoreDelay = false;
        p.sdrVersion = "SDR 1.42";
    } else if (name == "dyad" || name == "dyad1" || name == "dyad2") {
        p.kind = 3;
        p.modules = 2;
        if (name == "dyad") {
            p.deviceId = 0x43;
            p.jsonFormat = true;
            p.ipv6 = true;
            p.sntpSupport = true;
            p.firmware1 = 0x03;
            p.firmware2 = 0x10;
            p.aux[1] = 0x07;
            p.productId = 0x0630;
            p.sdrVersion = "SDR 3.10";
        } else if (name == "dyad1") {
            p.deviceId = 0x41;
            p.firmware1 = 0x01;
            p.firmware2 = 0x05;
            p.aux[1] = 0x02;
            p.productId = 0x0610;
            p.sdrVersion = "SDR 1.05";
        } else {
            p.deviceId = 0x42;
            p.ipv6 = true;
            p.firmware1 = 0x02;
            p.firmware2 = 0x01;
            p.aux[1] = 0x04;
            p.productId = 0x0620;
            p.sdrVersion = "SDR 2.01";
        }
    } else if (name == "brevon") {
        p.deviceId = 0x20;
        p.kind = 4;
        p.firmware1 = 0x01;
        p.firmware2 = 0x20;
        p.aux[1] = 0x02;
        p.productId = 0x0450;
        p.sharedLanSupport = true;
        p.sdrVersion = "SDR 1.20";
    } else if (name == "pesca") {
        p.deviceId = 0x84;
        p.kind = 5;
        p.pesca = true;
        p.firmware1 = 0x04;
        p.firmware2 = 0x02;
        p.aux[1] = 0x09;
        p.productId = 0x0700;
        p.sharedLanSupport = true;
        p.sntpSupport = true;
        p.standbyPowerSavingSupport = true;
        p.minimumRestoreDelay = 60;
        p.sdrVersion = "SDR 4.02";
        // Appended after the common list, so a pesca profile's sections end with 80, 81, 82 in
        // that order.
        p.sections.push_back(kExtension);
        p.sections.push_back(kStandbyNetwork);
        p.sections.push_back(kPowerCapping);
    } else {
        return std::nullopt;
    }
    return p;
}

// Accepts exactly four hex digits in either case and writes out only on success; for example
// "0a1F" gives 0x0A1F, while "512" or "05G2" return false with out untouched.
bool parseProductId(const std::string& text, uint16_t& out)
{
    if (text.size() != 4)
        return false;
    uint16_t value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        // Digit value: '7' gives 7; 'f' is upper-cased to 'F', and 'F' - 'A' + 10 gives 15.
        int digit = std::isdigit(static_cast<unsigned char>(c))
                        ? c - '0'
                        : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        // Each digit shifts in four bits, so four digits fill the 16 bits exactly: "0512" builds
        // 0x0, 0x05, 0x051, 0x0512.
        value = static_cast<uint16_t>((value << 4) | digit);
    }
    out = value;
    return true;
}

}  // namespace

// The checks run in order (profile name, product ID override, poll counts), and the first failure
// sets *error when error is non-null and returns nullopt.
std::optional<Profile> makeProfile(const Options& options, std::string* error)
{
    std::optional<Profile> profile = baseProfile(options.profile);
    if (!profile) {
        if (error)
            *error = "unknown profile \"" + options.profile + "\"";
        return std::nullopt;
    }
    // An empty option keeps the profile's built-in product ID.
    if (!options.productId.empty()) {
        if (!parseProductId(options.productId, profile->productId)) {
            if (error)
                *error = "bad product ID \"" + options.productId + "\" (four hex digits expected)";
            return std::nullopt;
        }
    }
    if (options.preparePolls < 0 || options.applyPolls < 0) {
        if (error)
            *error = "poll counts must not be negative";
        return std::nullopt;
    }
    profile->nodeManager = options.nodeManager;
    // Set only when the profile is pesca and the option asks for it; other profiles ignore the
    // option.
    profile->pescaDevice = profile->pesca && options.pescaDevice;
    return profile;
}

// Each name listed here is one that baseProfile accepts.
std::vector<std::string> profileNames()
{
    return {"standard", "standard2", "dyad", "dyad1", "dyad2", "brevon", "pesca"};
}

// An unknown name gives an empty list rather than an error.
std::vector<uint8_t> profileSections(const std::string& name)
{
    std::optional<Profile> profile = baseProfile(name);
    return profile ? profile->sections : std::vector<uint8_t>{};
}

}  // namespace sim
