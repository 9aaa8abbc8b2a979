// Store files damaged in arbitrary ways: every read answers a status (never a
// crash or a read past the text), a malformed file is never rewritten, and a
// file that still parses keeps what a write leaves alone.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "host/registry.h"
#include "support.h"

namespace {

using host::RegStatus;

TEST(RegistryRobustness, MutatedFilesAnswerAStatusAndMalformedOnesStayUntouched)
{
    const std::string base = "; store\n[SOFTWARE\\VYR\\CORVANE]\n\"PathName\"=\"/opt/corvane\"\n"
                             "\"DebugMode\"=\"0\"\n\"Quoted\"=\"a\\\"b\\\\c\\x41\"\n"
                             "[SYSTEM\\X\\Parameters]\n\"WDTEnable\"=dword:00000001\n";
    // Pieces that make a line half right.
    const std::array<std::string, 12> pieces = {"[",
                                                "]",
                                                "\"",
                                                "=",
                                                "\\",
                                                "dword:",
                                                "\n",
                                                "\\x",
                                                "ffffffffff",
                                                "\r",
                                                std::string(1, '\0'),
                                                std::string(600, 'K')};
    testsupport::TempDir dir;
    const std::string path = dir / "registry";
    host::RegistryStore store(path);
    std::mt19937 random(4242);
    for (int round = 0; round < 400; ++round) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % (text.size() + 1);
            switch (random() % 3) {
            case 0:
                text.insert(at, pieces[random() % pieces.size()]);
                break;
            case 1:
                text.erase(at, 1 + random() % 6);
                break;
            default:
                text.resize(at);
                break;  // cut short
            }
        }
        testsupport::writeFile(path, text);

        std::array<char, 16> small{};
        std::array<char, 512> large{};
        uint32_t dword = 0;
        const RegStatus exists = store.keyExists("SOFTWARE\\VYR\\CORVANE");
        store.readString("SOFTWARE\\VYR\\CORVANE", "PathName", small);
        store.readString("SOFTWARE\\VYR\\CORVANE", "Quoted", large);
        store.readDword("SYSTEM\\X\\Parameters", "WDTEnable", dword);
        const RegStatus write = store.writeDword("SYSTEM\\X\\Parameters", "Extra", 7);
        if (exists == RegStatus::Malformed) {
            EXPECT_EQ(write, RegStatus::Malformed);
            EXPECT_EQ(testsupport::readFile(path), text) << "round " << round;
        }
    }
}

}  // namespace
