#pragma once
// What the section tests share: the folder, clock and simulator set-up of
// SimFixture with the core log in the folder; a simulated BMC of a chosen
// profile identified by the core library; json-c helpers to read and edit
// the section documents the simulator holds; the document the core wrote,
// put together from its write requests; counts of the section transfers and
// faults that refuse requests.
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json-c/json.h>

#include "corvane/command.h"
#include "corvane/identity.h"
#include "sim/bmc.h"
#include "sim_fixture.h"

namespace sectiontest {

struct JsonDeleter {
    void operator()(json_object* p) const { json_object_put(p); }
};
using Json = std::unique_ptr<json_object, JsonDeleter>;

// The member at a path of keys, or nullptr.
inline json_object* at(json_object* object, std::initializer_list<const char*> path)
{
    for (const char* key : path) {
        json_object* next = nullptr;
        if (object == nullptr || !json_object_object_get_ex(object, key, &next)) {
            return nullptr;
        }
        object = next;
    }
    return object;
}

inline std::string textAt(json_object* object, std::initializer_list<const char*> path)
{
    json_object* value = at(object, path);
    return value != nullptr ? json_object_get_string(value) : "<missing>";
}

// A text put into a record field as a page would: terminated, the rest of
// the field cleared.
template <size_t N> void put(char (&field)[N], const std::string& text)
{
    ASSERT_LT(text.size(), N);
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
}

class SectionFixture : public coretest::SimFixture {
protected:
    // `tag` names the test folder; `section` is the section parsed() and
    // edit() work on unless told otherwise.
    SectionFixture(std::string tag, uint8_t section) : SimFixture(std::move(tag)), section_(section) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimFixture::SetUp());
        ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
    }
    void TearDown() override
    {
        clearBmcModule();
        SimFixture::TearDown();
    }

    // A simulated BMC of the profile, identified by the core library.
    void start(const std::string& profile, const std::string& productId = "")
    {
        sim::Options options;
        options.profile = profile;
        options.productId = productId;
        ASSERT_NO_FATAL_FAILURE(startWith(options));
    }
    void startWith(const sim::Options& options)
    {
        ASSERT_NO_FATAL_FAILURE(createBmc(options));
        ASSERT_GT(initializeCorvane(0), 0);
    }

    // start, and on the two-module series both modules probed and found
    // alive, as the program's start finds them.
    void startWithModules(const std::string& profile)
    {
        ASSERT_NO_FATAL_FAILURE(start(profile));
        if (getDeviceKind() == CORVANE_KIND_DYAD) {
            int32_t module0 = -1;
            int32_t module1 = -1;
            checkBmcModules(&module0, &module1);
            ASSERT_EQ(module0, 0);
            ASSERT_EQ(module1, 0);
        }
    }

    Json parsed() const { return parsed(section_); }
    Json parsed(uint8_t section, sim::Module module = sim::Module::Default) const
    {
        return Json(json_tokener_parse(bmc_->document(section, module).c_str()));
    }

    // Edits the document the simulator holds.
    void edit(const std::function<void(json_object* root)>& change) { edit(change, section_); }
    void edit(const std::function<void(json_object* root)>& change, uint8_t section,
              sim::Module module = sim::Module::Default)
    {
        Json root = parsed(section, module);
        ASSERT_TRUE(root);
        change(root.get());
        bmc_->setDocument(section, json_object_to_json_string(root.get()), module);
    }

    // The text of the last document written to the BMC, put together from
    // the chunks of its write requests (the BMC itself keeps the parts of
    // its document that a write leaves out).
    std::string writtenText() const
    {
        std::string text;
        for (const auto& exchange : bmc_->exchanges()) {
            const auto& r = exchange.request;
            if (r.size() < 4 || r[0] != 0xF8 || r[1] != 0x34) {
                continue;
            }
            if (r[2] == 0) {
                text.clear();  // a new transfer starts
            } else if (r[2] == 1 && r.size() >= 8) {
                const size_t offset = r[4] | (r[5] << 8) | (r[6] << 16) | (static_cast<size_t>(r[7]) << 24);
                if (text.size() < offset + (r.size() - 8)) {
                    text.resize(offset + (r.size() - 8));
                }
                std::copy(r.begin() + 8, r.end(), text.begin() + static_cast<std::ptrdiff_t>(offset));
            }
        }
        return text;
    }
    Json writtenJson() const { return Json(json_tokener_parse(writtenText().c_str())); }

    // Every request of this netfn and command (and first data byte) answered
    // with `completionCode` alone: 0xCC refuses it, 0x80 says another writer
    // holds the section.
    static sim::Fault refuse(uint8_t netfn, uint8_t command, std::optional<uint8_t> phase = std::nullopt,
                             uint8_t completionCode = 0xCC)
    {
        sim::Fault f;
        f.netfn = netfn;
        f.command = command;
        f.phase = phase;
        f.completionCode = completionCode;
        f.times = -1;
        return f;
    }

    // Write transfers (0x3E/0x34 starts) since the last clearExchanges: of
    // one section, or of any.
    size_t writesOf(std::optional<uint8_t> section = std::nullopt) const
    {
        size_t count = 0;
        for (const auto& exchange : bmc_->exchanges()) {
            const auto& r = exchange.request;
            if (r.size() >= 4 && r[0] == 0xF8 && r[1] == 0x34 && r[2] == 0 &&
                (!section || r[3] == *section)) {
                ++count;
            }
        }
        return count;
    }
    // Requests of any transfer (read or write) of a section.
    size_t transfersOf(uint8_t section) const
    {
        size_t count = 0;
        for (const auto& exchange : bmc_->exchanges()) {
            const auto& r = exchange.request;
            if (r.size() >= 4 && r[0] == 0xF8 && (r[1] == 0x34 || r[1] == 0x35) && r[2] == 0 &&
                r[3] == section) {
                ++count;
            }
        }
        return count;
    }

    uint8_t section_;
};

}  // namespace sectiontest
