#pragma once
// The core library's exported C functions and records. One header per area;
// this chief header brings them all in.
#include "corvane/alert.h"         // alert section, alert item catalogues, test alerts
#include "corvane/backup.h"        // backup and restore engine
#include "corvane/battery.h"       // battery controller
#include "corvane/bios.h"          // BIOS settings area
#include "corvane/command.h"       // command core, error record, modules, log, mutex helpers
#include "corvane/eco.h"           // ECO and Node Manager
#include "corvane/extension.h"     // Pesca extended functionality and power capping sections
#include "corvane/fru.h"           // FRU access and FRU backup
#include "corvane/host.h"          // host settings: registry, watchdog, admin, single instance
#include "corvane/identity.h"      // device kind and platform flags
#include "corvane/input_checks.h"  // input checks of the settings pages
#include "corvane/maintenance.h"   // maintenance commands, management-agent account, user commands
#include "corvane/misc.h"      // basic and operation sections, boot device (misc, operation, control pages)
#include "corvane/network.h"   // network section
#include "corvane/report.h"    // configuration report for the command line
#include "corvane/transfer.h"  // configuration transfer and notices
#include "corvane/user_account.h"  // user account section: users, LDAP, Active Directory
