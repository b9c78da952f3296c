// The hosts and capture are modules a program loads from beside itself when a run first needs
// them: a run that needs none starts without them, and one that cannot load its module says
// which file and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

// A copy of vortelan in a folder of its own, with no module beside it.
class LoneProgram : public ::testing::Test {
protected:
    void SetUp() override { fs::copy_file(VORTELAN_BINARY, program()); }
    fs::path program() const { return folder.path() / "vortelan"; }
    // The path the program names for the module `name`.
    std::string module_path(const std::string& name) const {
        return folder.path().string() + "/" MODULES_FROM_BIN "/" + name + ".so";
    }
    TempDir folder;
};

TEST_F(LoneProgram, AHeadlessRunWritingNoPictureNeedsNoModule) {
    RunResult result =
        run_binary(program().string(), {"--display=none", "--clock=virtual", "--run-ticks=40",
                                        "--text-dump=" + (folder.path() / "end.txt").string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::exists(folder.path() / "end.txt"));
}

struct UnloadableModule {
    const char* display;
    const char* module;
    bool present_but_empty;  // a file that is no shared object, else none at all
    const char* why;
};

TEST_F(LoneProgram, AHostModuleThatCannotBeLoadedIsNamedWithWhy) {
    const UnloadableModule cases[] = {
        {"--display=terminal", "terminal", false,
         "cannot open shared object file: No such file or directory"},
        {"--display=window", "window", true, "file too short"},
        {"--display=overlay", "layer-shell", false,
         "cannot open shared object file: No such file or directory"},
    };
    for (const UnloadableModule& c : cases) {
        SCOPED_TRACE(c.display);
        fs::remove_all(fs::path(module_path(c.module)).parent_path());
        if (c.present_but_empty) {
            fs::create_directories(fs::path(module_path(c.module)).parent_path());
            std::ofstream{module_path(c.module)};
        }
        RunResult result = run_binary(program().string(), {c.display, "--run-ticks=1"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "vortelan: cannot load " + module_path(c.module) + ": " + c.why + "\n");
    }
}

TEST_F(LoneProgram, APictureWithoutTheCaptureModuleFailsTheRunNamingIt) {
    fs::path snapshot = folder.path() / "end.png";
    RunResult result = run_binary(
        program().string(),
        {"--display=none", "--clock=virtual", "--run-ticks=1", "--snapshot=" + snapshot.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vortelan: cannot load " + module_path("capture") +
                              ": cannot open shared object file: No such file or directory\n"
                              "vortelan: cannot write " +
                              snapshot.string() + ": Can not access a needed shared library\n");
    EXPECT_FALSE(fs::exists(snapshot));
}

}  // namespace
