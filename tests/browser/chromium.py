"""Headless Chromium driven through the DevTools protocol, and the site served on 127.0.0.1.

Both are started by the tests that use them and stopped when those end; nothing leaves this
machine (the browser's own network services are turned off).
"""

import base64
import functools
import http.server
import io
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket
from PIL import Image


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Site:
    """The built site on a free port of 127.0.0.1, served from a thread."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, page):
        return 'http://127.0.0.1:%d/%s' % (self.server.server_port, page)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """One headless Chromium with a fresh profile, and a connection to its page."""

    def __init__(self, width=800, height=650, flags=()):
        self.profile = tempfile.mkdtemp(prefix='tavik-chromium-')
        command = [
            'chromium', '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--user-data-dir=' + self.profile, '--remote-debugging-port=0',
            '--window-size=%d,%d' % (width, height), *flags, 'about:blank',
        ]
        # Chromium's sandbox refuses to start as root; CI runs as root.
        if os.geteuid() == 0:
            command.insert(1, '--no-sandbox')
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        self.socket = websocket.create_connection(self._page_socket(), timeout=60,
                                                  suppress_origin=True)
        self.next_id = 0
        self.problems = []  # failed loads and errors the page reported, as text
        self.watched = set()  # the methods of the events kept for wait_event
        self.events = []      # those events, oldest first
        self.call('Page.enable')
        self.call('Runtime.enable')
        self.call('Network.enable')
        self.call('Log.enable')

    def _page_socket(self):
        browser_socket = None
        for line in self.process.stderr:
            found = re.search(r'DevTools listening on (ws://\S+)', line)
            if found:
                browser_socket = found.group(1)
                break
        if browser_socket is None:
            raise RuntimeError('chromium did not start')
        # The rest of its standard error is drained so it never blocks on a full pipe.
        threading.Thread(target=lambda: self.process.stderr.read(), daemon=True).start()
        port = re.search(r':(\d+)/', browser_socket).group(1)
        with urllib.request.urlopen('http://127.0.0.1:%s/json/list' % port) as answer:
            targets = json.load(answer)
        return next(t['webSocketDebuggerUrl'] for t in targets if t['type'] == 'page')

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            message = self._receive()
            if message.get('id') == self.next_id:
                if 'error' in message:
                    raise RuntimeError('%s: %s' % (method, message['error']))
                return message['result']

    def _receive(self):
        message = json.loads(self.socket.recv())
        self._note_problem(message)
        if message.get('method') in self.watched:
            self.events.append(message)
        return message

    def watch(self, method):
        """Keeps the events of method from now on, for wait_event."""
        self.watched.add(method)

    def wait_event(self, method, matches, timeout=30):
        """Waits for an event of a watched method whose params matches(params) holds, and
        returns its params; the events before it are dropped."""
        deadline = time.monotonic() + timeout
        while True:
            while self.events:
                event = self.events.pop(0)
                if event['method'] == method and matches(event['params']):
                    return event['params']
            if time.monotonic() >= deadline:
                raise AssertionError('timed out waiting for the event ' + method)
            self.socket.settimeout(max(deadline - time.monotonic(), 0.01))
            try:
                self._receive()
            except websocket.WebSocketTimeoutException:
                pass
            finally:
                self.socket.settimeout(60)

    def _note_problem(self, message):
        """Keeps what a person would see as a fault in the console: a load that failed or
        answered with an error status, an error logged by the page or the browser."""
        method, params = message.get('method'), message.get('params', {})
        if method == 'Network.responseReceived' and params['response']['status'] >= 400:
            response = params['response']
            self.problems.append('%d %s' % (response['status'], response['url']))
        elif method == 'Network.loadingFailed' and not params.get('canceled'):
            self.problems.append('failed to load: %s' % params.get('errorText'))
        elif method == 'Log.entryAdded' and params['entry']['level'] == 'error':
            self.problems.append('console: %s' % params['entry']['text'])
        elif method == 'Runtime.exceptionThrown':
            self.problems.append('exception: %s' % params['exceptionDetails'].get('text'))
        elif method == 'Runtime.consoleAPICalled' and params['type'] == 'error':
            self.problems.append('console.error: %s' % params['args'][0].get('value'))

    def evaluate(self, expression, gesture=False):
        """The value of expression, awaited; with gesture, run as if the user had just pressed
        something (what fullscreen needs)."""
        result = self.call('Runtime.evaluate', expression=expression, awaitPromise=True,
                           returnByValue=True, userGesture=gesture)
        if 'exceptionDetails' in result:
            raise RuntimeError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def wait_for(self, expression, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate('(() => { try { return !!(%s); } catch (e) { return false; } })()'
                             % expression):
                return
            time.sleep(0.05)
        raise AssertionError('timed out waiting for ' + expression)

    def open(self, url):
        """Loads url and waits until the program has drawn its first picture."""
        self.call('Page.navigate', url=url)
        self.wait_for('document.readyState === "complete" && Module.page.pictures > 0')

    def reload(self, how='location.reload()'):
        """Reloads the page (or does what reloads it) and waits for the new page's picture."""
        self.evaluate('window.oldPage = true; %s' % how)
        self.wait_for('!window.oldPage && document.readyState === "complete" && '
                      'Module.page.pictures > 0')

    def press(self, key, code=None, key_code=0):
        """A key press as the keyboard sends it: key is KeyboardEvent.key."""
        down = {'type': 'keyDown', 'key': key, 'code': code or key,
                'windowsVirtualKeyCode': key_code}
        if len(key) == 1:
            down['text'] = key
        self.call('Input.dispatchKeyEvent', **down)
        self.call('Input.dispatchKeyEvent', type='keyUp', key=key, code=code or key,
                  windowsVirtualKeyCode=key_code)

    def before_scripts(self, source):
        """Runs source in every page loaded from now on before the page's own scripts; returns
        what forget_script takes."""
        return self.call('Page.addScriptToEvaluateOnNewDocument', source=source)['identifier']

    def forget_script(self, identifier):
        self.call('Page.removeScriptToEvaluateOnNewDocument', identifier=identifier)

    def downloads_into(self, folder):
        """From now on the page's downloads are saved in folder under their own names."""
        self.call('Browser.setDownloadBehavior', behavior='allow', downloadPath=folder)

    def phone(self, width, height):
        """From now on the page is shown as on a phone of width x height CSS pixels that has a
        touch screen and no mouse."""
        self.call('Emulation.setDeviceMetricsOverride', width=width, height=height,
                  deviceScaleFactor=2, mobile=True)
        self.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)

    def tap(self, x, y):
        """A finger put down at x, y (CSS pixels) and lifted."""
        self.call('Input.dispatchTouchEvent', type='touchStart',
                  touchPoints=[{'x': x, 'y': y}])
        self.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def box(self, selector):
        """The element's box in CSS pixels: left, top, width, height."""
        return self.evaluate('''(() => {
            const r = document.querySelector(%s).getBoundingClientRect();
            return [r.left, r.top, r.width, r.height]; })()''' % json.dumps(selector))

    def tap_on(self, selector):
        """A tap in the middle of the element."""
        left, top, width, height = self.box(selector)
        self.tap(left + width / 2, top + height / 2)

    def canvas(self):
        """The canvas as it is drawn, read back through the canvas itself, as an RGB image."""
        found = self.evaluate('''(() => {
            const canvas = document.getElementById('screen');
            const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width,
                                                               canvas.height).data;
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            return {width: canvas.width, height: canvas.height, rgba: btoa(text)};
        })()''')
        rgba = base64.b64decode(found['rgba'])
        return Image.frombytes('RGBA', (found['width'], found['height']), rgba).convert('RGB')

    def screenshot(self):
        shot = self.call('Page.captureScreenshot', format='png')
        return Image.open(io.BytesIO(base64.b64decode(shot['data']))).convert('RGB')

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)
