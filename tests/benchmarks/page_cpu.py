"""CPU seconds per wall second of every Chromium process (headless, as the browser tests start
it) while it shows a static page, vortelan's procession on the real clock, and vortelan's final
picture held (reached within a few seconds at 100 times the rate); printed beside the reference
for the procession, ten times the static page of the same run, and beside the least any change
at the procession's rate costs there: a 16x16 canvas, drawn as the program's is, that changes
colour once a tick (and a 16x16 box of the page itself doing the same). Then the pace at 20 times the clock's rate: whether the page ends at
run-ticks 1966 on the final picture, which the native build shows from tick 1940 (a figure of
the machine's load, so it is measured here and not in the browser tests).

Every figure is the median of three consecutive windows, shown with their spread: the static
page's windows are long (it costs a few milliseconds now and then, so a short window reads ten
times more or less than the next) and begin late (the browser's own work of about 0.15 s once, 20
to 30 s after its start, is over by then), the others' --measure seconds after --settle.

    /usr/bin/python3 tests/benchmarks/page_cpu.py [--site build-web] [--settle 12] [--measure 10]
        [--static-settle 40] [--static-measure 60] [--only-targets] [--targets FILE]

--only-targets leaves out the page's own box and the final picture held; --targets FILE appends the targets, and the
box as the floor beside them, as rows for speed_targets.sh (tab-separated: what, ours, its
reference, the ratio, the target, met or not). With WRITE_DOCS=1 the figures also go into
docs/performance.md (block page_cpu).
"""

import argparse
import os
import re
import sys
import time
from statistics import median

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path.insert(0, os.path.join(REPO, 'tests', 'browser'))
sys.path.insert(0, os.path.join(REPO, 'tools'))
import browser_tests  # noqa: E402
import chromium  # noqa: E402
from PIL import ImageChops  # noqa: E402
from update_doc_block import write_doc_block  # noqa: E402

# The PC clock's ticks a second, as the programs run it, and the milliseconds of one tick.
TICK_RATE_HZ = 1193182 / 65536
TICK_MS = round(1000 / TICK_RATE_HZ)

def process_tree(root):
    """The process root and every process below it."""
    children = {}
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % name) as stat:
                fields = stat.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(name))
    tree, waiting = [], [root]
    while waiting:
        pid = waiting.pop()
        tree.append(pid)
        waiting.extend(children.get(pid, []))
    return tree


def kind(pid):
    """Chromium's name for the kind of process: browser, renderer, gpu-process, utility..."""
    # A process the zygote started has its command line rewritten as one string.
    try:
        with open('/proc/%d/cmdline' % pid, 'rb') as cmdline:
            found = re.search(rb'--type=([\w-]+)', cmdline.read())
    except OSError:
        return 'gone'
    return found.group(1).decode() if found else 'browser'


def thread_times(pid):
    """Nanoseconds each thread of a process has run, by thread id (the scheduler's count, finer
    than the clock ticks of /proc/PID/stat)."""
    times = {}
    try:
        threads = os.listdir('/proc/%d/task' % pid)
    except OSError:
        return times
    for thread in threads:
        try:
            with open('/proc/%d/task/%s/schedstat' % (pid, thread)) as schedstat:
                times[thread] = int(schedstat.read().split()[0])
        except OSError:
            pass
    return times


def measure(browser, seconds):
    """CPU seconds per wall second over seconds, in all and for each kind of process; a thread
    that ends in between is not counted, one that starts is counted whole."""
    pids = process_tree(browser.process.pid)
    before = {pid: thread_times(pid) for pid in pids}
    start = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    kinds = {}
    for pid in pids:
        after = thread_times(pid)
        used = sum(t - before[pid].get(thread, 0) for thread, t in after.items()) / 1e9 / wall
        kinds[kind(pid)] = kinds.get(kind(pid), 0) + used
    return sum(kinds.values()), kinds


WINDOWS = 3


def measure_windows(browser, seconds):
    """measure over WINDOWS consecutive windows of seconds: the median of all Chromium and of
    each kind of process, and the totals of the windows."""
    results = [measure(browser, seconds) for _ in range(WINDOWS)]
    totals = [total for total, _ in results]
    names = set(name for _, window in results for name in window)
    kinds = {name: median([window.get(name, 0) for _, window in results]) for name in names}
    return median(totals), kinds, totals


