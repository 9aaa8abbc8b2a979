// OPERATIONCONFIG (section 4): remote KVM and remote media.
#include "documents.h"

namespace sim::documents {

// The module argument is ignored, so both modules of a profile get the same document.
json::Value operation(const Profile& profile, int)
{
    using json::object;
    // Media is built on its own so that EMULATIONMODE can be appended for JSON-format or Pesca
    // profiles. Other profiles get only the three keys shown here.
    json::Value media = object({
        {"ENCRYPT", false},
        {"PORT", 5120},
        {"PORTENC", 5124},
    });
    // Newer firmware reports the media emulation mode as well.
    if (profile.jsonFormat || profile.pesca)
        json::add(media, "EMULATIONMODE", "FD");
    // The REMOTEKVM block is the same for every profile. Only REMOTEMEDIA differs, by that one
    // optional key.
    return object({
        {"OPERATIONCONFIG", object({
                                {"REMOTEKVM", object({
                                                  {"ENCRYPT", true},
                                                  {"PORT", 5900},
                                                  {"PORTENC", 5901},
                                                  {"CURSORMODE", "SINGLE"},
                                                  {"COORDINATEMODE", "ABSOLUTE"},
                                                  {"KBTYPE", "EN"},
                                              })},
                                {"REMOTEMEDIA", media},
                            })},
    });
}

}  // namespace sim::documents
