// POWERCAPPING (section 82, Pesca family): proactive cap, alert threshold and
// correction time; CURRENTPOWERVALUE is the BMC's reading. The thresholds
// lie within the server's reference power (150 to 450 W).
#include "documents.h"

namespace sim::documents {

json::Value powerCapping(const Profile&, int)
{
    return json::object({
        {"POWERCAPPING", json::object({
                             {"CURRENTPOWERVALUE", 412},
                             {"PROACTIVEMODE", 1},
                             {"PAPOWERCAPVALUE", 420},
                             {"ALERTMODESUPPORT", 1},
                             {"ALERTMODE", 0},
                             {"PNPOWERCAPVALUE", 400},
                             {"CORRECTIONTIMELIMIT", 60},
                         })},
    });
}

}  // namespace sim::documents
