# Where a window's CPU goes, for host_cpu.sh's PROFILE=1 (sourced by it): for each window case
# profiled, the pictures sent over the measure and the window rectangles and pixels a picture
# sends (SDL_UpdateWindowSurfaceRects counted by a library preloaded into the program), and the
# CPU of the program and its Xvfb by function (perf's cpu-clock samples, 1 ms each), in ms a
# picture.

profile_hz=1000

# Builds the counting library into folder $1 and sets profile_env, the environment that
# preloads it: each program writes its running counts to a file named by its process id.
profile_setup() {
    if ! command -v perf >/dev/null || ! perf record -e cpu-clock -o /dev/null true 2>/dev/null; then
        echo "host_cpu.sh: PROFILE=1 needs perf (Debian's linux-perf, installed by" \
            "./install-deps.sh test) allowed to sample (kernel.perf_event_paranoid at most 2)" >&2
        exit 1
    fi
    profile_folder=$1/profile
    mkdir -p "$profile_folder"
    cat >"$profile_folder/count_rects.c" <<'END'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
typedef struct { int x, y, w, h; } Rect;
static unsigned long calls, rects, pixels;
static int out = -1;
int SDL_UpdateWindowSurfaceRects(void *window, const Rect *rect, int count) {
    static int (*real)(void *, const Rect *, int);
    if (!real) real = (int (*)(void *, const Rect *, int))dlsym(RTLD_NEXT, __func__);
    if (out < 0) {
        char path[4096];
        snprintf(path, sizeof path, "%s/%d", getenv("RECTS_FOLDER"), (int)getpid());
        out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    ++calls;
    rects += count;
    for (int i = 0; i < count; ++i) pixels += (unsigned long)rect[i].w * rect[i].h;
    char line[80];
    int length = snprintf(line, sizeof line, "%20lu %20lu %20lu\n", calls, rects, pixels);
    if (out >= 0) pwrite(out, line, length, 0);
    return real(window, rect, count);
}
END
    cc -shared -fPIC -O2 -o "$profile_folder/count_rects.so" "$profile_folder/count_rects.c" -ldl
    profile_env=(LD_PRELOAD="$profile_folder/count_rects.so" RECTS_FOLDER="$profile_folder")
}

# Starts profiling a case, $1, for $2 seconds: program $3 and its server $4.
profile_start() {
    local name=$1 seconds=$2 program=$3 server=$4 file=$profile_folder/${1// /-}
    cp "$profile_folder/$program" "$file.counts-before"
    perf record -q -e cpu-clock -F "$profile_hz" -p "$program,$server" -o "$file.data" \
        -- sleep "$seconds" >/dev/null 2>&1 &
    profile_recorders+=("$!")
}

# Waits for the profiles started.
profile_stop() {
    local recorder
    for recorder in "${profile_recorders[@]}"; do wait "$recorder"; done
}

# Prints what case $1 sent and where its CPU went, program $2, given the CPU seconds a second of
# program ($3) and server ($4) over $5 seconds.
profile_report() {
    local name=$1 program=$2 file=$profile_folder/${1// /-}
    local frames rects pixels
    read -r frames rects pixels < <(paste "$file.counts-before" "$profile_folder/$program" |
        awk '{ print $4 - $1, $5 - $2, $6 - $3 }')
    echo "Profile of $name over $5 s: $frames pictures sent," \
        "$(awk -v f="$frames" -v r="$rects" -v p="$pixels" -v a="$3" -v b="$4" -v s="$5" 'BEGIN {
            printf "a picture %.1f rectangles, %.0f window pixels; CPU a picture: program %.3f ms, Xvfb %.3f ms", r / f, p / f, a * s * 1000 / f, b * s * 1000 / f }')"
    profile_lines "$file.data" "$frames" comm,dso 8 "by thread and library"
    profile_lines "$file.data" "$frames" comm,dso,sym 10 "by function"
}

# The first $4 lines of the profile $1 of $2 pictures sorted by $3, in ms a picture.
profile_lines() {
    echo "  ms a picture, $5:"
    perf report -i "$1" --stdio -n --no-children --sort "$3" -g none 2>/dev/null |
        awk -v f="$2" -v hz="$profile_hz" -v lines="$4" '$1 ~ /%$/ && NF >= 4 && shown++ < lines {
            $1 = ""; samples = $2; $2 = ""; sub(/^ +/, "")
            printf "  %7.3f  %s\n", samples * 1000 / hz / f, $0 }'
}
