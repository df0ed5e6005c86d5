/*
 * Checks the hub's command-line parsing and the path helpers it feeds. parseHubCommandLine turns
 * an argument list into fields, an error text and warnings, and commandLinePortOf picks the port
 * out of a "/C=" argument. resolvePortDirectory and defaultHomeFolder choose folders from the
 * command line, the settings, the home and the environment. Tests that touch HOME or
 * XDG_CONFIG_HOME change them only through ScopedEnv, so each test leaves the process environment
 * as it found it.
 */
#include "hub/core/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/HubPaths.h"

namespace kolt {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // Keeps only the name pointer, so the string passed in must outlive the object. The old value
    // is read before the change so the destructor can put it back, and a null value unsets the
    // variable instead of setting it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // A variable that did not exist before is unset again rather than left set to some value.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CommandLineTest, ReadsTheOptions) {
    const auto l =
        parseHubCommandLine({"/C=5", "--home", "/tmp/h", "--port-dir=/tmp/p", "--headless"});
    EXPECT_EQ(l.error, "");
    EXPECT_EQ(l.home, std::filesystem::path("/tmp/h"));
    EXPECT_EQ(l.portDir, std::filesystem::path("/tmp/p"));
    EXPECT_TRUE(l.headless);
    EXPECT_FALSE(l.help);
    // The port is not a parsed field: "/C=5" stays in l.arguments and is read from there.
    EXPECT_EQ(commandLinePortOf(l.arguments), 5);
    EXPECT_TRUE(parseHubCommandLine({"--help"}).help);
    EXPECT_TRUE(parseHubCommandLine({"--version"}).version);
}

TEST(CommandLineTest, RefusesWhatItCannotUse) {
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--home"}, {"--home="}, {"--bogus"}, {"stray"}}) {
        // The cases are an option missing its value, an option with an empty value, an unknown
        // option and a bare word. Streaming the first element names the failing case in the
        // output.
        EXPECT_NE(parseHubCommandLine(bad).error, "") << bad.front();
    }
}

TEST(CommandLineTest, ASlashCWithoutAPortIsIgnoredWithAWarning) {
    // A bad /C= never stops parsing: there is no error, exactly one warning, and the later
    // --headless is still read.
    for (const char* arg : {"/C=abc", "/C=", "/C=0"}) {
        const auto l = parseHubCommandLine({arg, "--headless"});
        EXPECT_EQ(l.error, "") << arg;
        ASSERT_EQ(l.warnings.size(), 1u) << arg;
        EXPECT_EQ(l.warnings[0], std::string("ignoring ") + arg + ": not a port number");
        EXPECT_TRUE(l.headless);
    }
}

TEST(CommandLineTest, ThePortAfterSlashC) {
    struct Case {
        std::vector<std::string> args;
        int port;
    } cases[] = {
        {{"/C=5"}, 5},   {{"  /C=12"}, 12}, {{"/C= 7 "}, 7}, {{"/C=abc"}, 0},
        {{"/C=5x"}, 0},  {{}, 0},           {{"/c=5"}, 0},   {{"--headless", "/C=3"}, 3},
        {{"/C=2.5"}, 2},  // a number is a number, as the conversion rounds it
    };
    // The cases expect leading and trailing blanks to be skipped and the prefix to be
    // case-sensitive. Text after the digits gives 0, no argument gives 0, and /C= is found at any
    // position.
    for (const auto& c : cases)
        EXPECT_EQ(commandLinePortOf(c.args), c.port);
}

TEST(HubPathsTest, ThePortDirectoryComesFromTheCommandLineTheSettingsOrTheHome) {
    const std::filesystem::path home = "/home/op/.config/koltvcom";
    // A command-line path wins over the settings value. A relative settings path resolves under
    // the home, and an empty one falls back to home/ports.
    EXPECT_EQ(resolvePortDirectory(std::filesystem::path("/x"), "y", home), "/x");
    EXPECT_EQ(resolvePortDirectory(std::nullopt, "/abs/ports", home), "/abs/ports");
    EXPECT_EQ(resolvePortDirectory(std::nullopt, "rel", home), home / "rel");
    EXPECT_EQ(resolvePortDirectory(std::nullopt, "", home), home / "ports");
    // HOME is set only for the tilde case, which expands against HOME rather than against the
    // given home.
    const ScopedEnv h("HOME", "/home/op");
    EXPECT_EQ(resolvePortDirectory(std::nullopt, "~/.wine/dosdevices", home),
              "/home/op/.wine/dosdevices");
}

TEST(HubPathsTest, TheDefaultHomeFollowsTheDesktopRules) {
    const ScopedEnv h("HOME", "/home/op");
    {
        const ScopedEnv x("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(defaultHomeFolder("koltvcom"), "/xdg/koltvcom");
    }
    // With XDG_CONFIG_HOME unset, the default falls back to HOME/.config. Both ScopedEnv objects
    // undo their change at the end of the test, x before h.
    const ScopedEnv x("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(defaultHomeFolder("koltvcom"), "/home/op/.config/koltvcom");
}

}  // namespace
}  // namespace kolt
