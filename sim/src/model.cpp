// The simulated BMC: profiles, modules, fault injection, the exchange record,
// the state folder, and the in-process endpoint.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "bios_nvram.h"
#include "command_table.h"
#include "documents/documents.h"
#include "host/clock.h"
#include "json_doc.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// Once this many exchanges are held, record drops the oldest before adding a new one.
constexpr size_t kExchangeLimit = 100000;
constexpr const char* kProfileFile = "profile";

// The state folder: "profile" names the profile it belongs to, and
// module<N>/section-<S>.json holds each section document of module N.
class StateFolder {
public:
    // An empty folder name turns persistence off: openState then skips the folder, and save only
    // clears the change set.
    explicit StateFolder(std::string dir) : dir_(std::move(dir)) {}
    bool enabled() const { return !dir_.empty(); }

    // Creates the folder when missing; checks it belongs to `profile`.
    bool open(const std::string& profile, std::string* error)
    {
        std::error_code ec;
        fs::path root(dir_);
        // The error_code overloads are used throughout, so a file-system failure becomes a message
        // here instead of an exception.
        if (!fs::exists(root, ec)) {
            fs::create_directories(root, ec);
            if (ec)
                return fail(error, "cannot create state folder " + dir_ + ": " + ec.message());
        }
        if (!fs::is_directory(root, ec))
            return fail(error, "state folder " + dir_ + " is not a folder");
        // The POSIX access check catches a folder that exists but cannot be used, before any file
        // operation fails later.
        if (::access(dir_.c_str(), R_OK | W_OK | X_OK) != 0)
            return fail(error,
                        "state folder " + dir_ + " is not readable and writable: " + std::strerror(errno));
        fs::path marker = root / kProfileFile;
        if (fs::exists(marker, ec)) {
            std::string owner;
            if (!readFile(marker, owner))
                return fail(error, "cannot read " + marker.string());
            // Only trailing line ends are stripped, so a marker file edited by hand with a final
            // newline still matches the profile name.
            while (!owner.empty() && (owner.back() == '\n' || owner.back() == '\r'))
                owner.pop_back();
            if (owner != profile)
                return fail(error, "state folder " + dir_ + " holds the state of profile \"" + owner +
                                       "\", not \"" + profile + "\"");
        } else if (!writeFile(marker, profile + "\n")) {
            return fail(error, "cannot write " + marker.string());
        }
        return true;
    }

    // Replaces the module's documents by those kept in the folder.
    bool load(ModuleState& module, std::string* error)
    {
        std::error_code ec;
        // A module with no folder keeps the default documents it was built with.
        fs::path folder = moduleFolder(module.index);
        if (!fs::exists(folder, ec))
            return true;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            unsigned section = 0;
            char tail[8] = {0};
            // Only names such as section-12.json are taken. A leftover section-12.json.tmp reads
            // its tail as "json." and is skipped, and so are section numbers above 255.
            if (std::sscanf(name.c_str(), "section-%u.%5s", &section, tail) != 2 ||
                std::strcmp(tail, "json") != 0 || section > 255)
                continue;
            std::string text;
            if (!readFile(entry.path(), text))
                return fail(error, "cannot read state file " + entry.path().string());
            // Kept as it is (it is what this BMC holds), but a write can no
            // longer be merged into it.
            if (json_object* document = json::parse(text))
                json_object_put(document);
            else
                std::fprintf(stderr,
                             "corvane-bmcsim: state file %s is not valid JSON; writes of section %u are "
                             "refused until it is removed\n",
                             entry.path().string().c_str(), section);
            // A file replaces the default of its section; sections without a file keep their
            // defaults.
            module.documents[static_cast<uint8_t>(section)] = text;
        }
        // directory_iterator reports a failure to open the folder through `ec`, which leaves the
        // loop empty; the error is only seen here.
        if (ec)
            return fail(error, "cannot list " + folder.string() + ": " + ec.message());
        return true;
    }

    void save(ModuleState& module)
    {
        if (!enabled()) {
            module.changedSections.clear();
            return;
        }
        std::error_code ec;
        fs::path folder = moduleFolder(module.index);
        // A failure to create the folder is not checked here; it shows up as the write failures
        // below.
        fs::create_directories(folder, ec);
        for (uint8_t section : module.changedSections) {
            fs::path file = folder / ("section-" + std::to_string(section) + ".json");
            auto it = module.documents.find(section);
            // fs::remove returns false without setting `ec` when the file is already gone, so a
            // section with no document succeeds either way.
            bool ok =
                it == module.documents.end() ? fs::remove(file, ec) || !ec : writeFile(file, it->second);
            if (!ok)
                std::fprintf(stderr, "corvane-bmcsim: cannot write state file %s\n", file.string().c_str());
        }
        // The set is cleared even after a failed write. A section is then written again only when
        // it changes again.
        module.changedSections.clear();
    }