def spread(values):
    """The windows' least and most, and how far apart they are as a share of their median."""
    share = (max(values) - min(values)) / median(values) * 100 if median(values) > 0 else 0
    return '%.4f-%.4f, %.0f %%' % (min(values), max(values), share)


# The rows shown, for docs/performance.md: what, all of Chromium, its spread, renderer, GPU
# process.
shown_rows = []


def show(name, total, kinds, totals):
    parts = ', '.join('%s %.4f' % (k, v) for k, v in sorted(kinds.items()) if v >= 0.00005)
    print('  %-34s %.4f (%s)  (%s)' % (name, total, spread(totals), parts))
    shown_rows.append((name, total, spread(totals), kinds.get('renderer', 0),
                       kinds.get('gpu-process', 0)))


# The cheapest change a page can show, at the rate of the procession's pictures: a 16x16
# canvas with the context options the program's page uses, filled with one colour and the
# other in turn; and a box of the page changing its background the same way.
BLINKING_CANVAS = ('data:text/html,<body style="background:black"><canvas id="box" width="16" '
                   'height="16"></canvas><script>const context = box.getContext("2d", '
                   '{desynchronized: true}); let lit = false; setInterval(() => { lit = !lit; '
                   'context.fillStyle = lit ? "white" : "red"; context.fillRect(0, 0, 16, 16); '
                   '}, %d);</script>' % TICK_MS)
BLINKING_BOX = ('data:text/html,<body style="background:black"><div id="box" '
                'style="width:16px;height:16px"></div><script>let lit = false; setInterval(() => '
                '{ lit = !lit; box.style.background = lit ? "white" : "red"; }, %d);</script>'
                % TICK_MS)


def keeps_pace_at_twenty(browser, site):
    """Whether vortelan at ?speed=20 ends at run-ticks 1966 on its final picture."""
    browser.open(site.url('vortelan.html?speed=20&run-ticks=1966'))
    browser.wait_for('document.body.dataset.state === "ended"', timeout=120)
    final = browser_tests.headless_snapshot('vortelan', '--run-ticks=1966')
    return ImageChops.difference(final, browser.canvas()).getbbox() is None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', default=os.path.join(os.path.dirname(__file__), '..', '..',
                                                       'build-web'))
    parser.add_argument('--settle', type=float, default=12,
                        help='seconds before measuring (the sieve is over after about 9)')
    parser.add_argument('--measure', type=float, default=10,
                        help='seconds of each window of the pages that change')
    parser.add_argument('--static-settle', type=float, default=40,
                        help="seconds before measuring the static page, after the browser's start")
    parser.add_argument('--static-measure', type=float, default=60,
                        help="seconds of each window of the static page")
    parser.add_argument('--only-targets', action='store_true',
                        help='leave out the final picture held')
    parser.add_argument('--targets', metavar='FILE', help='append the targets to FILE as rows')
    options = parser.parse_args()
    site = chromium.Site(os.path.abspath(options.site))
    browser = chromium.Browser()
    try:
        print('CPU seconds per wall second of all Chromium processes after %g s, the median of'
              ' %d windows of %g s (the static page %g s after %g s), their spread and the median'
              ' of each kind of process:' % (options.settle, WINDOWS, options.measure,
                                               options.static_measure, options.static_settle))
        browser.call('Page.navigate', url=site.url('index.html'))
        browser.wait_for('document.readyState === "complete"')
        time.sleep(options.static_settle)
        static, kinds, totals = measure_windows(browser, options.static_measure)
        show('static page (index.html)', static, kinds, totals)
        static_totals = totals
        if not options.only_targets:
            browser.call('Page.navigate', url=BLINKING_BOX)
            time.sleep(options.settle)
            show('a 16x16 box changing colour %.1f Hz' % TICK_RATE_HZ,
                 *measure_windows(browser, options.measure))
        browser.call('Page.navigate', url=BLINKING_CANVAS)
        time.sleep(options.settle)
        box, kinds, box_totals = measure_windows(browser, options.measure)
        show('a 16x16 canvas changing colour %.1f Hz' % TICK_RATE_HZ, box, kinds, box_totals)
        browser.open(site.url('vortelan.html'))
        time.sleep(options.settle)
        pictures = browser.evaluate('Module.page.pictures')
        spins = browser.evaluate('Module.page.spins')
        procession, kinds, procession_totals = measure_windows(browser, options.measure)
        measured = WINDOWS * options.measure
        pictures = (browser.evaluate('Module.page.pictures') - pictures) / measured
        spins = (browser.evaluate('Module.page.spins') - spins) / measured
        if browser.evaluate('document.body.dataset.state') != 'running':
            raise SystemExit('page_cpu.py: vortelan ended before the measure did')
        show('vortelan, procession', procession, kinds, procession_totals)
        if not options.only_targets:
            browser.open(site.url('vortelan.html?speed=100'))
            time.sleep(options.settle)
            show('vortelan, final picture held', *measure_windows(browser, options.measure))
        print('  %-34s %.4f' % ('reference: static page x10', static * 10))
        print('  pictures drawn a second in the procession: %.1f; turns spun a second waiting'
              ' out short waits: %.1f' % (pictures, spins))
        rounds = [keeps_pace_at_twenty(browser, site) for _ in range(3)]
        print('  ?speed=20&run-ticks=1966 ends on the final picture (native: from tick 1940): '
              '%d of %d runs' % (sum(rounds), len(rounds)))
    finally:
        browser.close()
        site.close()
    if options.targets:
        write_targets(options.targets, (static, static_totals), (box, box_totals),
                      (procession, procession_totals), rounds)
    if os.environ.get('WRITE_DOCS') == '1':
        mode = 'median of %d windows of %g s after %g s (the static page %g s after %g s)%s' % (
            WINDOWS, options.measure, options.settle, options.static_measure,
            options.static_settle,
            ', targets only' if options.only_targets else '')
        write_doc_block(os.path.join(REPO, 'docs', 'performance.md'), 'page_cpu',
                        doc_table(pictures, spins, rounds), 'tests/benchmarks/page_cpu.py', mode)


