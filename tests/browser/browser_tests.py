"""End-to-end tests of the site in headless Chromium: the pages as a person uses them (real clock,
real key presses, a reload), and on the virtual clock the canvas pixel for pixel against the
headless programs' snapshots.

    browser_tests.py [--site build-web] [--native build]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageChops, ImageSequence

import chromium
import native_window

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SITE = os.path.join(REPO, 'build-web')
NATIVE = os.path.join(REPO, 'build')
PHONE_PICTURE = None  # where the phone test saves its screenshot, when asked to

GRID_BLUE = (85, 85, 255)
PRIME_GREY = (85, 85, 85)


def run_headless(program, folder, output, options, language):
    """Runs the native program headless on the virtual clock in folder with options, writing
    output (an option such as --snapshot=FILE)."""
    command = [os.path.join(NATIVE, program, program), '--display=none', '--clock=virtual',
               output] + list(options)
    if program == 'tavik':
        shutil.copy(os.path.join(REPO, 'data', 'tavik.cfg'), folder)
        command += ['--', os.path.join(REPO, 'data', language + '.txt')]
    subprocess.run(command, cwd=folder, check=True, timeout=120, stdout=subprocess.DEVNULL)


def headless_snapshot(program, *options, language='english'):
    """The picture the native program leaves headless on the virtual clock with options."""
    folder = tempfile.mkdtemp(prefix='tavik-browser-test-')
    try:
        run_headless(program, folder, '--snapshot=' + os.path.join(folder, 'end.png'), options,
                     language)
        with Image.open(os.path.join(folder, 'end.png')) as picture:
            return picture.convert('RGB')
    finally:
        shutil.rmtree(folder)


def headless_save(keys):
    """The tavik.cfg the native tavik writes when keys are pressed from the default one."""
    folder = tempfile.mkdtemp(prefix='tavik-browser-test-')
    try:
        shutil.copy(os.path.join(REPO, 'data', 'tavik.cfg'), folder)
        subprocess.run([os.path.join(NATIVE, 'tavik', 'tavik'), '--display=none',
                        '--clock=virtual', '--keys=' + keys, '--',
                        os.path.join(REPO, 'data', 'english.txt')],
                       cwd=folder, check=True, timeout=120, stdout=subprocess.DEVNULL)
        with open(os.path.join(folder, 'tavik.cfg'), 'rb') as saved:
            return saved.read()
    finally:
        shutil.rmtree(folder)


def default_settings():
    with open(os.path.join(REPO, 'data', 'tavik.cfg'), 'rb') as default:
        return default.read()


class PageTest(unittest.TestCase):
    """Each class of tests has its own browser with a fresh profile, and the site served."""

    @classmethod
    def setUpClass(cls):
        cls.site = chromium.Site(SITE)
        cls.browser = chromium.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def open(self, page):
        self.browser.open(self.site.url(page))

    def navigate(self, page):
        """Loads the page, without waiting for a picture: a refused start draws none."""
        self.browser.call('Page.navigate', url=self.site.url(page))
        self.browser.wait_for('document.readyState === "complete"')

    def wait_for_end(self):
        self.browser.wait_for('document.body.dataset.state === "ended"', timeout=120)

    def assertSamePicture(self, expected, found):
        self.assertEqual(expected.size, found.size)
        difference = ImageChops.difference(expected, found).getbbox()
        self.assertIsNone(difference, 'the pictures differ within %s' % (difference,))

    def stored_settings(self):
        return bytes(self.browser.evaluate('Array.from(FS.readFile("/settings/tavik.cfg"))'))

    def status(self):
        return self.browser.evaluate('document.getElementById("status").textContent')

    def assertEndedWith(self, lines, again=None):
        """The page has ended with these status lines and the link to start it again: at the
        page's address, or at again."""
        self.wait_for_end()
        self.assertEqual(lines, self.status().split('\n'))
        self.assertTrue(self.browser.evaluate('''(() => {
            const again = document.getElementById('again');
            return !document.getElementById('ended').hidden && again.offsetParent !== null; })()
            '''), 'no Start again link')
        link = self.browser.evaluate('document.getElementById("again").href')
        self.assertEqual(self.site.url(again) if again else self.browser.evaluate('location.href'),
                         link)

    def settle_saves(self, count):
        self.browser.wait_for('Module.page.saves === %d' % count)
        self.browser.evaluate('Module.page.storing')

    def on_settings_screen(self):
        self.browser.wait_for('document.getElementById("screen").height === 400')


class VortelanPage(PageTest):
    def test_grid_in_four_to_three_then_a_key_ends_with_two_lines(self):
        self.open('vortelan.html')
        time.sleep(1.5)  # the sieve on the real clock, a few straight runs in
        box = self.browser.evaluate('''(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height]; })()''')
        left, top, width, height = box
        self.assertAlmostEqual(width / height, 4 / 3, delta=0.01)
        shot = self.browser.screenshot().crop(
            (round(left), round(top), round(left + width), round(top + height)))
        colours = {colour: count for count, colour in shot.getcolors(1 << 20)}
        share = lambda colour: colours.get(colour, 0) / (shot.width * shot.height)
        self.assertGreater(share(GRID_BLUE), 0.1)   # the grid of numbers
        self.assertGreater(share(PRIME_GREY), 0.05)  # cells of primes found so far

        self.browser.press(' ', 'Space', 32)
        self.wait_for_end()
        # The quit path's text screen is the same whenever the key came.
        self.assertSamePicture(headless_snapshot('vortelan', '--keys=30:Space'),
                               self.browser.canvas())


class VortelanKeys(PageTest):
    """Any key at a pause ends vortelan: each kind of key press reaches it as a PC key."""

    def test_keys_that_end_it(self):
        presses = [('ж', 'Semicolon', 186), ('Escape', 'Escape', 27),
                   ('Enter', 'Enter', 13), ('ArrowUp', 'ArrowUp', 38), ('7', 'Digit7', 55)]
        for press in presses:
            with self.subTest(key=press[0]):
                self.open('vortelan.html')
                self.browser.press(*press)
                self.wait_for_end()

    def test_keys_that_do_not(self):
        # The euro sign has no place in the DOS code page; Shift alone is no key for the PC.
        self.open('vortelan.html')
        self.browser.press('€', 'KeyE', 69)
        self.browser.press('Shift', 'ShiftLeft', 16)
        time.sleep(1)
        self.assertEqual('running', self.browser.evaluate('document.body.dataset.state'))


