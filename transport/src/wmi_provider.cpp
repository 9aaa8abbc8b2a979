// The platform's instrumentation provider. There is no Microsoft_IPMI
// provider on this platform: the locator cannot be created, so the route
// probe fails and every request takes the driver route.
#include "wmi_provider.h"

namespace portico::wmi {
namespace {

class AbsentProvider final : public Provider {
public:
    HRESULT coInitialize() override { return kOk; }
    void coUninitialize() override {}
    HRESULT coInitializeSecurity() override { return kOk; }
    HRESULT createLocator(std::unique_ptr<Locator>& locator) override
    {
        locator.reset();
        return kClassNotRegistered;
    }
};

AbsentProvider g_absent;
Provider* g_installed = nullptr;

}  // namespace

Provider& provider()
{
    return g_installed ? *g_installed : static_cast<Provider&>(g_absent);
}
void setProvider(Provider* p)
{
    g_installed = p;
}

}  // namespace portico::wmi