private:
    fs::path moduleFolder(int index) const { return fs::path(dir_) / ("module" + std::to_string(index)); }

    static bool fail(std::string* error, const std::string& message)
    {
        if (error)
            *error = message;
        return false;
    }

    static bool readFile(const fs::path& path, std::string& out)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream buffer;
        buffer << in.rdbuf();
        if (in.bad())
            return false;
        out = buffer.str();
        return true;
    }

    // Written to a temporary file and renamed, so that a crash never leaves
    // half a document.
    static bool writeFile(const fs::path& path, const std::string& text)
    {
        // The temporary file sits beside the target, in the same folder, so that the rename never
        // crosses file systems.
        fs::path temporary = path;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out)
                return false;
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.flush();
            if (!out)
                return false;
        }
        std::error_code ec;
        fs::rename(temporary, path, ec);
        return !ec;
    }

    std::string dir_;
};

// Any code other than the two module codes maps to Default, the common module.
Module moduleOfCode(uint32_t code)
{
    if (code == host::kIpmiRequestModule0)
        return Module::Module0;
    if (code == host::kIpmiRequestModule1)
        return Module::Module1;
    return Module::Default;
}

class SimBmc final : public Bmc {
public:
    SimBmc(const Options& options, Profile profile)
        : options_(options), profile_(std::move(profile)), state_(options.stateDir)
    {
        // The command tables are built before the Node Manager, which is made from its own table
        // inside them.
        registerCommandGroups(tables_, profile_);
        if (profile_.nodeManager)
            nodeManager_ = makeNodeManager(tables_.nodeManager);
        // Every module starts from the profile's default documents and SDR. openState may then
        // replace documents from the state folder.
        for (int i = 0; i < profile_.modules; ++i) {
            ModuleState m;
            m.index = i;
            m.documents = documents::defaults(profile_, i);
            m.sdr = defaultSdr(profile_, i);
            modules_.push_back(std::move(m));
        }
    }

    bool openState(std::string* error)
    {
        if (!state_.enabled())
            return true;
        // The profile marker is checked before anything is read, so a folder belonging to another
        // profile loads nothing.
        if (!state_.open(profile_.name, error))
            return false;
        if (!ensureBiosNvram(options_.stateDir, profile_, error))
            return false;
        for (ModuleState& m : modules_)
            if (!state_.load(m, error))
                return false;
        return true;
    }

    // The whole exchange runs under the lock, including dispatch. An exchange is recorded even
    // when nothing answers, with no response.
    bool handle(uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) override
    {
        std::lock_guard lock(mutex_);
        Exchange exchange{code, std::vector<uint8_t>(request.begin(), request.end()), std::nullopt};
        bool answered = handleLocked(code, request, response);
        if (answered)
            exchange.response = response;
        record(std::move(exchange));
        return answered;
    }

    void addFault(const Fault& fault) override
    {
        std::lock_guard lock(mutex_);
        faults_.push_back(fault);
    }
    void clearFaults() override
    {
        std::lock_guard lock(mutex_);
        faults_.clear();
    }
    std::vector<Exchange> exchanges() const override
    {
        std::lock_guard lock(mutex_);
        // The exchange record is returned as a copy, so callers can read it without holding the
        // lock.
        return {exchanges_.begin(), exchanges_.end()};
    }
    void clearExchanges() override
    {
        std::lock_guard lock(mutex_);
        exchanges_.clear();
    }

    std::string document(uint8_t section, Module module) const override
    {
        std::lock_guard lock(mutex_);
        const ModuleState& m = modules_[index(module)];
        auto it = m.documents.find(section);
        // A section with no document reads as an empty string.
        return it == m.documents.end() ? std::string() : it->second;
    }

    void setDocument(uint8_t section, const std::string& text, Module module) override
    {
        std::lock_guard lock(mutex_);
        ModuleState& m = modules_[index(module)];
        m.documents[section] = text;
        m.changedSections.insert(section);
        // The new text is saved at once, not on the next request.
        state_.save(m);
    }

    void setModulePresent(Module module, bool present) override
    {
        std::lock_guard lock(mutex_);
        modules_[index(module)].present = present;
    }

    void setCommonModule(Module module) override
    {
        std::lock_guard lock(mutex_);
        // Default leaves the common module as it was.
        commonModule_ = module == Module::Default ? commonModule_ : index(module);
    }

    std::vector<uint8_t> configNotices(Module module) const override
    {
        std::lock_guard lock(mutex_);
        return modules_[index(module)].notices;
    }

    WatchdogRecord watchdog(Module module) const override
    {
        std::lock_guard lock(mutex_);
        return modules_[index(module)].watchdog;
    }

    void cancelSdrReservation(Module module) override
    {
        std::lock_guard lock(mutex_);
        modules_[index(module)].sdrReservation.cancel();
    }