class HostKeys(PageTest):
    def test_f9_freezes_the_picture_and_f9_goes_on(self):
        self.open('vortelan.html')
        status = 'document.getElementById("status").textContent'
        self.browser.press('F9', 'F9', 120)
        self.browser.wait_for('/^frozen at tick [0-9]+: F9 resumes, Right\\/Left step$/.test(%s)'
                              % status)
        held = self.browser.evaluate('Module.page.pictures')
        time.sleep(1)
        self.assertEqual(held, self.browser.evaluate('Module.page.pictures'))
        self.browser.press('F9', 'F9', 120)
        self.browser.wait_for(status + ' === "" && Module.page.pictures > %d' % held)

    def test_steps_on_and_back_show_the_virtual_clocks_pictures(self):
        """Frozen at tick 300 of the real clock by the address's keys, the arrows step on and
        back: each tick reached shows the headless run's picture of that tick, pixel for pixel,
        and the status line names it."""
        self.open('vortelan.html?keys=300:F9')
        status = 'document.getElementById("status").textContent'
        frozen = shown = 300
        for key, key_code, times in [(None, 0, 0), ('ArrowRight', 39, 3), ('ArrowLeft', 37, 5),
                                     ('ArrowRight', 39, 2)]:
            for _ in range(times):
                self.browser.press(key, key, key_code)
                if key == 'ArrowLeft':
                    shown -= 1
                elif shown < frozen:
                    shown += 1
                else:
                    frozen = shown = frozen + 1
            with self.subTest(key=key, shown=shown):
                said = 'frozen at tick %d%s: F9 resumes, Right/Left step' % (
                    frozen, '' if shown == frozen else ', showing %d' % shown)
                self.browser.wait_for('%s === "%s"' % (status, said), timeout=60)
                picture = headless_snapshot('vortelan', '--run-ticks=%d' % shown)
                self.browser.wait_for(canvas_is(picture))

    def test_f8_and_f7_step_the_speed_and_f6_gives_the_pcs_back(self):
        self.open('vortelan.html')
        status = 'document.getElementById("status").textContent'
        self.browser.press('F8', 'F8', 119)
        self.browser.wait_for(status + ' === "speed 2x"')
        self.browser.press('F6', 'F6', 117)
        self.browser.wait_for(status + ' === ""')
        self.browser.press('F7', 'F7', 118)
        self.browser.wait_for(status + ' === "speed 0.5x"')


class FreeRunning(PageTest):
    def test_page_keeps_drawing_and_taking_keys_while_effects_run_free(self):
        # Settings screen, free running on, back to the effects: they never wait for the clock.
        self.open('tavik.html?keys=1:M,2:Space,3:Enter')
        self.browser.wait_for('document.getElementById("screen").height === 200')
        before = self.browser.evaluate('Module.page.pictures')
        time.sleep(2)
        self.assertGreater(self.browser.evaluate('Module.page.pictures'), before + 10)
        self.browser.press('Escape', 'Escape', 27)
        self.wait_for_end()


class ExactPictures(PageTest):
    """The canvas after T ticks of the virtual clock equals the headless snapshot at T."""

    def check(self, program, query, *options, language='english'):
        with self.subTest(program=program, query=query):
            self.open('%s.html?clock=virtual&%s' % (program, query))
            self.wait_for_end()
            self.assertSamePicture(headless_snapshot(program, *options, language=language),
                                   self.browser.canvas())

    def test_vortelan_ticks(self):
        for ticks in (1, 40, 300):
            self.check('vortelan', 'run-ticks=%d' % ticks, '--run-ticks=%d' % ticks)

    def test_tavik_ticks(self):
        for ticks in (5, 150, 700):
            self.check('tavik', 'run-ticks=%d' % ticks, '--run-ticks=%d' % ticks)

    def test_tavik_settings_screen_from_scripted_keys(self):
        self.check('tavik', 'run-ticks=60&keys=20:M,30:Down,40:%2B',
                   '--run-ticks=60', '--keys=20:M,30:Down,40:+')
        self.check('tavik', 'lang=russian&run-ticks=40&keys=20:M', '--run-ticks=40',
                   '--keys=20:M', language='russian')


def canvas_is(picture):
    """An expression true while the canvas shows picture (by a checksum of its RGBA)."""
    checksum = 0
    for byte in picture.convert('RGBA').tobytes():
        checksum = (checksum * 31 + byte) & 0xFFFFFFFF
    return '''(() => {
        const canvas = document.getElementById('screen');
        if (canvas.width !== %d || canvas.height !== %d) return false;
        const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let sum = 0;
        for (let i = 0; i < bytes.length; ++i) sum = (Math.imul(sum, 31) + bytes[i]) >>> 0;
        return sum === %d; })()''' % (picture.width, picture.height, checksum)


class LostCanvas(PageTest):
    """The host sends only what changed; a canvas the browser gives back empty gets it all."""

    def test_a_canvas_given_back_empty_is_drawn_whole_again(self):
        final = headless_snapshot('vortelan', '--run-ticks=1966')
        # At 100 times the rate vortelan holds its final picture within seconds.
        self.open('vortelan.html?speed=100')
        self.browser.wait_for(canvas_is(final))
        self.browser.evaluate('''(() => {
            const canvas = document.getElementById('screen');
            const context = canvas.getContext('2d');
            context.fillStyle = '#f0f';
            context.fillRect(0, 0, canvas.width, canvas.height);
            canvas.dispatchEvent(new Event('contextrestored')); })()''')
        self.browser.wait_for(canvas_is(final))
        self.assertSamePicture(final, self.browser.canvas())


