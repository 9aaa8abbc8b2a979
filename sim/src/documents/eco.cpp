// ECOCONFIG (section 6): the BMC's own power-saving settings. The system
// moves this section whole (backup and restore) and reads no key of it.
#include "documents.h"

namespace sim::documents {

json::Value eco(const Profile&, int)
{
    using json::object;
    return object({
        {"ECOCONFIG", object({
                          {"POWERMONITOR", object({{"VALID", true}, {"INTERVAL", 60}})},
                          {"POWERSAVE", object({{"VALID", false}, {"MODE", "BALANCED"}})},
                      })},
    });
}

}  // namespace sim::documents
