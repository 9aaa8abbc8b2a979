#pragma once
// What the desktop program's tests share: a temporary installation folder
// (registry store with "PathName", logs/, lock folder), the virtual clock,
// a system-information double (BIOS version), the in-process simulated BMC,
// and recorders in place of message boxes and modal loops.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "dialogs/dialog_base.h"
#include "host/clock.h"
#include "host/ipmi_endpoint.h"
#include "host/system_info.h"
#include "sim/bmc.h"
#include "startup/message_service.h"

// Answers every message box with OK (or the answers queued) and keeps them.
class MessageRecorder final : public MessageService {
public:
    std::vector<MessageRequest> shown;
    std::vector<int> answers;  // taken from the front; OK when empty

    QStringList texts() const;

protected:
    int present(const MessageRequest& request) override;
};

// Keeps the class name of every dialog that would run modally; a driver
// registered for a class runs instead of the loop and gives the result.
class ModalRecorder final : public ModalRunner {
public:
    int run(CDialogBase& dialog) override;
    std::vector<std::string> shown;
    std::map<std::string, std::function<int(CDialogBase&)>> drivers;
};

class FakeSystemInfo final : public host::SystemInfoSource {
public:
    std::optional<std::string> dmiField(const std::string& field) override;
    std::optional<std::string> osName() override { return std::string("Debian GNU/Linux 12"); }
    std::optional<std::string> biosVersion = std::string("1.2.3");
};

class AppEnvironment {
public:
    AppEnvironment();
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    // A simulated BMC of the profile behind the process's endpoint.
    sim::Bmc& simulate(const std::string& profile, const std::string& productId = {});
    // No BMC at all: the endpoint does not open.
    void noBmc();
    // A BMC answering Get Device ID with this device ID (and 0xC1 otherwise).
    void deviceId(uint8_t id);

    sim::Bmc& bmc() { return *bmc_; }
    std::string stage() const;  // the installation folder ("PathName")
    std::string registryPath() const;
    std::string logText() const;                // logs/Corvane.txt
    bool logHas(const QString& message) const;  // a line ending in " : message"
    // Writes a registry store with the system's key and "PathName" (or none).
    void writeRegistry(bool withPathName = true);
    void setDword(const char* key, const char* name, uint32_t value);
    std::optional<uint32_t> dword(const char* key, const char* name) const;

    MessageRecorder messages;
    ModalRecorder modals;
    FakeSystemInfo systemInfo;

private:
    QTemporaryDir dir_;
    host::ScopedVirtualClock clock_;
    std::unique_ptr<sim::Bmc> bmc_;
    std::unique_ptr<sim::SimEndpointScope> scope_;
    std::unique_ptr<host::InProcessEndpoint> own_;
};

// Test classes register themselves; main() runs them all (or the ones named).
class QObject;
using TestFactory = std::function<QObject*()>;
int registerTestClass(const char* name, TestFactory factory);
#define REGISTER_APP_TEST(Class)                                                                             \
    static const int registered_##Class = registerTestClass(#Class, [] { return new Class; })
