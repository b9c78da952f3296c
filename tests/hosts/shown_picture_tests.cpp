// The picture a host shows, brought up to the screen by the record of changes: a host that
// copies only the rectangles reported must show the screen exactly after every step, whatever
// was drawn while it was not looking, and a step that changes no colour on the screen sends
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawn_screen.h"
#include "hosts/shown_picture.h"
#include "platform/reset.h"

namespace {

// Another consumer of the record (a recording, say) that looks between this host's looks.
ShownPicture other_consumer;

// What the host shows: the colour of each pixel, as copied from the rectangles reported.
struct Mirror {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;

    void copy(const ShownPicture& shown) {
        const IndexedPicture& picture = shown.picture();
        if (picture.width != width || picture.height != height) {
            width = picture.width;
            height = picture.height;
            colours.assign(picture.pixels.size(), 0xDEAD00);
        }
        for (const PixelRect& rect : shown.changed()) {
            ASSERT_GE(rect.x, 0);
            ASSERT_GE(rect.y, 0);
            ASSERT_LE(rect.x + rect.width, width);
            ASSERT_LE(rect.y + rect.height, height);
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                for (int x = rect.x; x < rect.x + rect.width; ++x)
                    colours[y * width + x] = picture.colours[picture.pixels[y * width + x]];
        }
    }
};

enum class Sent { whole, nothing, part };

struct Step {
    std::string what;
    void (*draw)();
    Sent sent;
    bool forget = false;
};

ScreenMode first_mode = ScreenMode::graphics_640x480;
ScreenMode other_mode() {
    return first_mode == ScreenMode::graphics_320x200 ? ScreenMode::text_80x25
                                                      : ScreenMode::graphics_320x200;
}

const std::vector<Step> steps = {
    {"the first look", [] {}, Sent::whole},
    {"nothing drawn", [] {}, Sent::nothing},
    {"a mark", [] { draw_mark(100, 37, 14); }, Sent::part},
    {"the same mark again", [] { draw_mark(100, 37, 14); }, Sent::nothing},
    {"marks drawn while another consumer looked",
     [] {
         draw_mark(9, 3, 12);
         other_consumer.update(never_split);
         draw_mark(300, 150, 10);
     },
     Sent::part},
    {"another consumer looked at nothing new", [] { other_consumer.update(never_split); },
     Sent::nothing},
    {"rows far apart", [] { draw_mark(0, 0, 11), draw_mark(319, 199, 9); }, Sent::part},
    {"a colour the screen shows", [] { set_palette(14, 0x3F); }, Sent::part},
    {"a colour no pixel shows", [] { set_palette(13, 0x3F0000); }, Sent::nothing},
    {"a colour set as it was", [] { set_palette(14, 0x3F); }, Sent::nothing},
    {"a colour and a mark", [] { set_palette(12, 0x3F3F), draw_mark(50, 50, 3); }, Sent::part},
    {"a colour changed and back",
     [] {
         Rgb6 was = machine.palette[9];
         set_palette(9, 0x3F);
         set_palette(9, was.red | was.green << 8 | was.blue << 16);
     },
     Sent::nothing},
    {"forgotten", [] {}, Sent::whole, true},
    {"the screen cleared", [] { clear_screen(); }, Sent::part},
    {"a mode switch", [] { set_mode(other_mode()); }, Sent::whole},
    {"a mark there", [] { draw_mark(20, 190, 5); }, Sent::part},
    {"back", [] { set_mode(first_mode); }, Sent::whole},
    {"a mark back here", [] { draw_mark(30, 30, 6); }, Sent::part},
    {"its colour", [] { set_palette(6, 0x150015); }, Sent::part},
};

// Each way of cutting the changes into rectangles: per band joined whatever the gap, per row
// with a gap of a few pixels (the window's) and with none.
struct Cut {
    int split_gap;
    ChangeRuns per;
};
const Cut cuts[] = {
    {never_split, ChangeRuns::per_band}, {16, ChangeRuns::per_row}, {1, ChangeRuns::per_row}};

TEST(ShownPicture, AHostThatCopiesTheChangesShowsTheScreenAfterEveryStep) {
    for (const Cut& cut : cuts)
        for (ScreenMode mode :
             {ScreenMode::graphics_640x480, ScreenMode::graphics_320x200, ScreenMode::text_80x25}) {
            SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + ", split gap " +
                         std::to_string(cut.split_gap));
            reset_machine();
            first_mode = mode;
            set_mode(mode);
            draw_mark(200, 100, 9);
            ShownPicture shown;
            Mirror mirror;
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                step.draw();
                if (step.forget) shown.forget();
                shown.update(cut.split_gap, cut.per);
                mirror.copy(shown);
                const IndexedPicture& picture = shown.picture();
                PixelRect all{0, 0, picture.width, picture.height};
                bool whole = shown.changed() == std::vector<PixelRect>{all};
                EXPECT_EQ(whole, step.sent == Sent::whole);
                EXPECT_EQ(shown.changed().empty(), step.sent == Sent::nothing);
                EXPECT_EQ(picture.pixels.size(),
                          picture.width * static_cast<size_t>(picture.height));
                EXPECT_EQ(mirror.colours, screen_colours());
            }
        }
}

