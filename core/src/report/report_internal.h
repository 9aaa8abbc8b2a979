#pragma once
// The configuration report's text: value lines, banners, section headers and
// the value vocabularies, shared by the report sections.
#include <string.h>  // explicit_bzero

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace corvane::report {

constexpr size_t kLabelWidth = 45;
constexpr size_t kBannerWidth = 69;
constexpr int kSectionFailed = 10;

// Value vocabularies: the text of a record's field by its index.
enum class Words {
    State,             // 0 "Enable", 1 "Disable"
    BootDevice,        // "No Change" ... "FD"
    SelFull,           // SEL full behaviour
    AcLink,            // "Stay Off", "Last State", "Power On"
    Privilege,         // "Administrator", "Operator", "User", "" (no user)
    AlertProcess,      // "One Alert Receiver", "All Alert Receiver"
    LanKind,           // "Management LAN", "Shared BMC LAN"
    AccessLimitation,  // "Allow All", "Allow Address", "Deny Address"
    MouseCursor,       // "Single", "Dual"
    MouseCoordinate,   // "Relative", "Absolute"
    Keyboard,          // "Japanese(JP)" ... "German(DE)"
    Installed,         // "Not-Installed", "Installed"
    BootPolicy,        // "Boot", "Not-Boot"
    Clock,             // "Clock1", "Clock2"
    SpareMode,         // "Static", "Dynamic"
    BootMode,          // "Performance Optimized", "Power Optimized"
    Shutdown,          // 0 "Disable", 1 "Enable"
};

// The text of `index` in the vocabulary; empty for an index it does not
// hold (a value the BMC or a record holds outside the list).
std::string_view word(Words words, int32_t index);

// The connection types the report names when the BMC offers no list of its
// own: "Auto Negotiation", the 1 Gbps pair on the Pesca family only, then
// 100 and 10 Mbps; empty outside.
std::string_view defaultConnectionType(int32_t index, bool pesca);

// "*** Title ***" of kBannerWidth characters, with its line feed.
std::string banner(std::string_view title);

// The text of one section, built whole and put out at its end.
class SectionText {
public:
    // label padded to kLabelWidth, ":", the value, a line feed.
    void line(std::string_view label, std::string_view value);
    // A header such as "[Network]" on its own line.
    void header(std::string_view header);
    // Text as it stands (the sensor alert table's own lines).
    void raw(std::string_view text) { text_.append(text); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Puts out the banner, the section's text and the closing empty line; 0.
int putSection(std::FILE* file, std::string_view title, const SectionText& body);
// Puts out the banner, "Get BMC information was failed." and the closing
// empty line; kSectionFailed. The caller logs its own error message.
int putFailedSection(std::FILE* file, std::string_view title);

// A record that may hold passwords, wiped when the report is done with it.
template <typename Record> class Wiped {
public:
    Wiped() { explicit_bzero(&record_, sizeof record_); }
    ~Wiped() { explicit_bzero(&record_, sizeof record_); }
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
    Record& operator*() { return record_; }
    Record* operator->() { return &record_; }
    Record* get() { return &record_; }

private:
    Record record_;
};

}  // namespace corvane::report
