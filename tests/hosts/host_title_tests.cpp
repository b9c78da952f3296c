// The title the window and the terminal show: the host keys' status and a notice that leaves
// after four seconds.
#include <gtest/gtest.h>

#include "hosts/host_title.h"
#include "platform/service_point.h"

namespace {

using namespace std::chrono_literals;

TEST(HostTitle, ANoticeShowsBesideTheStatusForFourSeconds) {
    HostTitle title("tavik");
    EXPECT_EQ(title.text(), "tavik");
    Steady::time_point start{}, later = start + 10s;
    EXPECT_EQ(title.wake_by(later), later);

    // A machine frozen at its start, with no replay for a step back.
    start_host(nullptr, "tavik", ".");
    set_replay_hook(nullptr);
    title.set_status(2, true, false);
    title.set_notice("screenshot a.png", start);
    EXPECT_EQ(title.text(),
              "tavik (speed 2x, frozen at tick 0: F9 resumes, Right steps, screenshot a.png)");
    EXPECT_EQ(title.wake_by(later), start + 4s);
    EXPECT_FALSE(title.expire(start + 4s - 1ns));

    // A second notice takes the first one's place and its own four seconds.
    title.set_notice("recorded b.gif", start + 1s);
    EXPECT_FALSE(title.expire(start + 4s));
    EXPECT_EQ(title.text(),
              "tavik (speed 2x, frozen at tick 0: F9 resumes, Right steps, recorded b.gif)");
    EXPECT_TRUE(title.expire(start + 5s));
    EXPECT_EQ(title.text(), "tavik (speed 2x, frozen at tick 0: F9 resumes, Right steps)");
    EXPECT_FALSE(title.expire(later));
    EXPECT_EQ(title.wake_by(later), later);

    title.set_status(1, false, false);
    title.set_notice(saved_notice("/home/user/.config/tavik/tavik.cfg"), later);
    EXPECT_EQ(title.text(), "tavik (saved tavik.cfg)");
}

}  // namespace
