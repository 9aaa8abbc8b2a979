// Which document builder serves which section number.
#include "documents.h"

namespace sim::documents {

// Builds one document per section the profile lists, serialises each with json::write and keys it
// by section number. A section with no builder here (for example 5 or 7) gets no entry, so callers
// must not expect every listed section to be present. A section listed twice just writes the same
// key again.
std::map<uint8_t, std::string> defaults(const Profile& profile, int module)
{
    std::map<uint8_t, std::string> result;
    for (uint8_t section : profile.sections) {
        std::optional<json::Value> document;
        switch (section) {
        case 0:
            document = basic(profile, module);
            break;
        case 1:
            document = userAccount(profile, module);
            break;
        // Sections 2 and 81 share one builder, which is given the section number so that it can
        // pick the LAN or the standby LAN addresses.
        case 2:
        case 81:
            document = network(profile, module, section);
            break;
        case 3:
            document = alert(profile, module);
            break;
        case 4:
            document = operation(profile, module);
            break;
        case 6:
            document = eco(profile, module);
            break;
        case 8:
            document = battery(profile, module);
            break;
        case 80:
            document = extension(profile, module);
            break;
        case 82:
            document = powerCapping(profile, module);
            break;
        default:
            break;
        }
        // document stays empty for a section the switch does not handle, which is how unhandled
        // sections are skipped.
        if (document)
            result[section] = json::write(*document);
    }
    return result;
}

}  // namespace sim::documents
