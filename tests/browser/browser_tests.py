"""End-to-end tests of the site in headless Chromium: the pages as a person uses them (real clock,
real key presses, a reload), and on the virtual clock the canvas pixel for pixel against the
headless programs' snapshots.

    browser_tests.py [--site build-web] [--native build]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageChops

import chromium

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SITE = os.path.join(REPO, 'build-web')
NATIVE = os.path.join(REPO, 'build')
PHONE_PICTURE = None  # where the phone test saves its screenshot, when asked to

GRID_BLUE = (85, 85, 255)
PRIME_GREY = (85, 85, 85)


def headless_snapshot(program, *options, language='english'):
    """The picture the native program leaves headless on the virtual clock with options."""
    folder = tempfile.mkdtemp(prefix='tavik-browser-test-')
    try:
        command = [os.path.join(NATIVE, program, program), '--display=none', '--clock=virtual',
                   '--snapshot=' + os.path.join(folder, 'end.png')] + list(options)
        if program == 'tavik':
            shutil.copy(os.path.join(REPO, 'data', 'tavik.cfg'), folder)
            command += ['--', os.path.join(REPO, 'data', language + '.txt')]
        subprocess.run(command, cwd=folder, check=True, timeout=120, stdout=subprocess.DEVNULL)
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

    def assertEndedWith(self, lines):
        """The page has ended with these status lines and the link to start it again."""
        self.wait_for_end()
        self.assertEqual(lines, self.status().split('\n'))
        self.assertTrue(self.browser.evaluate('''(() => {
            const again = document.getElementById('again');
            return !document.getElementById('ended').hidden && again.offsetParent !== null &&
                again.href === location.href; })()'''), 'no Start again link to this address')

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
                self.browser.wait_for(LostCanvas.canvas_is(picture))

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


class LostCanvas(PageTest):
    """The host sends only what changed; a canvas the browser gives back empty gets it all."""

    @staticmethod
    def canvas_is(picture):
        """An expression true while the canvas shows picture (by a checksum of its RGBA)."""
        checksum = 0
        for byte in picture.convert('RGBA').tobytes():
            checksum = (checksum * 31 + byte) & 0xFFFFFFFF
        return '''(() => {
            const bytes = document.getElementById('screen').getContext('2d')
                .getImageData(0, 0, 640, 480).data;
            let sum = 0;
            for (let i = 0; i < bytes.length; ++i) sum = (Math.imul(sum, 31) + bytes[i]) >>> 0;
            return sum === %d; })()''' % checksum

    def test_a_canvas_given_back_empty_is_drawn_whole_again(self):
        final = headless_snapshot('vortelan', '--run-ticks=1966')
        # At 100 times the rate vortelan holds its final picture within seconds.
        self.open('vortelan.html?speed=100')
        self.browser.wait_for(self.canvas_is(final))
        self.browser.evaluate('''(() => {
            const canvas = document.getElementById('screen');
            const context = canvas.getContext('2d');
            context.fillStyle = '#f0f';
            context.fillRect(0, 0, canvas.width, canvas.height);
            canvas.dispatchEvent(new Event('contextrestored')); })()''')
        self.browser.wait_for(self.canvas_is(final))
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


def option_refused(program, why):
    return ['%s: option %s' % (program, why), "Try '%s --help' for more information." % program]


class RefusedAddress(PageTest):
    """A parameter value the program or the page refuses ends the page at once with every line
    of why, and the link to start again."""

    def test_each_parameter_refused(self):
        keys = '--keys: must be a list of TICK:KEY, TICK from 0 to 1099511627776'
        cases = [
            ('vortelan.html?clock=sundial',
             option_refused('vortelan', '--clock: must be real or virtual')),
            ('vortelan.html?run-ticks=-1', option_refused(
                'vortelan', '--run-ticks: must be a whole number of ticks from 0 to 1099511627776')),
            ('vortelan.html?run-ticks=', option_refused('vortelan', '--run-ticks: needs a value')),
            ('vortelan.html?time=25:00', option_refused('vortelan', '--time: must be HH:MM:SS.hh')),
            ('vortelan.html?keys=20:Nope', option_refused('vortelan', keys)),
            ('vortelan.html?speed=abc',
             option_refused('vortelan', '--speed: must be a number from 0.1 to 100')),
            # Every value of a parameter given twice is checked.
            ('tavik.html?speed=2&speed=0',
             option_refused('tavik', '--speed: must be a number from 0.1 to 100')),
            ('tavik.html?keys=20:M,30', option_refused('tavik', keys)),
            ('tavik.html?lang=klingon',
             ['tavik: address parameter lang: must be english or russian']),
        ]
        for page, lines in cases:
            with self.subTest(page=page):
                self.navigate(page)
                self.assertEndedWith(lines)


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
                                          'ArrowRight']),
                             ('settings', ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                                           'text:+', 'text:-', 'text:*', 'text:/', 'text: ',
                                           'text:s', 'Enter', 'Escape'])]:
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

    def test_keys_button_hides_and_shows_the_bar(self):
        self.open('vortelan.html')
        bar = ['text: ', 'F9', 'ArrowLeft', 'ArrowRight']
        self.assertEqual(bar, self.shown_keys())
        for shown in ([], bar):
            self.browser.tap_on('#keys-toggle')
            self.browser.wait_for('document.getElementById("keys").hidden === %s'
                                  % ('true' if not shown else 'false'))
            self.assertEqual(shown, self.shown_keys())


class KeysOnRequest(PageTest):
    """Without a touch screen the bar waits for the keys button."""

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