class TavikSettings(PageTest):
    def test_change_saved_kept_over_reload_then_reset(self):
        self.open('tavik.html')
        self.assertEqual(default_settings(), self.stored_settings())
        self.browser.press('m', 'KeyM', 77)
        self.browser.wait_for('document.getElementById("screen").height === 400')
        self.browser.press('+', 'Equal', 187)
        self.browser.press('s', 'KeyS', 83)
        self.settle_saves(1)
        self.assertEqual('saved tavik.cfg', self.status())
        saved = headless_save('1:M,2:+,3:s,4:Esc')
        self.assertNotEqual(default_settings(), saved)

        self.browser.reload()
        self.assertEqual(saved, self.stored_settings())
        self.browser.press('Escape', 'Escape', 27)
        self.wait_for_end()
        self.assertEqual(saved, self.stored_settings())

        self.browser.reload('document.getElementById("reset").click()')
        self.assertEqual(default_settings(), self.stored_settings())


class SettingsFolder(PageTest):
    def test_reset_takes_away_a_folder_named_tavik_cfg(self):
        self.open('tavik.html')
        self.browser.evaluate('''FS.unlink("/settings/tavik.cfg");
            FS.mkdir("/settings/tavik.cfg");
            FS.mkdir("/settings/tavik.cfg/old");
            FS.writeFile("/settings/tavik.cfg/old/notes.txt", "kept");
            new Promise(resolve => FS.syncfs(false, resolve))''')
        self.browser.evaluate('window.oldPage = true; location.reload()')
        self.browser.wait_for('!window.oldPage && document.readyState === "complete"')
        folder_refused = 'tavik: File not found: tavik.cfg (Is a directory)'
        self.assertEndedWith([folder_refused])

        # A reset that cannot remove it says so, and the page stays to show it.
        self.browser.evaluate('''FS.chmod("/settings/tavik.cfg/old", 0o555);
            document.getElementById("reset").click()''')
        self.assertEqual([folder_refused, 'The settings could not be reset: file system error 2'],
                         self.status().split('\n'))
        self.browser.evaluate('FS.chmod("/settings/tavik.cfg/old", 0o755)')

        self.browser.reload('document.getElementById("reset").click()')
        self.assertEqual(default_settings(), self.stored_settings())
        self.assertEqual('running', self.browser.evaluate('document.body.dataset.state'))
        self.assertEqual('', self.status())


class Layouts(PageTest):
    """The letter keys act from their places whatever the layout types on them; digits and
    symbols act as typed."""

    def test_russian_layout_opens_the_settings_and_saves(self):
        self.open('tavik.html?lang=russian')
        saves = self.browser.evaluate('Module.page.saves')
        self.browser.press('ь', 'KeyM', 77)
        self.on_settings_screen()
        self.browser.press('ы', 'KeyS', 83)
        self.settle_saves(saves + 1)
        self.assertEqual('saved tavik.cfg', self.status())

    def test_a_symbol_on_a_letter_place_stays_a_symbol(self):
        # A French keyboard types a comma where a US one has M, and its M where the US
        # semicolon is: the comma is no key of tavik's, the M opens the settings.
        self.open('tavik.html')
        self.browser.press(',', 'KeyM', 188)
        self.browser.wait_for('Module.page.keys.length === 0')
        time.sleep(0.5)
        self.assertEqual(200, self.browser.evaluate('document.getElementById("screen").height'))
        self.browser.press('m', 'Semicolon', 77)
        self.on_settings_screen()
        self.browser.press('+', 'Equal', 187)
        self.browser.press('ы', 'KeyS', 83)
        self.settle_saves(1)
        self.assertEqual(headless_save('1:M,2:+,3:s,4:Esc'), self.stored_settings())


def page_parameters(program):
    """The line that ends a refused address, in place of the command line's pointer to --help."""
    language = ', lang=english|russian' if program == 'tavik' else ''
    return ("This page's address takes clock=real|virtual, time=HH:MM:SS.hh, keys=TICK:KEY,..., "
            "run-ticks=T, speed=X%s, as in %s.html?clock=virtual&run-ticks=300" % (language, program))


def option_refused(program, why):
    return ['%s: option %s' % (program, why), page_parameters(program)]


def unknown_parameter(program, name):
    return ['%s: unknown option --%s' % (program, name), page_parameters(program)]


class RefusedAddress(PageTest):
    """A parameter the program refuses, by name or by value, ends the page at once with the lines
    the command line prints, ending with the parameters the page takes, over the picture; the
    link to start again leaves out what was refused."""

    def test_each_parameter_refused(self):
        keys = '--keys: must be a list of TICK:KEY, TICK from 0 to 1099511627776'
        cases = [
            ('vortelan.html?clock=sundial',
             option_refused('vortelan', '--clock: must be real or virtual'), 'vortelan.html'),
            ('vortelan.html?run-ticks=-1', option_refused(
                'vortelan', '--run-ticks: must be a whole number of ticks from 0 to 1099511627776'),
             'vortelan.html'),
            ('vortelan.html?run-ticks=', option_refused('vortelan', '--run-ticks: needs a value'),
             'vortelan.html'),
            ('vortelan.html?clock=virtual&time=25:00',
             option_refused('vortelan', '--time: must be HH:MM:SS.hh'),
             'vortelan.html?clock=virtual'),
            ('vortelan.html?time=01:00:00.00',
             option_refused('vortelan', '--time: needs --clock=virtual'), 'vortelan.html'),
            ('vortelan.html?keys=20:Nope', option_refused('vortelan', keys), 'vortelan.html'),
            ('vortelan.html?speed=abc',
             option_refused('vortelan', '--speed: must be a number from 0.1 to 100'),
             'vortelan.html'),
            # Every value of a parameter given twice is checked.
            ('tavik.html?speed=2&speed=0',
             option_refused('tavik', '--speed: must be a number from 0.1 to 100'), 'tavik.html'),
            ('tavik.html?keys=20:M,30', option_refused('tavik', keys), 'tavik.html'),
            ('tavik.html?lang=french', option_refused('tavik', '--lang: must be english or russian'),
             'tavik.html'),
            # Unknown parameters, and the command line's options that a page does not take.
            ('vortelan.html?spead=2', unknown_parameter('vortelan', 'spead'), 'vortelan.html'),
            ('vortelan.html?clock=virtual&foo=bar#top', unknown_parameter('vortelan', 'foo'),
             'vortelan.html?clock=virtual#top'),
            ('tavik.html?lang=russian&display=terminal', unknown_parameter('tavik', 'display'),
             'tavik.html?lang=russian'),
            ('tavik.html?snapshot=/x.png', unknown_parameter('tavik', 'snapshot'), 'tavik.html'),
            ('vortelan.html?lang=english', unknown_parameter('vortelan', 'lang'), 'vortelan.html'),
            ('vortelan.html?a:b=1&=2&speed=2', unknown_parameter('vortelan', 'a:b'),
             'vortelan.html?=2&speed=2'),
            ('vortelan.html?=2&speed=2', unknown_parameter('vortelan', ''), 'vortelan.html?speed=2'),
        ]
        for page, lines, again in cases:
            with self.subTest(page=page):
                self.navigate(page)
                self.assertEndedWith(lines, again)
                self.assertEqual('\n'.join(lines), self.browser.evaluate(
                    'document.getElementById("refusal").textContent'))


