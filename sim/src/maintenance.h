#pragma once
// Maintenance and platform commands of the simulated BMC, and the state
// they keep per module. Tests reach the state through Bmc::withModuleState
// and ModuleState::ext<...>().
//   maintenance.cpp: Warm Reset (0x06/0x03), the Pesca reset request
//     (0x36/0x37), the configuration clear (0x3E/0x05), the agent-address
//     NVRAM (0x30/0xEB write, 0x30/0xEC read);
//   sel.cpp: Get SEL Info (0x0A/0x40), Reserve SEL (0x0A/0x42), Clear SEL
//     (0x0A/0x47);
//   parameters.cpp: PEF configuration parameters 0, 1, 11 and 13 (0x04/0x12
//     set, 0x04/0x13 get) and System Boot Options parameters 0, 3 and 5
//     (0x00/0x08 set, 0x00/0x09 get).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_table.h"

namespace sim {

// The BMC restarts: it answers nothing for Options::restartMs, and what
// lives only in its memory ends (transfers, reservations, set in progress,
// queued messages).
void restartModule(Context& ctx);

// The event log.
struct SelState {
    using Entry = std::array<uint8_t, 16>;
    std::vector<Entry> entries;
    ExchangeHold reservation{ExchangeHold::Kind::Reservation};
    // Reserve SEL requests after each of which another SEL user reserves too,
    // so that the reservation just given is cancelled before it is used.
    int interleavedReservations = 0;
    // The erasure: status requests left that answer "in progress"
    // (-1: for ever); empty when no erasure runs.
    std::optional<int> erasure;
    int erasures = 0;  // completed erasures

    SelState();
};

// Parameter 0 of a parameter group (PEF, boot options): "set in progress",
// held by one client at a time. This BMC's system interface is one client;
// tests play another (a LAN session) by taking the hold themselves.
struct SetInProgress {
    ExchangeHold hold{ExchangeHold::Kind::Lock};
    uint16_t systemInterface = 0;  // the hold's ID while the system interface has it
    int takes = 0;                 // set in progress accepted from the system interface
    int releases = 0;              // set complete accepted from the system interface

    // Another client holds set in progress from now; with a time-out (ms,
    // host clock) the hold ends that long after.
    void holdByOther(uint64_t nowMs, uint64_t timeoutMs = 0);
    bool held(uint64_t nowMs) { return hold.holder(nowMs) != 0; }
};

struct PefState {
    // Parameter 13, the alert strings: string selector 0 (the volatile one)
    // to kAlertStrings (parameter 11, read-only), each of kAlertStringBlocks
    // blocks of 16 bytes (block selectors 1 on); NUL-terminated text.
    static constexpr uint8_t kAlertStrings = 3;
    static constexpr uint8_t kAlertStringBlocks = 4;
    static constexpr size_t kAlertStringBlockSize = 16;
    using AlertString = std::array<uint8_t, kAlertStringBlocks * kAlertStringBlockSize>;

    SetInProgress setInProgress;
    uint8_t control = 0x07;  // parameter 1: PEF, event messages, startup delay enabled
    std::array<AlertString, kAlertStrings + 1> alertStrings{};
    int alertStringWrites = 0;  // accepted parameter 13 writes

    // The text of an alert string: its bytes up to the first NUL.
    std::string alertString(uint8_t selector) const;
};

struct BootOptionsState {
    SetInProgress setInProgress;
    uint8_t validBitClearing = 0x00;  // parameter 3
    std::array<uint8_t, 5> flags{};   // parameter 5, data bytes 1 to 5
};

// The BMC's non-volatile memory that the management agent's addresses live in.
struct AgentNvram {
    static constexpr size_t kSize = 256;
    std::array<uint8_t, kSize> bytes{};
    int writes = 0;
};

void registerMaintenanceCommands(CommandTables& tables, const Profile& profile);  // maintenance.cpp
void registerSelCommands(CommandTables& tables, const Profile& profile);          // sel.cpp
void registerParameterCommands(CommandTables& tables, const Profile& profile);    // parameters.cpp

}  // namespace sim
