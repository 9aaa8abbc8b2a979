/*
 * Builds the section table once and turns every page of every section into a registry entry. Each
 * entry keeps its section's status pointer and conditions, so the sheet decides when it opens
 * whether a page belongs in it.
 */
#include "settings/settings_sections.h"

// A function-local static, built on the first call and kept for the life of the process; its order
// is the order in which both jobs visit the sections.
const std::vector<SettingsSection>& settingsSections()
{
    // The order of reading and writing. One section a line.
    // clang-format off
    static const std::vector<SettingsSection> table = {
        networkSection(0),
        networkSection(1),
        standbyNetworkSection(),
        userAccountSection(),
        alertSection(),
        operationSection(),
        powerCappingSection(),
        ecoSection(),
        controlSection(),
        miscSection(),
        extendedSection(),
    };
    // clang-format on
    return table;
}

void registerSectionPages(DialogRegistry& registry)
{
    for (const SettingsSection& section : settingsSections()) {
        for (const SectionPage& page : section.pages) {
            SettingsPageEntry entry;
            entry.order = page.order;
            entry.className = page.className;
            entry.create = page.create;
            // The captures are copies, so the entry outlives the loop. The page shows only when
            // its section is present, was last read with status 0, and its own condition (if any)
            // agrees.
            entry.shown = [status = section.status, present = section.present, shown = page.shown] {
                return (!present || present()) && settingsState().*status == 0 && (!shown || shown());
            };
            registry.registerPage(std::move(entry));
        }
    }
}
