// The instrumentation route against a fake provider that records every
// in-parameter: the route probe made once, the parameter layout with its
// alignment fill and trailer, the instance path escaping, the response
// assembly bounded by the capacity, and the folded result codes.
#include <array>
#include <cstring>
#include <map>

#include "portico/portico.h"
#include "transport_fixture.h"
#include "wmi_provider.h"

namespace portico {
// Declared here so the test can call the escaping directly as well as through a request.
std::string escapeInstanceName(const std::string& name);
}

namespace portico::test {
namespace {

using wmi::HRESULT;
using wmi::Value;

// The one failure code every fake returns; the expected log lines show it in hex as 80041001.
constexpr HRESULT kFail = static_cast<HRESULT>(0x80041001u);

// Where the fake fails; every step succeeds unless named.
struct FakeConfig {
    HRESULT createLocator = wmi::kOk;
    HRESULT connectServer = wmi::kOk;
    HRESULT getObject = wmi::kOk;
    HRESULT execQuery = wmi::kOk;
    bool emptyEnumeration = false;
    HRESULT getInstanceName = wmi::kOk;
    HRESULT getMethod = wmi::kOk;
    std::string failPut;  // name of the parameter whose put fails
    HRESULT execMethod = wmi::kOk;
    HRESULT getResponseData = wmi::kOk;
    std::string instanceName = "ACPI\\IPI0001\\0_0";
    uint8_t completionCode = 0x00;
    // The route drops the first byte when it builds its response; the remaining bytes follow the
    // completion code, as the assembly test shows.
    std::vector<uint8_t> responseData = {0x00, 0x20, 0x01};
};

// What the fakes saw: puts in call order, every path passed to execMethod, and counts of
// initialisations, releases and locator creations. The tests compare the initialisation and
// release counts to check that each initialisation is undone.
struct FakeRecord {
    std::vector<std::pair<std::string, Value>> puts;  // in order
    std::vector<std::string> methodPaths;
    int coInitialize = 0;
    int coUninitialize = 0;
    int locators = 0;
};

// In-parameter object handed out by getMethod; a put whose name equals failPut returns kFail and
// is not recorded.
class FakeParameters final : public wmi::Object {
public:
    FakeParameters(FakeConfig& c, FakeRecord& r) : config_(c), record_(r) {}
    HRESULT put(const std::string& name, const Value& value) override
    {
        if (name == config_.failPut)
            return kFail;
        record_.puts.emplace_back(name, value);
        return wmi::kOk;
    }
    HRESULT get(const std::string&, Value&) override { return kFail; }

private:
    FakeConfig& config_;
    FakeRecord& record_;
};

// Out-parameter object returned by execMethod: CompletionCode always succeeds, while ResponseData
// fails with getResponseData when that is set to a failure.
class FakeOutParameters final : public wmi::Object {
public:
    explicit FakeOutParameters(FakeConfig& c) : config_(c) {}
    HRESULT put(const std::string&, const Value&) override { return kFail; }
    HRESULT get(const std::string& name, Value& value) override
    {
        if (name == "CompletionCode") {
            value = Value::makeUI1(config_.completionCode);
            return wmi::kOk;
        }
        if (name == "ResponseData" && !wmi::failed(config_.getResponseData)) {
            value = Value::makeBytes(config_.responseData);
            return wmi::kOk;
        }
        return config_.getResponseData;
    }

private:
    FakeConfig& config_;
};

// Only InstanceName can be read, and only while getInstanceName succeeds.
class FakeInstance final : public wmi::Object {
public:
    explicit FakeInstance(FakeConfig& c) : config_(c) {}
    HRESULT put(const std::string&, const Value&) override { return kFail; }
    HRESULT get(const std::string& name, Value& value) override
    {
        if (name != "InstanceName" || wmi::failed(config_.getInstanceName))
            return kFail;
        value = Value::makeText(config_.instanceName);
        return wmi::kOk;
    }

private:
    FakeConfig& config_;
};

// Yields a single instance and then kFalse; with emptyEnumeration set, the first next already
// returns kFalse.
class FakeEnumerator final : public wmi::Enumerator {
public:
    explicit FakeEnumerator(FakeConfig& c) : config_(c) {}
    HRESULT next(std::unique_ptr<wmi::Object>& object) override
    {
        if (config_.emptyEnumeration || done_)
            return wmi::kFalse;
        done_ = true;
        object = std::make_unique<FakeInstance>(config_);
        return wmi::kOk;
    }

private:
    FakeConfig& config_;
    bool done_ = false;
};

// Hands out fresh in-parameters for RequestResponseEx only, all of them writing to the shared
// record.
class FakeClass final : public wmi::ClassObject {
public:
    FakeClass(FakeConfig& c, FakeRecord& r) : config_(c), record_(r) {}
    HRESULT getMethod(const std::string& method, std::unique_ptr<wmi::Object>& in) override
    {
        if (wmi::failed(config_.getMethod) || method != "RequestResponseEx")
            return kFail;
        in = std::make_unique<FakeParameters>(config_, record_);
        return wmi::kOk;
    }

private:
    FakeConfig& config_;
    FakeRecord& record_;
};

class FakeServices final : public wmi::Services {
public:
    FakeServices(FakeConfig& c, FakeRecord& r) : config_(c), record_(r) {}
    HRESULT getObject(const std::string& path, std::shared_ptr<wmi::ClassObject>& object) override
    {
        if (wmi::failed(config_.getObject) || path != "Microsoft_IPMI")
            return config_.getObject;
        object = std::make_shared<FakeClass>(config_, record_);
        return wmi::kOk;
    }
    HRESULT execQuery(const std::string& language, const std::string& query, int32_t flags,
                      std::unique_ptr<wmi::Enumerator>& enumerator) override
    {
        if (wmi::failed(config_.execQuery))
            return config_.execQuery;
        // Wrong query arguments fail the test through EXPECT but still return an enumerator, so
        // the run continues.
        EXPECT_EQ(language, "WQL");
        EXPECT_EQ(query, "SELECT * FROM Microsoft_IPMI");
        EXPECT_EQ(flags, 0x30);
        enumerator = std::make_unique<FakeEnumerator>(config_);
        return wmi::kOk;
    }
    HRESULT execMethod(const std::string& path, const std::string& method, int32_t, wmi::Object* in,
                       std::unique_ptr<wmi::Object>& out) override
    {
        // The path is recorded before any failure check, so failed calls also appear in
        // methodPaths.
        record_.methodPaths.push_back(path);
        if (wmi::failed(config_.execMethod) || method != "RequestResponseEx" || !in)
            return config_.execMethod;
        out = std::make_unique<FakeOutParameters>(config_);
        return wmi::kOk;
    }

private:
    FakeConfig& config_;
    FakeRecord& record_;
};

class FakeLocator final : public wmi::Locator {
public:
    FakeLocator(FakeConfig& c, FakeRecord& r) : config_(c), record_(r) {}
    HRESULT connectServer(const std::string& ns, std::unique_ptr<wmi::Services>& services) override
    {
        // Only the root\WMI namespace connects.
        if (wmi::failed(config_.connectServer) || ns != "root\\WMI")
            return config_.connectServer;
        services = std::make_unique<FakeServices>(config_, record_);
        return wmi::kOk;
    }

private:
    FakeConfig& config_;
    FakeRecord& record_;
};

// Owns config and record, and every fake it creates refers back to them, so a test may change
// config between requests and the next request sees the change.
class FakeProvider final : public wmi::Provider {
public:
    HRESULT coInitialize() override
    {
        ++record.coInitialize;
        return wmi::kOk;
    }
    void coUninitialize() override { ++record.coUninitialize; }
    HRESULT coInitializeSecurity() override { return kFail; }  // ignored
    HRESULT createLocator(std::unique_ptr<wmi::Locator>& locator) override
    {
        ++record.locators;
        if (wmi::failed(config.createLocator))
            return config.createLocator;
        locator = std::make_unique<FakeLocator>(config, record);
        return wmi::kOk;
    }
    FakeConfig config;
    FakeRecord record;
};

class WmiRouteTest : public TransportTest {
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        // The provider is installed after the base SetUp has reset the transport state, so the
        // first request probes against this provider.
        wmi::setProvider(&provider);
        answerWith({});  // the driver route, should it be taken
    }