// A plot is its column in its band of 8 rows; changed columns far apart in one band are one
// rectangle unless the gap between them comes to split_gap; the same columns in the band under
// it extend the rectangle.
TEST(ShownPicture, ChangesAreTheirBandsRunsJoinedUnderTheSplitGap) {
    reset_machine();
    set_mode(ScreenMode::graphics_640x480);
    ShownPicture shown;
    shown.update(never_split);
    plot(100, 37, 14);
    shown.update(never_split);
    EXPECT_EQ(shown.changed(), (std::vector<PixelRect>{{100, 32, 1, 8}}));
    struct Case {
        int split_gap;
        std::vector<PixelRect> sent;
    };
    const Case cases[] = {
        {never_split, {{0, 200, 640, 16}}},
        {638 * 8 + 1, {{0, 200, 640, 16}}},
        {638 * 8, {{0, 200, 1, 16}, {639, 200, 1, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split_gap);
        for (int y : {201, 209}) plot(0, y, 14), plot(639, y, 14);
        shown.update(c.split_gap);
        EXPECT_EQ(shown.changed(), c.sent);
        for (int y : {201, 209}) plot(0, y, 0), plot(639, y, 0);
        shown.update(c.split_gap);
    }
}

// Per row, a run is its row's changed columns, runs closer than split_gap joined; a run widens
// the rectangle above it that it overlaps while that wastes fewer than split_gap pixels.
TEST(ShownPicture, ChangesPerRowAreRowRunsJoinedWhereTheyWasteLittle) {
    struct Case {
        std::string what;
        std::vector<std::pair<int, int>> plots;
        std::vector<PixelRect> sent;
    };
    const Case cases[] = {
        {"two plots 10 apart", {{100, 40}, {110, 40}}, {{100, 40, 11, 1}}},
        {"two plots 20 apart", {{100, 40}, {120, 40}}, {{100, 40, 1, 1}, {120, 40, 1, 1}}},
        {"a plot on the next row beside it", {{100, 40}, {101, 41}}, {{100, 40, 2, 2}}},
        {"a plot on the next row far off",
         {{100, 40}, {300, 41}},
         {{100, 40, 1, 1}, {300, 41, 1, 1}}},
        {"a widening wedge",
         {{100, 40}, {99, 41}, {101, 41}, {98, 42}, {102, 42}, {97, 43}, {103, 43}},
         {{97, 40, 7, 4}}},
        {"a row far wider than the one above",
         {{100, 40}, {101, 40}, {80, 41}, {95, 41}, {110, 41}, {121, 41}},
         {{100, 40, 2, 1}, {80, 41, 42, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_machine();
        set_mode(ScreenMode::graphics_640x480);
        ShownPicture shown;
        shown.update(16, ChangeRuns::per_row);
        for (auto [x, y] : c.plots) plot(x, y, 14);
        shown.update(16, ChangeRuns::per_row);
        EXPECT_EQ(shown.changed(), c.sent);
    }
}

}  // namespace
