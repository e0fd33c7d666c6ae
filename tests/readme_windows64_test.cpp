// README.txt of the 64-bit Windows package as a Windows user reads it: CRLF
// line ends, no template mark left, how to install the plugin, every argument
// of rokina.Repair with its default, and every option of rokina.exe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/option_table.h"
#include "vapoursynth/repair_arguments.h"

namespace {

// The file that ROKINA_README_WINDOWS64 names (a packaged one), or else the build tree's.
std::string Readme() {
    const char* named = std::getenv("ROKINA_README_WINDOWS64");
    std::ifstream file(named != nullptr && *named != '\0' ? named : ROKINA_README_WINDOWS64, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(ReadmeWindows64, IsCrlfTextWithNothingLeftOfTheTemplate) {
    const std::string text = Readme();
    ASSERT_FALSE(text.empty());
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare line feed at byte " << at;
    }
    EXPECT_EQ(text.find('@'), std::string::npos) << "a template mark is left";
    EXPECT_NE(text.find("rokina " ROKINA_VERSION " for 64-bit Windows"), std::string::npos);
}

TEST(ReadmeWindows64, SaysHowToInstallThePluginAndEveryArgumentAndOption) {
    const std::string text = Readme();
    for (const char* how : {"%APPDATA%\\VapourSynth\\plugins64", "vapoursynth64\\plugins", "core.std.LoadPlugin(",
                            "rokina.dll", "core.rokina.Repair("}) {
        EXPECT_NE(text.find(how), std::string::npos) << how;
    }
    for (const RepairArgument& argument : kRepairArguments) {
        EXPECT_NE(text.find("\r\n" + std::string(argument.name) + "="), std::string::npos) << argument.name;
    }
    for (const CommandLineOption& option : CommandLineOptions()) {
        EXPECT_NE(text.find(std::string(option.flag)), std::string::npos) << option.flag;
    }
}

}  // namespace
