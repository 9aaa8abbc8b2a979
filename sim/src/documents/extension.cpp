// Section 80, the extended functionality of the Pesca family: the values in
// force, for the next start and the defaults. The system writes only
// EXTENDEDCONFIG_NEXT; the BMC keeps the other two.
#include "documents.h"

namespace sim::documents {

namespace {

json::Value slot(int spareMemory, int sparePcie, int bbu, int clock, int removal, int degraded, int frb2,
                 int diagnosis)
{
    return json::object({
        {"SPAREMEMORYCONFIGMODE", spareMemory},
        {"SPAREPCIECONFIGMODE", sparePcie},
        {"BATTERYBACKUPUNITONPCI", bbu},
        {"MASTERCLKSELLECTION", clock},
        {"FAILINGUNITREMOVALMODE", removal},
        {"DEGRADEDSERVERBOOTPOLICY", degraded},
        {"FRB2MONITORING", frb2},
        {"PERIODICDIAGNOSIS", diagnosis},
    });
}

}  // namespace

json::Value extension(const Profile&, int)
{
    return json::object({
        {"EXTENDEDCONFIG_CURRENT", slot(0, 1, 1, 0, 1, 1, 1, 0)},
        {"EXTENDEDCONFIG_NEXT", slot(0, 1, 1, 0, 1, 1, 1, 0)},
        {"EXTENDEDCONFIG_DEFAULT", slot(0, 0, 0, 0, 1, 1, 1, 1)},
    });
}

}  // namespace sim::documents
