/*
 * Test fixture that isolates the application in a temporary directory. The constructor creates the
 * stage/logs and locks folders, points the registry and lock environment variables at them and
 * forces an English locale. It also installs recording message and modal services and fake system
 * info, and resets global program state; the destructor waits for jobs and then undoes each hook.
 * Tests choose an IPMI backend with simulate, noBmc or deviceId, and each call drops the previous
 * scope or endpoint. Log and registry helpers read back what the application wrote.
 */
#include "app_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <QDir>

#include "host/registry.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/dialog_registry.h"
#include "startup/program_log.h"
#include "startup/qlx_agent_app.h"
#include "startup/single_instance.h"

// Every request is recorded, and queued answers are used front-first: with answers {IDYES}, the
// first call returns IDYES and later calls return IDOK.
int MessageRecorder::present(const MessageRequest& request)
{
    shown.push_back(request);
    if (answers.empty()) {
        return IDOK;
    }
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const MessageRequest& r : shown) {
        out << r.text;
    }
    return out;
}

// Drivers are keyed by the dialog's Qt class name, and a dialog with no driver returns IDCANCEL.
int ModalRecorder::run(CDialogBase& dialog)
{
    const std::string name = dialog.metaObject()->className();
    shown.push_back(name);
    const auto driver = drivers.find(name);
    if (driver != drivers.end()) {
        return driver->second(dialog);
    }
    return IDCANCEL;
}

// Only "bios_version" is answered; any other field reads as absent.
std::optional<std::string> FakeSystemInfo::dmiField(const std::string& field)
{
    if (field == "bios_version") {
        return biosVersion;
    }
    return std::nullopt;
}

AppEnvironment::AppEnvironment()
{
    // logText reads Corvane.txt from stage/logs, so that folder must exist before the log is
    // initialised.
    QDir(dir_.path()).mkpath(QStringLiteral("stage/logs"));
    QDir(dir_.path()).mkpath(QStringLiteral("locks"));
    ::setenv("CORVANE_REGISTRY", registryPath().c_str(), 1);
    ::setenv("CORVANE_LOCK_DIR", (dir_.path() + QStringLiteral("/locks")).toUtf8().constData(), 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    // Seeds the registry file that CORVANE_REGISTRY now names.
    writeRegistry();
    host::setSystemInfo(&systemInfo);
    setMessageService(&messages);
    setModalRunner(&modals);
    // Global state is reset here and again in the destructor so that nothing carries over between
    // tests.
    resetProgramState();
    releaseSingleInstance();
    dialogRegistry().clear();
    texts::setLanguage(texts::kLcidEnglish);
    CQLXAgentApp::setOsMajorVersionSource(nullptr);
    programLog().initialise();
}

AppEnvironment::~AppEnvironment()
{
    // No job may reach the simulator or the registry store once they are gone.
    coreJobs().waitForIdle();
    // The global endpoint is cleared before scope_ and own_ are destroyed, so it is never left
    // pointing at a freed object.
    host::setIpmiEndpoint(nullptr);
    // scope_ holds a reference to *bmc_, so it must go first.
    scope_.reset();
    bmc_.reset();
    own_.reset();
    host::setSystemInfo(nullptr);
    setMessageService(nullptr);
    setModalRunner(nullptr);
    releaseSingleInstance();
    dialogRegistry().clear();
    texts::setLanguage(texts::kLcidEnglish);
    CQLXAgentApp::setOsMajorVersionSource(nullptr);
    ::unsetenv("CORVANE_REGISTRY");
    ::unsetenv("CORVANE_LOCK_DIR");
}

sim::Bmc& AppEnvironment::simulate(const std::string& profile, const std::string& productId)
{
    // The old scope still refers to the old simulator, so it is dropped before bmc_ is replaced. A
    // failed create aborts the run through qFatal.
    scope_.reset();
    own_.reset();
    sim::Options options;
    options.profile = profile;
    options.productId = productId;
    std::string error;
    bmc_ = sim::Bmc::create(options, &error);
    if (!bmc_) {
        qFatal("simulator: %s", error.c_str());
    }
    scope_ = std::make_unique<sim::SimEndpointScope>(*bmc_);
    return *bmc_;
}

void AppEnvironment::noBmc()
{
    scope_.reset();
    // The handler fails every request, and the endpoint reports itself unavailable.
    own_ = std::make_unique<host::InProcessEndpoint>(
        [](uint32_t, std::span<const uint8_t>, std::vector<uint8_t>&) { return false; });
    own_->setAvailable(false);
    host::setIpmiEndpoint(own_.get());
}

void AppEnvironment::deviceId(uint8_t id)
{
    scope_.reset();
    own_ = std::make_unique<host::InProcessEndpoint>(
        [id](uint32_t, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
            response = {request[0], request[1], 0xC1};
            // Only requests starting 0x18 0x01 get the long reply, which carries id at index 3.
            if (request.size() >= 2 && request[0] == 0x18 && request[1] == 0x01) {
                response = {request[0], request[1], 0x00, id,   0x81, 0x01, 0x00,
                            0x02,       0xBF,       0x00, 0x00, 0x00, 0x00, 0x00};
            }
            return true;
        });
    host::setIpmiEndpoint(own_.get());
}

std::string AppEnvironment::stage() const
{
    return (dir_.path() + QStringLiteral("/stage")).toStdString();
}

std::string AppEnvironment::registryPath() const
{
    return (dir_.path() + QStringLiteral("/registry")).toStdString();
}

std::string AppEnvironment::logText() const
{
    std::ifstream in(stage() + "/logs/Corvane.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool AppEnvironment::logHas(const QString& message) const
{
    std::istringstream in(logText());
    // A line matches only if it ends with " : " and the message: "Started" matches "x : Started"
    // but not "x : Started twice".
    const std::string tail = " : " + message.toStdString();
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
            return true;
        }
    }
    return false;
}

void AppEnvironment::writeRegistry(bool withPathName)
{
    // The file is always truncated, so passing false leaves an empty registry.
    std::ofstream out(registryPath(), std::ios::trunc);
    if (withPathName) {
        out << "[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=\"" << stage() << "\"\n\"DebugMode\"=\"0\"\n";
    }
}

void AppEnvironment::setDword(const char* key, const char* name, uint32_t value)
{
    // The key is created first so the value can be written even when the key is new.
    host::RegistryStore store = host::registry();
    store.createKey(key);
    store.writeDword(key, name, value);
}

std::optional<uint32_t> AppEnvironment::dword(const char* key, const char* name) const
{
    uint32_t value = 0;
    // Any status other than Ok, including a missing key or value, yields nullopt.
    if (host::registry().readDword(key, name, value) != host::RegStatus::Ok) {
        return std::nullopt;
    }
    return value;
}
