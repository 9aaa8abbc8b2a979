// BASICCONFIG (section 0): SEL full behaviour, access log, AC power option,
// management by the maker's agent. The delay is one the BMC takes: never
// below the profile's smallest delay.
#include <algorithm>

#include "documents.h"

namespace sim::documents {

json::Value basic(const Profile& profile, int)
{
    using json::object;
    return object({
        {"BASICCONFIG",
         object({
             {"SEL", object({{"FULLBEHAVIOR", profile.jsonFormat ? "OVERWRITE" : "STOP"}})},
             {"ACCESSLOG", object({
                               {"CONTROL", true},
                               {"HTTP", true},
                               {"HTTPS", true},
                               {"TELNET", false},
                               {"SSH", true},
                           })},
             {"POWEROPTION", object({{"ACLINK", "LASTSTATE"},
                                     {"DELAYTIME", std::max(45, int{profile.minimumRestoreDelay})}})},
             {"MANAGEMENT", object({
                                {"VALID", true},
                                {"PASSWORD", "agentpass"},
                                {"RCVALID", true},
                                {"REDIRVALID", false},
                            })},
         })},
    });
}

}  // namespace sim::documents
