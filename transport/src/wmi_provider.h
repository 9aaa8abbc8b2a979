#pragma once
// The instrumentation provider behind the instrumentation route: a small C++
// interface standing for the COM objects the route talks to (the locator, the
// connection to a namespace, the Microsoft_IPMI class object, its instances,
// the enumeration of a query and the in/out-parameter objects of a method
// call). The production provider of this platform is absent: creating the
// locator fails, so the first-call probe fails and requests take the driver
// route. Tests install a fake provider.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace portico::wmi {

using HRESULT = int32_t;
constexpr HRESULT kOk = 0;
constexpr HRESULT kFalse = 1;  // success without a result (an empty enumeration)
constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT kPointer = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT kTypeMismatch = static_cast<HRESULT>(0x80041005u);
inline bool failed(HRESULT hr)
{
    return hr < 0;
}

// ExecQuery flags: forward-only and return-immediately.
constexpr int32_t kQueryFlags = 0x30;

// A property value with its variant type.
struct Value {
    enum class Type { Empty, UI1, I4, Text, ByteArray } type = Type::Empty;
    uint8_t ui1 = 0;
    int32_t i4 = 0;
    std::string text;
    std::vector<uint8_t> bytes;

    static Value makeUI1(uint8_t v)
    {
        Value x;
        x.type = Type::UI1;
        x.ui1 = v;
        return x;
    }
    static Value makeI4(int32_t v)
    {
        Value x;
        x.type = Type::I4;
        x.i4 = v;
        return x;
    }
    static Value makeText(std::string v)
    {
        Value x;
        x.type = Type::Text;
        x.text = std::move(v);
        return x;
    }
    static Value makeBytes(std::vector<uint8_t> v)
    {
        Value x;
        x.type = Type::ByteArray;
        x.bytes = std::move(v);
        return x;
    }
};

// An instance, or the in- or out-parameters of a method call.
class Object {
public:
    virtual ~Object() = default;
    virtual HRESULT put(const std::string& name, const Value& value) = 0;
    virtual HRESULT get(const std::string& name, Value& value) = 0;
};

// The Microsoft_IPMI class object.
class ClassObject {
public:
    virtual ~ClassObject() = default;
    // The in-parameters object of a method.
    virtual HRESULT getMethod(const std::string& method, std::unique_ptr<Object>& inParameters) = 0;
};

class Enumerator {
public:
    virtual ~Enumerator() = default;
    // The next object (infinite time-out); kFalse with no object at the end.
    virtual HRESULT next(std::unique_ptr<Object>& object) = 0;
};

// A connection to one namespace.
class Services {
public:
    virtual ~Services() = default;
    virtual HRESULT getObject(const std::string& path, std::shared_ptr<ClassObject>& object) = 0;
    virtual HRESULT execQuery(const std::string& language, const std::string& query, int32_t flags,
                              std::unique_ptr<Enumerator>& enumerator) = 0;
    virtual HRESULT execMethod(const std::string& objectPath, const std::string& method, int32_t flags,
                               Object* inParameters, std::unique_ptr<Object>& outParameters) = 0;
};

class Locator {
public:
    virtual ~Locator() = default;
    virtual HRESULT connectServer(const std::string& nameSpace, std::unique_ptr<Services>& services) = 0;
};

class Provider {
public:
    virtual ~Provider() = default;
    virtual HRESULT coInitialize() = 0;
    virtual void coUninitialize() = 0;
    virtual HRESULT coInitializeSecurity() = 0;
    virtual HRESULT createLocator(std::unique_ptr<Locator>& locator) = 0;
};

// The process's provider: the platform's (absent here) unless a test
// installed another (not owned; nullptr restores the platform's).
Provider& provider();
void setProvider(Provider* provider);

}  // namespace portico::wmi
