// A short soak: tavik with every effect weighted, headless on the virtual clock, through
// midnight, ends at its tick limit with nothing on standard error (no sanitizer report in the
// sanitizer build). tests/reliability/soak.sh runs the whole day.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(Soak, AShortSoakThroughMidnightEndsCleanly) {
    std::string script = std::string(TEST_DATA_DIR) + "/../soak.sh";
    // Midnight comes 32766 ticks after 23:30. The binary is named as a user in its folder names
    // it, relative to there: the script changes folder before it starts the program.
    std::filesystem::path binary = TAVIK_BINARY;
    std::string command = "cd '" + binary.parent_path().string() + "' && bash " + script +
                          " 40000 ./" + binary.filename().string() + " 23:30:00.00";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
