// BATTERYCONFIG (section 8): the BMC's battery-related settings. The system
// moves this section whole (backup and restore) and reads no key of it.
#include "documents.h"

namespace sim::documents {

json::Value battery(const Profile&, int)
{
    using json::object;
    return object({
        {"BATTERYCONFIG", object({
                              {"SHUTDOWN", object({{"VALID", true}, {"DELAY", 30}})},
                              {"BATTERYOFF", object({{"DELAY", 300}})},
                              {"BOOT", object({{"VALID", false}, {"TIMEOUT", 600}})},
                          })},
    });
}

}  // namespace sim::documents
