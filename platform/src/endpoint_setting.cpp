// The configured IPMI endpoint setting. It lives apart from the endpoints so
// that the installer action library, which links nothing of the system, can
// compile it in together with the registry store and make the same choice.
#include <cstdlib>

#include "host/ipmi_endpoint.h"
#include "host/registry.h"

namespace host {

std::string ipmiEndpointSetting()
{
    const char* env = std::getenv("CORVANE_IPMI_ENDPOINT");
    if (env && *env)
        return env;
    auto configured = registry().readString(kCorvaneKey, "IpmiEndpoint");
    return configured ? *configured : std::string();
}

}  // namespace host
