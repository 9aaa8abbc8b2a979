#pragma once
// Fixture of the backup engine and FRU tests: the core fixture with a tool
// folder of the test's own (corvzip and corvunz of the build, the sample BIOS
// scripts, "version"), a backup folder, and helpers for files, their modes
// and the simulated BMC's state.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "../../sim/src/fru.h"
#include "../../sim/src/maintenance.h"
#include "backup/backup_internal.h"
#include "command_fixture.h"
#include "corvane/backup.h"
#include "corvane/fru.h"
#include "corvane/maintenance.h"

namespace coretest {

class BackupTest : public CoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CoreTest::SetUp());
        toolDir_ = dir_ / "tools";
        backupDir_ = dir_ / "backup";
        fs::create_directories(toolDir_);
        fs::create_directories(backupDir_);
        for (const char* program : {"corvzip", "corvunz"})
            fs::create_symlink(fs::path(CORVANE_TOOL_DIR) / program, toolDir_ / program);
        for (const char* script : {"backup_bios.sh", "restore_bios.sh"})
            fs::copy_file(fs::path(CORVANE_BIOS_SCRIPT_DIR) / script, toolDir_ / script);
        writeFile(toolDir_ / "version", "1.0.0\n");
    }

    void TearDown() override
    {
        corvane::backup::setProcessTimeoutMs(0);
        ::unsetenv("CORVANE_BIOS_NVRAM");
        CoreTest::TearDown();
    }

    // A simulated BMC of `profile`, identified; on the two-module series
    // both modules checked.
    void start(const std::string& profile)
    {
        simulate(profile);
        ASSERT_GT(initializeCorvane(0), 0);
        if (getDeviceKind() == CORVANE_KIND_DYAD) {
            int32_t module0 = -1, module1 = -1;
            checkBmcModules(&module0, &module1);
            ASSERT_EQ(module0, 0);
            ASSERT_EQ(module1, 0);
        }
        bmc_->clearExchanges();
    }

    // A request for `folder` that leaves out every section but `files`
    // (file names of the section table); all sections when empty.
    static BackupRequest request(const fs::path& folder, const fs::path& ini = {},
                                 std::initializer_list<const char*> files = {})
    {
        static const char* const names[CORVANE_BACKUP_SECTIONS] = {
            "useraccount.json", "network.json", "alert.json",  "operation.json",
            "eco.json",         "basic.json",   "battery.json"};
        BackupRequest r{};
        std::strncpy(r.dir, folder.c_str(), sizeof r.dir - 1);
        std::strncpy(r.iniPath, ini.c_str(), sizeof r.iniPath - 1);
        for (int i = 0; i < CORVANE_BACKUP_SECTIONS; ++i) {
            bool wanted = files.size() == 0;
            for (const char* file : files)
                wanted = wanted || std::strcmp(file, names[i]) == 0;
            r.skip[i] = wanted ? 0 : 1;
        }
        return r;
    }

    struct Lists {
        char error[CORVANE_BACKUP_LIST_SIZE] = {};
        char invalid[CORVANE_BACKUP_LIST_SIZE] = {};
        char success[CORVANE_BACKUP_LIST_SIZE] = {};
    };

    static Lists backup(const BackupRequest& r)
    {
        Lists lists;
        execute_backup(&r, lists.error, lists.success);
        return lists;
    }

    static Lists restore(const BackupRequest& r)
    {
        Lists lists;
        execute_restore(&r, lists.error, lists.invalid, lists.success);
        return lists;
    }

    static std::string readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void writeFile(const fs::path& path, const std::string& content)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }

    static mode_t modeOf(const fs::path& path)
    {
        struct stat st {};
        ::lstat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    // The names in a folder.
    static std::set<std::string> entries(const fs::path& folder)
    {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            names.insert(entry.path().filename().string());
        return names;
    }

    // A program of the tool folder replaced by a script of the test's own.
    void replaceTool(const char* name, const std::string& body)
    {
        fs::remove(toolDir_ / name);
        writeFile(toolDir_ / name, "#!/bin/sh\n" + body + "\n");
        fs::permissions(toolDir_ / name, fs::perms::owner_all);
    }

    fs::path staging() const { return toolDir_ / "temp"; }

    // Requests with this netfn/LUN byte and command, optionally with this
    // first data byte.
    std::vector<Bytes> sent(uint8_t netfnLun, uint8_t command,
                            std::optional<uint8_t> first = std::nullopt) const
    {
        std::vector<Bytes> out;
        for (const sim::Exchange& e : bmc_->exchanges()) {
            if (e.request.size() >= 2 && e.request[0] == netfnLun && e.request[1] == command &&
                (!first || (e.request.size() > 2 && e.request[2] == *first)))
                out.push_back(e.request);
        }
        return out;
    }

    // The FRU devices of a module (made by a Read FRU Data first).
    sim::FruDevices fru(sim::Module module = sim::Module::Default)
    {
        const uint8_t read[6] = {0x28, 0x11, 0x02, 0x00, 0x00, 0x01};
        std::vector<uint8_t> response;
        bmc_->handle(module == sim::Module::Module1   ? host::kIpmiRequestModule1
                     : module == sim::Module::Module0 ? host::kIpmiRequestModule0
                                                      : host::kIpmiRequestDefault,
                     read, response);
        sim::FruDevices copy;
        bmc_->withModuleState(module, [&](sim::ModuleState& state) { copy = state.ext<sim::FruDevices>(); });
        return copy;
    }

    void changeFru(sim::Module module, const std::function<void(sim::FruDevices&)>& change)
    {
        fru(module);
        bmc_->withModuleState(module, [&](sim::ModuleState& state) { change(state.ext<sim::FruDevices>()); });
    }

    fs::path toolDir_;
    fs::path backupDir_;
};

}  // namespace coretest