    // Always uses IOCTL_IPMI_REQUEST_MODULE1, so these tests also show a module code taking the
    // instrumentation route.
    int32_t send(std::vector<uint8_t> request, uint8_t* response, uint32_t capacity, uint32_t& length)
    {
        return ipmiAccess(IOCTL_IPMI_REQUEST_MODULE1, request.data(), static_cast<uint32_t>(request.size()),
                          response, capacity, &length);
    }

    // Returns the first put of the given name. A missing put is reported as a test failure, and a
    // default Value is returned so the remaining checks can still run.
    const Value& put(const std::string& name) const
    {
        for (const auto& [n, v] : provider.record.puts) {
            if (n == name)
                return v;
        }
        static Value none;
        ADD_FAILURE() << "no put of " << name;
        return none;
    }

    FakeProvider provider;
};

// The fixed 20 bytes expected in every Data put, after the request data and its fill.
std::vector<uint8_t> trailer()
{
    return {1, 0, 0, 0, 0x80, 0x96, 0x98, 0, 0x80, 0x96, 0x98, 0, 0x40, 0x4B, 0x4C, 0, 30, 0, 0, 0};
}

// NetworkFunction is request[0] shifted right by two, dropping the low LUN bits (0x18 and 0x1B
// give 0x06, 0xF8 gives 0x3E). Command is request[1], and RequestDataSize counts the bytes after
// those two. DataSize is that count padded to a multiple of four plus the 20-byte trailer: 5 bytes
// pad to 8 and give 28, 4 bytes give 24, and none give 20.
TEST_F(WmiRouteTest, InParametersCarryTheRequestWithAlignmentFillAndTrailer)
{
    struct Case {
        std::vector<uint8_t> request;
        uint8_t netfn;
        int32_t requestDataSize;
        int32_t dataSize;
        std::vector<uint8_t> dataHead;  // request data and fill before the trailer
    } cases[] = {
        {{0x18, 0x01}, 0x06, 0, 20, {}},
        {{0xF8, 0x35, 1, 2, 3, 4, 5}, 0x3E, 5, 28, {1, 2, 3, 4, 5, 0, 0, 0}},
        {{0x28, 0x23, 1, 2, 3, 4}, 0x0A, 4, 24, {1, 2, 3, 4}},
        {{0x1B, 0x01}, 0x06, 0, 20, {}},  // LUN bits are not passed
    };
    for (const Case& c : cases) {
        // Cleared per case so put() finds this request's values and not an earlier case's.
        provider.record.puts.clear();
        uint8_t response[127];
        uint32_t length = 0;
        ASSERT_EQ(send(c.request, response, sizeof response, length), 0);
        std::vector<std::string> order;
        for (const auto& p : provider.record.puts)
            order.push_back(p.first);
        // The puts must come in this order; Lun is always 0 and ResponderAddress 0x20, whatever
        // the request.
        EXPECT_EQ(order, (std::vector<std::string>{"NetworkFunction", "Lun", "ResponderAddress", "Command",
                                                   "RequestDataSize", "DataSize", "Data"}));
        EXPECT_EQ(put("NetworkFunction").type, Value::Type::UI1);
        EXPECT_EQ(put("NetworkFunction").ui1, c.netfn);
        EXPECT_EQ(put("Lun").ui1, 0);
        EXPECT_EQ(put("ResponderAddress").ui1, 0x20);
        EXPECT_EQ(put("Command").ui1, c.request[1]);
        EXPECT_EQ(put("RequestDataSize").type, Value::Type::I4);
        EXPECT_EQ(put("RequestDataSize").i4, c.requestDataSize);
        EXPECT_EQ(put("DataSize").i4, c.dataSize);
        std::vector<uint8_t> data = c.dataHead;
        const auto t = trailer();
        data.insert(data.end(), t.begin(), t.end());
        EXPECT_EQ(put("Data").type, Value::Type::ByteArray);
        EXPECT_EQ(put("Data").bytes, data);
    }
    EXPECT_TRUE(calls.empty()) << "the driver route was used";
}

// Each backslash separator is doubled for the object path, a run of backslashes counts as one
// separator, and backslashes at either end are dropped; the empty name stays empty.
TEST_F(WmiRouteTest, InstancePathIsEscaped)
{
    struct Case {
        const char* name;
        const char* escaped;
    } cases[] = {
        {"ACPI\\IPI0001\\0_0", "ACPI\\\\IPI0001\\\\0_0"},
        {"\\ACPI\\\\IPI0001\\", "ACPI\\\\IPI0001"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeInstanceName(c.name), c.escaped) << c.name;

    uint8_t response[127];
    uint32_t length = 0;
    ASSERT_EQ(send({0x18, 0x01}, response, sizeof response, length), 0);
    ASSERT_EQ(provider.record.methodPaths.size(), 1u);
    // The default instance name, escaped, is quoted into the path after the namespace and the
    // Microsoft_IPMI class.
    EXPECT_EQ(provider.record.methodPaths[0],
              "\\\\.\\root\\WMI:Microsoft_IPMI.InstanceName=\"ACPI\\\\IPI0001\\\\0_0\"");
}

// The response holds the two request bytes as sent, LUN bits included, then the completion code,
// then ResponseData without its first byte. For example, {0x1B, 0x07} with data {0x00, 0xAA, ...,
// 0xEE} gives 2 + 1 + 5 = 8 bytes.
TEST_F(WmiRouteTest, ResponseIsAssembledWithTheCompletionCodeAndBoundedByTheCapacity)
{
    provider.config.completionCode = 0xC1;
    provider.config.responseData = {0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    std::array<uint8_t, 16> response;
    response.fill(0x55);
    uint32_t length = 0;
    ASSERT_EQ(send({0x1B, 0x07}, response.data(), 16, length), 0);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(std::vector<uint8_t>(response.begin(), response.begin() + 8),
              (std::vector<uint8_t>{0x1B, 0x07, 0xC1, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));

    // A capacity of 5 takes 5 bytes and nothing past them.
    response.fill(0x55);
    // Capacity 5 keeps the two echoed bytes, the completion code and two data bytes; the 0x55 fill
    // from byte 5 onward must survive.
    ASSERT_EQ(send({0x18, 0x01}, response.data(), 5, length), 0);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(response[2], 0xC1);
    for (size_t i = 5; i < response.size(); ++i)
        EXPECT_EQ(response[i], 0x55) << "byte " << i << " past the capacity was written";
}

// The first request chooses the route, and the choice is kept until resetTransportState: a
// successful probe fixes the instrumentation route, a failed one fixes the driver route.
TEST_F(WmiRouteTest, RouteIsProbedOnceAndNeverRevisited)
{
    // The provider answers the probe: every request takes the instrumentation
    // route, module codes included.
    uint8_t response[127];
    uint32_t length = 0;
    ASSERT_EQ(send({0x18, 0x01}, response, sizeof response, length), 0);
    ASSERT_EQ(send({0x18, 0x01}, response, sizeof response, length), 0);
    EXPECT_EQ(routeState().useWmiRoute, 1);
    EXPECT_TRUE(calls.empty());
    // Each initialisation the route makes must be matched by a release.
    EXPECT_EQ(provider.record.coInitialize, provider.record.coUninitialize);
    // Later failures of the provider do not bring the driver route back.
    provider.config.createLocator = kFail;
    // A locator failure after the probe returns -2 from the instrumentation route instead of
    // falling back to the driver.
    EXPECT_EQ(send({0x18, 0x01}, response, sizeof response, length), -2);
    EXPECT_TRUE(calls.empty());

    // A failed probe: the driver route stays even when the provider appears.
    resetTransportState();
    // createLocator still fails at this point, so the fresh probe fails and this request goes to
    // the driver endpoint.
    ASSERT_EQ(send({0x18, 0x01}, response, sizeof response, length), 0);
    EXPECT_EQ(calls.size(), 1u);
    provider.config.createLocator = wmi::kOk;
    ASSERT_EQ(send({0x18, 0x01}, response, sizeof response, length), 0);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.back().code, IOCTL_IPMI_REQUEST_MODULE1);
}

// Failures in the connection steps (locator, connect, class, query, enumeration, instance name)
// fold into -2, and failures in the parameter and method steps fold into -3, each with its own
// access log line. In this table, a failed DataSize put is the only failure that returns -3
// without writing a line.
TEST_F(WmiRouteTest, StepFailuresFoldIntoTheTransportCodesWithTheirLogLines)
{
    // DebugMode "1" turns the access log on so the lines can be checked.
    writeRegistry("1");
    reloadAccessLog();
    // Probe first, so that the route is the instrumentation route.
    uint8_t response[127];
    uint32_t length = 0;
    ASSERT_EQ(send({0x18, 0x01}, response, sizeof response, length), 0);

    struct Case {
        const char* name;
        std::function<void(FakeConfig&)> fault;
        int32_t result;
        const char* logLine;  // nullptr: no log line expected
    } cases[] = {
        {"locator", [](FakeConfig& c) { c.createLocator = kFail; }, -2,
         "[ERROR] CoCreateInstance() : 80041001"},
        {"connect", [](FakeConfig& c) { c.connectServer = kFail; }, -2, "[ERROR] ConnectServer() : 80041001"},
        {"class", [](FakeConfig& c) { c.getObject = kFail; }, -2, "[ERROR] GetObject() : 80041001"},
        {"query", [](FakeConfig& c) { c.execQuery = kFail; }, -2, "[ERROR] ExecQuery() : 80041001"},
        {"empty", [](FakeConfig& c) { c.emptyEnumeration = true; }, -2, "[ERROR] pEnumerator->Next() : 1"},
        {"name", [](FakeConfig& c) { c.getInstanceName = kFail; }, -2,
         "[ERROR] pClassInstance->Get() : 80041001"},
        {"method", [](FakeConfig& c) { c.getMethod = kFail; }, -3, "[ERROR] GetMethod() : 80041001"},
        {"put", [](FakeConfig& c) { c.failPut = "Command"; }, -3, "[ERROR] CreateParameter Put() : 80041001"},
        {"datasize", [](FakeConfig& c) { c.failPut = "DataSize"; }, -3, nullptr},
        {"exec", [](FakeConfig& c) { c.execMethod = kFail; }, -3, "[ERROR] ExecMethod() : 80041001"},
        {"response", [](FakeConfig& c) { c.getResponseData = kFail; }, -3,
         "[ERROR] ExecMethod Get() : 80041001"},
    };
    for (const Case& c : cases) {
        // Each case starts from an all-success config, so only its own fault applies.
        provider.config = FakeConfig{};
        c.fault(provider.config);
        // Removing the log first leaves only this request's lines for logText to read.
        std::filesystem::remove(logPath());
        EXPECT_EQ(send({0x18, 0x01}, response, sizeof response, length), c.result) << c.name;
        const std::string log = logText();
        if (c.logLine)
            EXPECT_NE(log.find(std::string(" : ") + c.logLine + "\n"), std::string::npos)
                << c.name << ": " << log;
        else
            EXPECT_EQ(log, "") << c.name;
        EXPECT_EQ(provider.record.coInitialize, provider.record.coUninitialize) << c.name;
    }
    // A failed instance lookup releases the connection with its own line.
    provider.config = FakeConfig{};
    provider.config.emptyEnumeration = true;
    std::filesystem::remove(logPath());
    send({0x18, 0x01}, response, sizeof response, length);
    EXPECT_NE(logText().find(" : (*pNamespace)->Release()\n"), std::string::npos);
}

// Calls the steps directly. Once searchMSIpmiDriver succeeds, a failed DataSize put makes
// createParameter return the provider's failure code itself, while a failed Lun put returns -17.
// The services are released at the end.
TEST_F(WmiRouteTest, DataSizePutFailureEndsCreateParameterWithItsResult)
{
    PorticoWmiServices* services = nullptr;
    ASSERT_EQ(searchMSIpmiDriver(&services), 0);
    provider.config.failPut = "DataSize";
    const uint8_t request[2] = {0x18, 0x01};
    EXPECT_EQ(createParameter(request, 2), static_cast<int32_t>(0x80041001u));
    provider.config.failPut = "Lun";
    EXPECT_EQ(createParameter(request, 2), -17);
    porticoReleaseServices(services);
}

}  // namespace
}  // namespace portico::test