class RefusedOnPhone(PageTest):
    """On a 390x844 phone the refusal is over the picture, in type large enough to read, and
    fits the screen's width."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.phone(390, 844)

    def test_the_lines_are_over_the_picture_and_readable(self):
        self.navigate('tavik.html?spead=2')
        self.wait_for_end()
        left, top, width, height = self.browser.box('#refusal')
        c_left, c_top, c_width, c_height = self.browser.box('#screen')
        self.assertLess(top, c_top + c_height)
        self.assertGreater(top + height, c_top)
        self.assertLessEqual(left + width, 390)
        found = self.browser.evaluate('''(() => {
            const shown = document.getElementById('refusal');
            return [parseFloat(getComputedStyle(shown).fontSize), shown.scrollWidth,
                    shown.clientWidth, document.elementFromPoint(195, %f) === shown]; })()'''
                                      % (c_top + c_height / 2))
        font_size, scroll_width, client_width, on_top = found
        self.assertGreaterEqual(font_size, 16)
        self.assertLessEqual(scroll_width, client_width)
        self.assertTrue(on_top, 'the lines are not over the picture')


def native_recording(program, *options, language='english'):
    """The frames of the native program's recording headless on the virtual clock with options:
    each as an RGB image with its duration in milliseconds."""
    folder = tempfile.mkdtemp(prefix='tavik-browser-test-')
    try:
        run_headless(program, folder, '--record=' + os.path.join(folder, 'run.gif'), options,
                     language)
        return gif_frames(os.path.join(folder, 'run.gif'))
    finally:
        shutil.rmtree(folder)


def gif_frames(path):
    """A GIF's frames as a viewer shows them: RGB images and their durations."""
    frames = []
    with Image.open(path) as gif:
        for frame in ImageSequence.Iterator(gif):
            frames.append((frame.convert('RGB'), frame.info.get('duration')))
    return frames


def native_f12(program, args, expected):
    """The native program's F12 screenshot in a window on the still screen that args lead to:
    the first that shows expected, or the last taken when none does, as the screen may not
    show yet when the first key comes."""
    files = [os.path.join(REPO, 'data', name) for name in ('tavik.cfg', 'english.txt')]
    window = native_window.NativeWindow(os.path.join(NATIVE, program, program), args,
                                        files if program == 'tavik' else ())
    try:
        for _ in range(20):
            shot = window.screenshot()
            if ImageChops.difference(expected, shot).getbbox() is None:
                break
        return shot
    finally:
        window.close()