def doc_table(pictures, spins, rounds):
    """What was shown, as the table docs/performance.md gives, and the pace's runs."""
    rows = ['| page | CPU | its windows | of which renderer / GPU process |', '|---|---|---|---|']
    for name, total, windows, renderer, gpu in shown_rows:
        rows.append('| %s | %.4f | %s | %.4f / %.4f |' % (name, total, windows, renderer, gpu))
    return '\n'.join(rows) + '\n\n' + (
        'The procession drew %.1f pictures a second and spun %.1f turns a second waiting out '
        'short waits; `vortelan.html?speed=20&run-ticks=1966` ended on the final picture (which '
        'the native build shows from tick 1940) in %d of %d runs.\n'
        % (pictures, spins, sum(rounds), len(rounds)))


def write_targets(path, static_windows, box_windows, procession_windows, rounds):
    """The page's targets and the floor beside them, as rows for speed_targets.sh: each figure
    a median and the totals of its windows."""
    static, box, procession = static_windows[0], box_windows[0], procession_windows[0]

    def figure(windows):
        return '%.4f (%s)' % (windows[0], spread(windows[1]))

    def ratio(value):
        return '%.2f' % (value / static) if static > 0 else '-'

    def within(value, limit):
        return 'met' if static > 0 and float(ratio(value)) <= limit else 'NOT MET'

    reference = 'static page: ' + figure(static_windows)
    rows = [
        ("vortelan's procession on the page, all Chromium CPU", figure(procession_windows),
         reference, ratio(procession), 'at most 10x', within(procession, 10)),
        ('  floor: a 16x16 canvas changing colour %.1f Hz' % TICK_RATE_HZ, figure(box_windows),
         reference, ratio(box), '(what any change costs)', '-'),
        ('the page at ?speed=20, final picture by run-ticks 1966',
         '%d of %d runs' % (sum(rounds), len(rounds)), 'native: from tick 1940', '-',
         'every run', 'met' if all(rounds) else 'NOT MET'),
    ]
    with open(path, 'a') as targets:
        for row in rows:
            targets.write('\t'.join(row) + '\n')


if __name__ == '__main__':
    main()
