#pragma once
// Fixture of the configuration report tests: the shared folder, clock and
// simulator set-up of SimFixture, the core log in the folder, local time in
// UTC, a host whose DMI data name a model and a serial number, and a report
// file in the folder whose text the tests compare.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <json-c/json.h>

#include "corvane/command.h"
#include "corvane/eco.h"
#include "corvane/identity.h"
#include "corvane/report.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "sim/bmc.h"
#include "sim_fixture.h"

namespace reporttest {

namespace fs = std::filesystem;

class FakeHost final : public host::SystemInfoSource {
public:
    std::optional<std::string> dmiField(const std::string& field) override
    {
        const auto found = fields.find(field);
        if (found == fields.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    std::optional<std::string> osName() override { return "Debian GNU/Linux 12 (bookworm)"; }

    std::map<std::string, std::string> fields = {
        {"product_name", "Corvane Test Server R120"},
        {"product_serial", "CVT0012345"},
        {"bios_version", "1.0.7"},
    };
};

class ReportFixture : public coretest::SimFixture {
protected:
    ReportFixture() : SimFixture("report") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimFixture::SetUp());
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        host::setSystemInfo(&host_);
        host::RegistryStore store = host::registry();
        ASSERT_EQ(store.createKey(host::kCorvaneKey), host::RegStatus::Ok);
        ASSERT_EQ(store.writeString(host::kCorvaneKey, "PathName", dir_.string()), host::RegStatus::Ok);
        ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
    }

    void TearDown() override
    {
        closeReport();
        host::setSystemInfo(nullptr);
        if (savedTz_) {
            ::setenv("TZ", savedTz_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
        SimFixture::TearDown();
    }

    // A simulated BMC of the profile, identified, with the modules of the
    // two-module series probed as the report command does.
    void start(const std::string& profile, bool pescaDevice = false)
    {
        sim::Options options;
        options.profile = profile;
        options.pescaDevice = pescaDevice;
        ASSERT_NO_FATAL_FAILURE(createBmc(options));
        ASSERT_GT(initializeCorvane(0), 0);
        if (is_DyadSeries()) {
            int32_t module0 = -1;
            int32_t module1 = -1;
            checkBmcModules(&module0, &module1);
        }
    }

    // Sets a text at a path of keys in a section document the simulated BMC
    // holds; false when the document has no such path.
    bool setDocumentText(uint8_t section, std::initializer_list<const char*> path, const char* value)
    {
        json_object* root = json_tokener_parse(bmc_->document(section).c_str());
        if (root == nullptr) {
            ADD_FAILURE() << "section " << int(section) << " holds no document";
            return false;
        }
        json_object* at = root;
        json_object* parent = nullptr;
        const char* last = nullptr;
        for (const char* key : path) {
            parent = at;
            last = key;
            if (!json_object_object_get_ex(parent, key, &at)) {
                json_object_put(root);
                return false;
            }
        }
        json_object_object_add(parent, last, json_object_new_string(value));
        bmc_->setDocument(section, json_object_to_json_string(root));
        json_object_put(root);
        return true;
    }

    // The report file of the test, opened for writing.
    FILE* report()
    {
        if (!report_) {
            EXPECT_EQ(file_open(&report_, reportPath().c_str(), "w"), 0);
        }
        return report_;
    }
    void closeReport()
    {
        file_close(report_);
        report_ = nullptr;
    }
    fs::path reportPath() const { return dir_ / "report.txt"; }
    // What the report file holds (closed first).
    std::string reportText()
    {
        closeReport();
        return readText(reportPath());
    }

    static std::string readText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    FakeHost host_;
    FILE* report_ = nullptr;

private:
    std::optional<std::string> savedTz_;
};

}  // namespace reporttest