class PageCapture(PageTest):
    """F2 and F10 in the page: a screenshot and a recording, downloaded under the names the
    window gives its files, holding the pictures the native program writes."""

    def setUp(self):
        self.downloads = tempfile.mkdtemp(prefix='tavik-downloads-')
        self.browser.downloads_into(self.downloads)

    def tearDown(self):
        shutil.rmtree(self.downloads)

    def clear_downloads(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    def downloaded(self, program, extension, timeout=60):
        """Waits for the one file the page downloaded, complete, and returns its path."""
        pattern = re.compile(r'%s-\d{8}-\d{6}\.%s$' % (program, extension))
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            names = os.listdir(self.downloads)
            done = [name for name in names if pattern.match(name)]
            if done and not any(name.endswith('.crdownload') for name in names):
                self.assertEqual(1, len(done), names)
                return os.path.join(self.downloads, done[0])
            time.sleep(0.05)
        raise AssertionError('no %s download came: %s' % (extension, os.listdir(self.downloads)))

    def test_f2_downloads_the_picture_of_the_windows_f12(self):
        # Still screens, so the key may come at any moment once they show: vortelan's final
        # picture, and tavik's settings screen, whose 640x400 text the 4:3 picture stretches to
        # 480 rows.
        cases = [('vortelan.html?clock=virtual', 'vortelan', ['--clock=virtual'],
                  ['--run-ticks=1966']),
                 ('tavik.html?clock=virtual&keys=20:M', 'tavik',
                  ['--clock=virtual', '--keys=20:M', '--', 'english.txt'],
                  ['--run-ticks=60', '--keys=20:M'])]
        for page, program, window_args, end in cases:
            with self.subTest(page=page):
                self.open(page)
                self.browser.wait_for(canvas_is(headless_snapshot(program, *end)),
                                      timeout=60)
                self.browser.press('F2', 'F2', 113)
                with Image.open(self.downloaded(program, 'png')) as shot:
                    downloaded = shot.convert('RGB')
                self.clear_downloads()
                self.assertEqual((640, 480), downloaded.size)
                self.assertSamePicture(downloaded, native_f12(program, window_args, downloaded))

    def test_f10_records_the_frames_of_the_native_recording(self):
        # F10 waits in the page before the program starts, so the recording starts at tick 0
        # as --record does, and the end completes it.
        script = self.browser.before_scripts(
            'addEventListener("DOMContentLoaded", () => Module.page.press("F10"))')
        try:
            for program, ticks in [('vortelan', 40), ('tavik', 150)]:
                with self.subTest(program=program):
                    self.navigate('%s.html?clock=virtual&run-ticks=%d' % (program, ticks))
                    self.wait_for_end()
                    page_frames = gif_frames(self.downloaded(program, 'gif'))
                    native = native_recording(program, '--run-ticks=%d' % ticks)
                    self.assertGreater(len(native), 10)
                    self.assertEqual([d for _, d in native], [d for _, d in page_frames])
                    for number, (expected, found) in enumerate(zip(native, page_frames)):
                        with self.subTest(frame=number):
                            self.assertSamePicture(expected[0], found[0])
                    self.clear_downloads()
        finally:
            self.browser.forget_script(script)

    def press_button(self, selector):
        """A mouse press and release in the middle of the element."""
        left, top, width, height = self.browser.box(selector)
        for kind in ('mousePressed', 'mouseReleased'):
            self.browser.call('Input.dispatchMouseEvent', type=kind, x=left + width / 2,
                              y=top + height / 2, button='left', clickCount=1)

    def test_the_buttons_below_the_picture_and_on_the_key_bar(self):
        status = 'document.getElementById("status").textContent'
        for record, shoot in [('#record', '#shot'),
                              ('#keys [data-key="F10"]', '#keys [data-key="F2"]')]:
            with self.subTest(record=record):
                self.open('vortelan.html')
                self.browser.evaluate('document.getElementById("keys-toggle").click()')
                self.press_button(record)
                self.browser.wait_for(status + '.startsWith("recording: F10 stops")')
                self.press_button(record)
                with open(self.downloaded('vortelan', 'gif'), 'rb') as gif:
                    self.assertEqual(b'GIF89a', gif.read(6))
                self.browser.wait_for('!' + status + '.includes("recording: F10 stops")')
                self.press_button(shoot)
                with Image.open(self.downloaded('vortelan', 'png')) as shot:
                    self.assertEqual((640, 480), shot.size)
                self.clear_downloads()


class NoStorage(PageTest):
    """With site storage off, IndexedDB missing or refusing, tavik runs from the default
    tavik.cfg, and the status line says that settings cannot be kept here and why, at the start
    and after S."""

    def test_missing_or_throwing_indexeddb(self):
        cases = [
            ('Object.defineProperty(window, "indexedDB", {value: undefined})',
             'this browser gives the page no storage (no IndexedDB)'),
            ('''Object.defineProperty(window, "indexedDB", {get() {
                 throw new DOMException("Access is denied for this document.", "SecurityError");
             }})''',
             'the browser refuses the page its storage (site data may be turned off: '
             'SecurityError)'),
            ('''Object.defineProperty(window, "indexedDB", {value: {open() {
                 throw new TypeError("Cannot read properties of undefined (reading 'open')");
             }}})''',
             'the browser refuses the page its storage (site data may be turned off: '
             'the storage did not answer)'),
        ]
        for source, why in cases:
            with self.subTest(why=why):
                script = self.browser.before_scripts(source)
                try:
                    self.open('tavik.html')
                finally:
                    self.browser.forget_script(script)
                said = 'settings cannot be kept here: ' + why
                self.assertEqual(said, self.status())
                self.assertEqual(default_settings(), self.stored_settings())
                self.assertTrue(self.browser.evaluate('document.getElementById("reset").hidden'))
                self.browser.press('m', 'KeyM', 77)
                self.on_settings_screen()
                self.browser.press('+', 'Equal', 187)
                self.browser.press('s', 'KeyS', 83)
                self.browser.wait_for('Module.page.saves === 1')
                self.assertEqual('tavik.cfg not kept: ' + said, self.status())
                self.assertEqual(headless_save('1:M,2:+,3:s,4:Esc'), self.stored_settings())
                self.assertEqual('running', self.browser.evaluate('document.body.dataset.state'))


class FailedSave(PageTest):
    def test_the_status_line_says_why_and_the_program_ends(self):
        self.open('tavik.html')
        self.browser.press('m', 'KeyM', 77)
        self.on_settings_screen()
        self.browser.evaluate('FS.chmod("/settings", 0o555)')
        self.browser.press('s', 'KeyS', 83)
        self.wait_for_end()
        self.assertEqual('tavik: Path not found: tavik.cfg (Permission denied)', self.status())
        self.assertEqual(default_settings(), self.stored_settings())


class Favicons(PageTest):
    """Every page shows its program's icon, and loads nothing that is not there."""

    def test_every_page_has_its_icon_and_no_failed_load(self):
        pages = [('index.html', 'tavik-icon.png'), ('tavik.html', 'tavik-icon.png'),
                 ('tavik.html?lang=russian', 'tavik-icon.png'),
                 ('vortelan.html', 'vortelan-icon.png')]
        for page, icon in pages:
            with self.subTest(page=page):
                self.browser.problems.clear()
                self.browser.call('Page.navigate', url=self.site.url(page))
                self.browser.wait_for('document.readyState === "complete"')
                link = self.browser.evaluate(
                    'document.querySelector("link[rel=icon]").getAttribute("href")')
                self.assertEqual(icon, link)
                size = self.browser.evaluate('''new Promise(resolve => {
                    const image = new Image();
                    image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
                    image.onerror = () => resolve(null);
                    image.src = document.querySelector("link[rel=icon]").href; })''')
                self.assertEqual([64, 64], size)
                time.sleep(0.5)  # the browser's own look for an icon comes after the load
                self.browser.evaluate('0')
                self.assertEqual([], self.browser.problems)


class SiteCopy(PageTest):
    """Tests with a copy of the site of their own, which they may change or empty."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='tavik-site-')
        shutil.copytree(SITE, cls.folder, dirs_exist_ok=True)
        cls.site = chromium.Site(cls.folder)
        cls.browser = chromium.Browser()
        cls.browser.watch('ServiceWorker.workerVersionUpdated')
        cls.browser.call('ServiceWorker.enable')

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.folder)

    def activated_worker(self, other_than=None):
        """Waits until a service worker of the site other than the one named has kept the site
        and serves it, and names it."""
        def activated(params):
            return [version['versionId'] for version in params['versions']
                    if version['status'] == 'activated' and version['versionId'] != other_than]
        return activated(self.browser.wait_event('ServiceWorker.workerVersionUpdated',
                                                 activated))[0]

    def caches(self):
        return self.browser.evaluate('caches.keys()')


class Offline(SiteCopy):
    def test_one_visit_keeps_the_site_for_runs_with_no_network(self):
        self.open('vortelan.html')
        self.activated_worker()
        # The network off, and nothing left on the server either.
        self.browser.call('Network.emulateNetworkConditions', offline=True, latency=0,
                          downloadThroughput=-1, uploadThroughput=-1)
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        self.browser.problems.clear()
        for program, ticks in (('vortelan', 300), ('tavik', 150)):
            with self.subTest(program=program):
                self.open('%s.html?clock=virtual&run-ticks=%d' % (program, ticks))
                self.wait_for_end()
                self.assertSamePicture(headless_snapshot(program, '--run-ticks=%d' % ticks),
                                       self.browser.canvas())
        self.navigate('index.html')
        self.assertEqual([[320, 200], [320, 240]], self.browser.evaluate('''Promise.all(
            Array.from(document.images).map(image => image.decode().then(
                () => [image.naturalWidth, image.naturalHeight])))'''))
        self.assertEqual([], self.browser.problems)


class SiteUpdate(SiteCopy):
    """A new version of the site is fetched whole beside the old one, which serves on, and
    taken on the next visit; a version that cannot be fetched whole is never taken."""

    def version_seen(self):
        """The marks of the version that served index.html and site.css, None before any."""
        return self.browser.evaluate('''[
            (document.querySelector('meta[name="site-version"]') || {}).content || null,
            getComputedStyle(document.documentElement).getPropertyValue('--site-version')
                .trim() || null]''')

    def publish(self, mark):
        """Marks index.html and site.css with mark and writes the new version's worker."""
        index = os.path.join(self.folder, 'index.html')
        with open(index) as page:
            text = page.read()
        with open(index, 'w') as page:
            page.write(text.replace('<head>', '<head><meta name="site-version" content="%s">'
                                    % mark))
        with open(os.path.join(self.folder, 'site.css'), 'a') as style:
            style.write(':root { --site-version: %s; }\n' % mark)
        subprocess.run([os.path.join(REPO, 'tools', 'write-service-worker.sh'), self.folder],
                       check=True)

    def look_for_update(self):
        """Has the browser look for a new worker, as a visit does; true when one was fetched
        whole and waits to take over."""
        return self.browser.evaluate('''navigator.serviceWorker.getRegistration()
            .then(async registration => {
                await registration.update();
                const worker = registration.installing;
                if (worker) await new Promise(resolve => {
                    const check = () => {
                        if (worker.state === 'installed' || worker.state === 'redundant')
                            resolve();
                    };
                    worker.addEventListener('statechange', check);
                    check(); });
                return registration.waiting !== null; })''')

    def visit(self, page):
        self.browser.call('Page.navigate', url='about:blank')
        self.navigate(page)
        return self.version_seen()

    def test_update_taken_whole_on_the_next_visit_and_a_broken_one_never(self):
        self.navigate('index.html')
        first_worker = self.activated_worker()
        first = self.caches()
        self.assertEqual(1, len(first))

        # A file of the new version cannot be fetched: the old version serves on, whole.
        self.publish('2')
        wasm = os.path.join(self.folder, 'vortelan.wasm')
        os.rename(wasm, wasm + '.gone')
        self.assertFalse(self.look_for_update())
        self.assertEqual(first, self.caches())
        self.assertEqual([None, None], self.visit('index.html'))

        # Whole now: fetched beside the old one while its page stays, which it still serves.
        os.rename(wasm + '.gone', wasm)
        self.assertTrue(self.look_for_update())
        self.assertEqual(2, len(self.caches()))
        self.navigate('index.html')
        self.assertEqual([None, None], self.version_seen())

        # Once no page of the old version is open the new one takes over, dropping the old
        # cache, and the next visit is the new one's.
        self.browser.call('Page.navigate', url='about:blank')
        self.activated_worker(other_than=first_worker)
        self.assertEqual(['2', '2'], self.visit('index.html'))
        self.assertEqual(1, len(self.caches()))
        self.assertNotEqual(first, self.caches())
        self.open('vortelan.html?clock=virtual&run-ticks=40')
        self.wait_for_end()
        self.assertSamePicture(headless_snapshot('vortelan', '--run-ticks=40'),
                               self.browser.canvas())


class InsecureAddress(PageTest):
    """Browsers keep a site only for https and localhost: elsewhere the pages say so, and run."""

    @classmethod
    def setUpClass(cls):
        cls.site = chromium.Site(SITE)
        cls.browser = chromium.Browser(flags=['--host-resolver-rules=MAP tavik.test 127.0.0.1'])

    def test_pages_say_they_are_not_kept(self):
        address = 'http://tavik.test:%d/' % self.site.server.server_port
        why = 'This page is not kept for use offline: its address is neither https nor localhost'
        self.browser.open(address + 'vortelan.html')
        self.assertEqual(why, self.status())
        self.browser.call('Page.navigate', url=address + 'index.html')
        self.browser.wait_for('document.readyState === "complete"')
        self.assertEqual(why, self.status())


class InstallableApps(PageTest):
    def test_each_program_page_is_an_installable_app(self):
        for program in ('tavik', 'vortelan'):
            with self.subTest(program=program):
                self.open(program + '.html')
                manifest = self.browser.call('Page.getAppManifest')
                self.assertEqual([], manifest['errors'])
                fields = json.loads(manifest['data'])
                self.assertEqual((program, 'fullscreen', '#000000', '#000000'),
                                 (fields['name'], fields['display'], fields['theme_color'],
                                  fields['background_color']))
                self.assertEqual([], self.browser.call(
                    'Page.getInstallabilityErrors')['installabilityErrors'])
                # The icons are the program's own 64x64 icon, every pixel a square.
                with Image.open(os.path.join(SITE, program + '-icon.png')) as small:
                    for icon in fields['icons']:
                        size = int(icon['sizes'].split('x')[0])
                        with Image.open(os.path.join(SITE, icon['src'])) as large:
                            self.assertSamePicture(small.convert('RGB').resize(
                                (size, size), Image.NEAREST), large.convert('RGB'))
        # The check finds what is missing where something is: the front page is no app.
        self.navigate('index.html')
        self.assertEqual(['no-manifest'], [error['errorId'] for error in self.browser.call(
            'Page.getInstallabilityErrors')['installabilityErrors']])


class ReducedMotion(PageTest):
    """With less motion asked for, a program starts frozen once its first picture is drawn,
    with a play control and why."""

    def shown_text(self, selector):
        """The element's text as shown: none when it is not."""
        return self.browser.evaluate('''(() => { const element = document.querySelector(%s);
            return element.checkVisibility() ? element.innerText : ''; })()''' % json.dumps(selector))

    def test_tavik_starts_frozen_on_its_start_screen_and_play_goes_on(self):
        self.browser.call('Emulation.setEmulatedMedia',
                          features=[{'name': 'prefers-reduced-motion', 'value': 'reduce'}])
        try:
            self.open('tavik.html')
            self.browser.wait_for('document.body.dataset.frozen === "true"')
            self.browser.wait_for(canvas_is(headless_snapshot('tavik', '--run-ticks=1')))
            self.assertRegex(self.status(), r'^frozen at tick [0-9]+: F9 resumes, Right steps$')
            self.assertEqual(['▶ play', 'Frozen from the start: this device asks for reduced '
                              'motion.'], [self.shown_text('#play'), self.shown_text('#still-why')])
            self.browser.evaluate('document.getElementById("play").click()')
            self.browser.wait_for('document.body.dataset.frozen === "false"')
            self.assertEqual(['', '', ''], [self.status(), self.shown_text('#play'),
                                            self.shown_text('#still-why')])
            self.browser.press('Escape', 'Escape', 27)
            self.wait_for_end()
        finally:
            self.browser.call('Emulation.setEmulatedMedia', features=[])


class WakeLock(PageTest):
    """The screen is kept on only in fullscreen, and only when the visitor asked for it."""

    def fullscreen(self, on):
        self.browser.evaluate('document.getElementById("stage").requestFullscreen()' if on
                              else 'document.exitFullscreen()', gesture=True)

    def lock_state(self):
        """Fullscreen, the lock held, the button pressed, and how often the lock was asked for."""
        return self.browser.evaluate('''[!!document.fullscreenElement, awake.lock !== null,
            document.getElementById("awake").getAttribute("aria-pressed"), window.requests]''')

    def open_counting_requests(self, permission):
        self.browser.call('Browser.setPermission', permission={'name': 'screen-wake-lock'},
                          setting=permission, origin=self.site.url('').rstrip('/'))
        self.open('vortelan.html')
        self.browser.evaluate('''window.requests = 0;
            const request = navigator.wakeLock.request.bind(navigator.wakeLock);
            navigator.wakeLock.request = type => { ++window.requests; return request(type); }; 0''')

    def test_held_in_fullscreen_when_asked_and_released_on_leaving_it(self):
        self.open_counting_requests('granted')
        self.fullscreen(True)
        self.fullscreen(False)
        self.assertEqual([False, False, 'false', 0], self.lock_state())
        self.browser.evaluate('document.getElementById("awake").click()')
        self.assertEqual([False, False, 'true', 0], self.lock_state())
        self.fullscreen(True)
        self.browser.wait_for('document.body.dataset.awake === "held"')
        self.assertEqual([True, True, 'true', 1], self.lock_state())
        self.browser.evaluate('window.heldLock = awake.lock; 0')
        self.fullscreen(False)
        self.browser.wait_for('window.heldLock.released && document.body.dataset.awake === "free"')
        self.assertEqual([False, False, 'true', 1], self.lock_state())
        self.assertEqual('', self.status())

    def test_a_refused_lock_is_said_and_the_button_let_go(self):
        self.open_counting_requests('denied')
        self.browser.evaluate('document.getElementById("awake").click()')
        self.fullscreen(True)
        self.browser.wait_for('document.getElementById("status").textContent !== ""')
        self.assertRegex(self.status(), '^The screen cannot be kept on: .+')
        self.assertEqual([True, False, 'false', 1], self.lock_state())
        self.fullscreen(False)


class FrontPage(PageTest):
    def test_pictures_shown_unshrunk_and_vortelans_is_its_screen_at_its_size(self):
        self.navigate('index.html')
        for shown in self.browser.evaluate('''Promise.all(Array.from(document.images).map(
                image => image.decode().then(() => [image.getAttribute('src'),
                    image.naturalWidth, image.naturalHeight, image.width, image.height])))'''):
            with self.subTest(picture=shown[0]):
                self.assertGreaterEqual(shown[3], shown[1])
                self.assertGreaterEqual(shown[4], shown[2])
        with Image.open(os.path.join(SITE, 'vortelan-picture.png')) as picture:
            self.assertSamePicture(
                headless_snapshot('vortelan', '--run-ticks=300').crop((0, 0, 320, 240)),
                picture.convert('RGB'))


# The labels of the bar's buttons that a keyboard key does too, as shown.
BAR_LABELS = '''["fullscreen", "shot", "record"].map(
    id => document.getElementById(id).innerText)'''


class Phone(PageTest):
    """The pages on a 390x844 touch screen: taps on the picture and the key bar below it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.phone(390, 844)

    def key_button(self, name):
        """The button of the key in the bar for the screen the program shows."""
        screen = self.browser.evaluate('document.body.dataset.screen')
        return '#keys > [data-screen="%s"] > [data-key="%s"]' % (screen, name)

    def tap_key(self, name):
        self.browser.tap_on(self.key_button(name))

    def keys_taken(self):
        """Waits until the program has taken every key queued for it."""
        self.browser.wait_for('Module.page.keys.length === 0')

    def shown_keys(self):
        return self.browser.evaluate('''Array.from(document.querySelectorAll("#keys button"))
            .filter(button => button.offsetParent !== null).map(button => button.dataset.key)''')

    def test_page_fits_with_a_four_to_three_picture_above_the_bar(self):
        self.open('tavik.html')
        self.assertEqual([390, 844], self.browser.evaluate('[innerWidth, innerHeight]'))
        self.assertLessEqual(self.browser.evaluate('document.documentElement.scrollHeight'), 844)
        left, top, width, height = self.browser.box('#screen')
        self.assertEqual(390, width)
        self.assertAlmostEqual(width / height, 4 / 3, delta=0.01)
        for screen, keys in [('effects', ['text: ', 'text:m', 'Escape', 'F9', 'ArrowLeft',
                                          'ArrowRight', 'F2', 'F10']),
                             ('settings', ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                                           'text:+', 'text:-', 'text:*', 'text:/', 'text: ',
                                           'text:s', 'Enter', 'Escape', 'F2', 'F10'])]:
            with self.subTest(screen=screen):
                if screen == 'settings':
                    self.tap_key('text:m')
                    self.on_settings_screen()
                self.assertEqual(keys, self.shown_keys())
                bar_left, bar_top, bar_width, bar_height = self.browser.box('#keys')
                self.assertGreaterEqual(bar_top, top + height, 'the bar covers the picture')
                for key in keys:
                    k_left, k_top, k_width, k_height = self.browser.box(self.key_button(key))
                    self.assertGreaterEqual(min(k_width, k_height), 40, key)
                    self.assertLessEqual(k_left + k_width, 390, key)
                    self.assertLessEqual(k_top + k_height, 844, key)
                if screen == 'effects' and PHONE_PICTURE:
                    # Past the start screen, an effect well under way.
                    self.browser.tap_on('#screen')
                    time.sleep(4)
                    self.browser.screenshot().save(PHONE_PICTURE)

    def test_tap_is_space_in_effects_and_nothing_on_the_settings_screen(self):
        self.open('tavik.html')
        self.browser.evaluate('''window.sent = [];
            const push = Module.page.keys.push;
            Module.page.keys.push = function (name) {
                window.sent.push(name); return push.call(this, name); }; 0''')
        self.browser.tap_on('#screen')
        self.keys_taken()
        self.assertEqual(['text: '], self.browser.evaluate('window.sent'))
        self.tap_key('text:m')
        self.on_settings_screen()
        self.browser.tap_on('#screen')
        self.tap_key('Enter')
        self.browser.wait_for('document.getElementById("screen").height === 200')
        self.assertEqual(['text: ', 'text:m', 'Enter'], self.browser.evaluate('window.sent'))

    def test_tap_ends_vortelan(self):
        self.open('vortelan.html')
        self.browser.tap_on('#screen')
        self.wait_for_end()
        self.assertSamePicture(headless_snapshot('vortelan', '--keys=30:Space'),
                               self.browser.canvas())
        self.assertEqual([], self.shown_keys())

    def test_bar_changes_a_setting_saves_it_and_it_stays_over_a_reload(self):
        self.open('tavik.html')
        self.tap_key('text:m')
        self.on_settings_screen()
        for key in ['ArrowDown', 'text:+', 'text:*', 'text:s']:
            self.tap_key(key)
        self.settle_saves(1)
        self.assertEqual('saved tavik.cfg', self.status())
        saved = headless_save('1:M,2:Down,3:+,4:*,5:s,6:Esc')
        self.assertNotEqual(default_settings(), saved)
        self.assertEqual(saved, self.stored_settings())

        self.browser.reload()
        self.assertEqual(saved, self.stored_settings())
        self.tap_key('Escape')
        self.wait_for_end()
        self.browser.reload('document.getElementById("reset").click()')
        self.assertEqual(default_settings(), self.stored_settings())

    def test_bar_buttons_name_no_keyboard_key(self):
        self.open('vortelan.html')
        self.assertEqual(['fullscreen', 'screenshot', 'record'],
                         self.browser.evaluate(BAR_LABELS))

    def test_keys_button_hides_and_shows_the_bar(self):
        self.open('vortelan.html')
        bar = ['text: ', 'F9', 'ArrowLeft', 'ArrowRight', 'F2', 'F10']
        self.assertEqual(bar, self.shown_keys())
        for shown in ([], bar):
            self.browser.tap_on('#keys-toggle')
            self.browser.wait_for('document.getElementById("keys").hidden === %s'
                                  % ('true' if not shown else 'false'))
            self.assertEqual(shown, self.shown_keys())


class KeysOnRequest(PageTest):
    """Without a touch screen the bar waits for the keys button."""

    def test_bar_buttons_name_their_keys(self):
        self.open('vortelan.html')
        self.assertEqual(['fullscreen (Alt+Enter)', 'screenshot (F2)', 'record (F10)'],
                         self.browser.evaluate(BAR_LABELS))

    def test_keys_button_shows_the_bar(self):
        self.open('tavik.html')
        self.assertTrue(self.browser.evaluate('document.getElementById("keys").hidden'))
        self.browser.evaluate('document.getElementById("keys-toggle").click()')
        self.assertFalse(self.browser.evaluate('document.getElementById("keys").hidden'))
        left, top, width, height = self.browser.box('#screen')
        self.assertGreaterEqual(self.browser.box('#keys')[1], top + height)


def main():
    global SITE, NATIVE, PHONE_PICTURE
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', default=SITE)
    parser.add_argument('--native', default=NATIVE)
    parser.add_argument('--phone-picture', help='save the phone test\'s screenshot here')
    options, rest = parser.parse_known_args()
    SITE, NATIVE = os.path.abspath(options.site), os.path.abspath(options.native)
    if options.phone_picture:
        PHONE_PICTURE = os.path.abspath(options.phone_picture)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
