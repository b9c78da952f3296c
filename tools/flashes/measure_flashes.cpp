// Measures how often recordings flash, by the general flash and red flash thresholds, and prints
// the Markdown table of docs/flashes.md, one row a recording in the order given:
//   measure_flashes NAME=RECORDING.gif ...
// The recordings are measured side by side, one thread each.
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "tools/flashes/flash_meter.h"
#include "tools/flashes/gif_pictures.h"

namespace {

struct Measured {
    FlashCounts counts;
    std::string failure;  // why the recording could not be read, empty when it was
};

Measured measure(const std::string& path) {
    GifPictures pictures(path);
    if (!pictures.failure().empty()) return {{}, pictures.failure()};
    FlashMeter meter(pictures.width(), pictures.height());
    std::vector<uint32_t> picture;
    int64_t start_cs = 0;
    while (pictures.next(picture, start_cs)) meter.add_picture(picture, start_cs);
    return {meter.worst_second(), pictures.failure()};
}

const char* verdict(FlashCounts counts) {
    if (!over_threshold(counts)) return "no";
    bool general = counts.general > most_flashes_below_threshold;
    bool red = counts.red > most_flashes_below_threshold;
    return general && red ? "yes, both" : general ? "yes, general" : "yes, red";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names, paths;
    for (int arg = 1; arg < argc; ++arg) {
        std::string given = argv[arg];
        size_t equals = given.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "usage: measure_flashes NAME=RECORDING.gif ...\n");
            return 2;
        }
        names.push_back(given.substr(0, equals));
        paths.push_back(given.substr(equals + 1));
    }
    std::vector<std::future<Measured>> measuring;
    for (const std::string& path : paths)
        measuring.push_back(std::async(std::launch::async, measure, path));
    std::printf(
        "| effect | general flashes in the worst second | red flashes in the worst second "
        "| over the threshold |\n");
    std::printf("|---|---:|---:|---|\n");
    int status = 0;
    for (size_t row = 0; row < names.size(); ++row) {
        Measured measured = measuring[row].get();
        if (!measured.failure.empty()) {
            std::fprintf(stderr, "measure_flashes: cannot read %s: %s\n", paths[row].c_str(),
                         measured.failure.c_str());
            status = 1;
            continue;
        }
        std::printf("| %s | %d | %d | %s |\n", names[row].c_str(), measured.counts.general,
                    measured.counts.red, verdict(measured.counts));
    }
    return status;
}
