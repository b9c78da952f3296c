"""The native program in a window on a virtual X server (Xvfb), and its F12 screenshots.

Started by the tests that use it and stopped when they end.
"""

import os
import shutil
import subprocess
import tempfile
import time

from PIL import Image


class NativeWindow:
    """program (with args) in a window of its own on a fresh Xvfb, its F12 screenshots written
    into a folder of its own."""

    def __init__(self, binary, args, files=()):
        self.folder = tempfile.mkdtemp(prefix='tavik-window-')
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write), '-screen', '0', '640x480x24', '-nolisten', 'tcp',
             '-noreset'], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.display = ':' + numbers.readline().strip()
        for path in files:
            shutil.copy(path, self.folder)
        self.shots = os.path.join(self.folder, 'shots')
        os.mkdir(self.shots)
        environment = dict(os.environ, DISPLAY=self.display, XDG_PICTURES_DIR=self.shots)
        environment.pop('WAYLAND_DISPLAY', None)
        self.name = os.path.basename(binary)
        self.errors = os.path.join(self.folder, 'errors.txt')
        with open(self.errors, 'w') as errors:
            self.program = subprocess.Popen([binary, '--display=window'] + list(args),
                                            cwd=self.folder, env=environment,
                                            stdout=subprocess.DEVNULL, stderr=errors)

    def screenshot(self, timeout=30):
        """F12 pressed in the window: the PNG it writes, as RGB."""
        subprocess.run(['xdotool', 'search', '--sync', '--name', '^' + self.name, 'windowfocus',
                        '--sync', 'key', 'F12'], env=dict(os.environ, DISPLAY=self.display),
                       check=True, timeout=timeout, stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            # The screenshot is written beside its name and renamed onto it when complete.
            names = [name for name in os.listdir(self.shots) if not name.startswith('.')]
            if names:
                path = os.path.join(self.shots, names[0])
                with Image.open(path) as shot:
                    picture = shot.convert('RGB')
                os.remove(path)
                return picture
            time.sleep(0.05)
        with open(self.errors) as errors:
            raise AssertionError('F12 wrote no screenshot: ' + errors.read())

    def close(self):
        for process in (self.program, self.server):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
