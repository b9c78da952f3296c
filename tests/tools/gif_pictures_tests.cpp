// The flash meter's reading of a recording: the pictures a viewer shows, each with the time it
// shows from, or why the file cannot be read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/gif_reader.h"
#include "support/temp_dir.h"
#include "tools/flashes/gif_pictures.h"

namespace {

const std::string recording = PROJECT_DATA_DIR "/../docs/tavik.gif";

TEST(GifPictures, ShowsEveryPictureFromItsTime) {
    Gif gif = read_gif(recording);
    ASSERT_TRUE(gif);
    std::vector<int> delays = delays_of(gif.get());
    GifPictures pictures(recording);
    ASSERT_EQ(pictures.failure(), "");
    EXPECT_EQ(pictures.width(), gif->SWidth);
    EXPECT_EQ(pictures.height(), gif->SHeight);
    std::vector<uint32_t> picture;
    int64_t start_cs = 0, expected_start_cs = 0;
    size_t frame = 0;
    each_frame_picture(gif.get(), [&](const std::vector<uint32_t>& shown) {
        // A failed ASSERT here leaves only the lambda, so the walk over the frames goes on.
        ASSERT_TRUE(pictures.next(picture, start_cs)) << frame << ": " << pictures.failure();
        EXPECT_EQ(start_cs, expected_start_cs) << frame;
        EXPECT_TRUE(picture == shown) << frame;
        // A picture starts when the delays before it have run out: delays of 5 and 7 give starts
        // 0, 5 and 12.
        expected_start_cs += delays[frame++];
    });
    // next returns false both at the end and on an error; an empty failure() marks the end.
    EXPECT_FALSE(pictures.next(picture, start_cs));
    EXPECT_EQ(pictures.failure(), "");
    EXPECT_GT(frame, 100u);
}

TEST(GifPictures, SaysWhyAFileCannotBeRead) {
    TempDir folder;
    std::string whole = read_whole_file(recording);
    // The temporary stream closes at the end of this statement, so the half file is written out
    // before it is read.
    std::ofstream(folder / "cut.gif", std::ios::binary) << whole.substr(0, whole.size() / 2);
    for (const std::string& path :
         {(folder / "missing.gif").string(), (folder / "cut.gif").string()}) {
        SCOPED_TRACE(path);
        GifPictures pictures(path);
        std::vector<uint32_t> picture;
        int64_t start_cs = 0;
        // The cut file may still yield pictures before the break, so the reason is checked once
        // next gives up.
        while (pictures.next(picture, start_cs)) {
        }
        EXPECT_NE(pictures.failure(), "");
    }
}

}  // namespace
