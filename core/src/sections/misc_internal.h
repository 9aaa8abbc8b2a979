#pragma once
// The process-wide copies of the basic section (0) and the operation section
// (4), each in its section holder (section.h). Both are read from the BMC
// that requests go to (the common module of the two-module series) and
// written to every alive module. Texts are NUL-terminated within their width.
#include <cstdint>

#include "sections/section.h"

namespace corvane {

struct BasicSection {
    char fullBehavior[16];  // SEL full: "STOP", "CLEAR" or "OVERWRITE"
    // Access log (written back as read; no page shows it).
    int32_t logControl;
    int32_t logHttp;
    int32_t logHttps;
    int32_t logTelnet;
    int32_t logSsh;
    char acLink[16];    // "POWEROFF", "LASTSTATE" or "POWERON"
    int32_t delayTime;  // seconds; 0 = random delay
    int32_t managementValid;
    char password[32];  // the management password
    int32_t rcValid;
    int32_t redirValid;
};

struct OperationSection {
    int32_t kvmEncrypt;
    int32_t kvmPort;
    int32_t kvmPortEnc;
    char cursorMode[8];       // "SINGLE" or "DOUBLE"
    char coordinateMode[10];  // "RELATIVE" or "ABSOLUTE"
    char kbType[4];           // "JP", "EN", "FR" or "DE"
    int32_t mediaEncrypt;
    int32_t mediaPort;
    int32_t mediaPortEnc;
    char emulationMode[4];  // optional in the document: the last one read
};

Section<BasicSection>& basicHolder();
Section<OperationSection>& operationHolder();
// Forget what was read (tests, and the reset of the library's state).
void resetBasicSection();
void resetOperationSection();

}  // namespace corvane
