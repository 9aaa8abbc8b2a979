#pragma once
// Configuration parameters of the BMC that share one protocol: PEF
// configuration parameters (netfn 0x04, get 0x13, set 0x12) and System Boot
// Options (chassis netfn 0x00, get 0x09, set 0x08). A Get answers [parameter
// revision, (boot options only: parameter selector), data...]; a Set sends
// [parameter, data...]. Parameter 0 is "set in progress": the BMC's lock
// among its clients while they change a group of parameters.
#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane::params {

struct Family {
    uint8_t netfn;
    uint8_t getCommand;
    uint8_t setCommand;
    size_t dataStart;  // data bytes of a Get answer before the parameter's own
};

inline constexpr Family kPef{0x04, 0x13, 0x12, 1};
inline constexpr Family kBootOptions{0x00, 0x09, 0x08, 2};

constexpr uint8_t kSetInProgress = 0;

// Reads the first out.size() data bytes of a parameter (set and block
// selector 0). 0, or -1 when the request failed or fewer bytes came back.
int getParameter(const Family& family, uint8_t parameter, std::span<uint8_t> out);
// Writes a parameter's data bytes (at most 31). 0 or -1; *answered (when
// given) tells whether the BMC answered at all (with any completion code).
int setParameter(const Family& family, uint8_t parameter, std::span<const uint8_t> data,
                 bool* answered = nullptr);

// The set-in-progress handshake around `body` (a callable returning 0 or a
// failure), logged under `caller`:
//   1. parameter 0 read up to 5 times while another client holds it (bit 0),
//      each such answer followed by a 1000 ms wait; a failed read logs
//      "bmcCommand error", still held after 5 logs "Retry failed": -1;
//   2. parameter 0 set to the read value OR 0x01; failure: "Failed to Set
//      In Progress", -1 (when no answer came back at all, the BMC may have
//      taken the flag for us: it is set complete again);
//   3. body;
//   4. parameter 0 set to the read value AND 0xFE (set complete), whatever
//      the body gave.
// The result is the body's; a set complete the BMC did not take is a
// failure too ("Failed to Set Complete"), since the flag would stay held.
template <class Body> int withSetInProgress(const Family& family, const char* caller, Body&& body);

// Steps 1-2 and 4 of the handshake; 0 or -1 (logged under `caller`).
int takeSetInProgress(const Family& family, const char* caller, uint8_t& value);
int releaseSetInProgress(const Family& family, const char* caller, uint8_t value);

template <class Body> int withSetInProgress(const Family& family, const char* caller, Body&& body)
{
    uint8_t value = 0;
    if (takeSetInProgress(family, caller, value) != 0) {
        return -1;
    }
    int result = -1;
    try {
        result = body();
    } catch (...) {
        // The flag is ours: released before the exception goes on to the
        // boundary, or no other writer could take it until the BMC resets.
        releaseSetInProgress(family, caller, value);
        throw;
    }
    if (releaseSetInProgress(family, caller, value) != 0) {
        return -1;
    }
    return result;
}

}  // namespace corvane::params