    // `fn` runs under the object's std::mutex, which is not recursive, so it must not call other
    // locking methods of this Bmc. Changes it marks in changedSections are saved after it returns.
    void withModuleState(Module module, const std::function<void(ModuleState&)>& fn) override
    {
        std::lock_guard lock(mutex_);
        ModuleState& m = modules_[index(module)];
        fn(m);
        state_.save(m);
    }

private:
    // The module a Module value names: Default is the common module.
    int index(Module module) const
    {
        // A one-module profile maps every Module value to module 0, so Module1 also reaches module
        // 0 there.
        if (profile_.modules < 2)
            return 0;
        switch (module) {
        case Module::Module0:
            return 0;
        case Module::Module1:
            return 1;
        default:
            return commonModule_;
        }
    }

    // The module a request code reaches; -1 for a code no driver knows.
    int target(uint32_t code) const
    {
        if (code != host::kIpmiRequestDefault && code != host::kIpmiRequestModule0 &&
            code != host::kIpmiRequestModule1)
            return -1;
        return index(moduleOfCode(code));
    }

    // The first fault that matches, with one use taken; nullptr if none.
    const Fault* takeFault(uint32_t code, std::span<const uint8_t> request)
    {
        // Byte 0 carries netfn in its upper six bits and the LUN below; handleLocked has already
        // made sure at least two bytes are present.
        const uint8_t netfn = static_cast<uint8_t>(request[0] >> 2);
        const uint8_t command = request[1];
        for (Fault& f : faults_) {
            // times is 0 for a used-up fault. A negative count never decreases, so such a fault
            // matches for ever. A fault with times 2 answers twice, then is skipped.
            if (f.times == 0 || f.netfn != netfn || f.command != command)
                continue;
            // A phase only matches requests long enough to carry a third byte.
            if (f.phase && (request.size() < 3 || request[2] != *f.phase))
                continue;
            if (f.module && *f.module != moduleOfCode(code))
                continue;
            if (f.times > 0)
                --f.times;
            return &f;
        }
        return nullptr;
    }

    bool handleLocked(uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response)
    {
        const int module = target(code);
        // An unknown code, an absent module, or a request too short for netfn and command gets no
        // answer and reaches no handler.
        if (module < 0 || !modules_[module].present || request.size() < 2)
            return false;
        ModuleState& m = modules_[module];
        // A restarting BMC answers nothing (maintenance.cpp).
        if (host::clock().nowMs() < m.offlineUntilMs)
            return false;

        const Fault* fault = takeFault(code, request);
        if (fault && fault->action == Fault::Action::NoAnswer)
            return false;
        if (fault && fault->action == Fault::Action::CompletionCode) {
            // The injected reply is the request's own netfn/LUN byte and command, followed by the
            // fault's completion code, with no data.
            response = {request[0], request[1], fault->completionCode};
            return true;
        }

        Context ctx{profile_, options_, m, commonModule_, nodeManager_.get(), host::clock().nowMs()};
        // These two actions are left to the handlers, which find the fault in the context; the
        // others are applied here.
        if (fault &&
            (fault->action == Fault::Action::DelayPolls || fault->action == Fault::Action::FailState))
            ctx.fault = fault;
        response = dispatch(tables_.bmc, ctx, code, request);
        // The truncation applies to the handler's full reply, header bytes included.
        if (fault && fault->action == Fault::Action::ShortResponse && response.size() > fault->shortLength)
            response.resize(fault->shortLength);
        // Saving only when a handler marked a section keeps reads from touching the folder.
        if (!m.changedSections.empty())
            state_.save(m);
        return true;
    }

    void record(Exchange exchange)
    {
        if (exchanges_.size() >= kExchangeLimit)
            exchanges_.pop_front();
        exchanges_.push_back(std::move(exchange));
    }

    Options options_;
    Profile profile_;
    StateFolder state_;
    CommandTables tables_;
    std::unique_ptr<IpmbController> nodeManager_;
    std::vector<ModuleState> modules_;
    // An index into modules_, not a Module value.
    int commonModule_ = 0;
    std::vector<Fault> faults_;
    std::deque<Exchange> exchanges_;
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Bmc> Bmc::create(const Options& options, std::string* error)
{
    // makeProfile and openState fill `error`; either failure yields no Bmc.
    std::optional<Profile> profile = makeProfile(options, error);
    if (!profile)
        return nullptr;
    auto bmc = std::make_unique<SimBmc>(options, std::move(*profile));
    if (!bmc->openState(error))
        return nullptr;
    return bmc;
}

SimEndpointScope::SimEndpointScope(Bmc& bmc)
    : endpoint_(std::make_unique<host::InProcessEndpoint>(
          [&bmc](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
              return bmc.handle(code, request, response);
          }))
{
    host::setIpmiEndpoint(endpoint_.get());
}

SimEndpointScope::~SimEndpointScope()
{
    // The process-wide endpoint is cleared, not set back to one installed before this scope.
    host::setIpmiEndpoint(nullptr);
}

}  // namespace sim
