// The page's side of the browser host (Module.page): the canvas, the key queue fed by the
// keyboard, the on-screen key bar and taps on the picture, the turns the program gives the
// browser, the bell, the settings kept in IndexedDB and the end of the run.
// The page that loads a program sets Module.program ("tavik", "vortelan") first.

// The program's command line from the page's address: every parameter NAME=VALUE passed on as
// one "--NAME=VALUE" for the program's own option parser, which knows the ones a page takes and
// refuses the rest as the command line does (the last of one name counts). tavik's texts are
// English unless the address names another language.
function pageArguments(program, search) {
  const args = program === 'tavik' ? ['--lang=english'] : [];
  // (No destructuring here: emscripten's JavaScript optimizer mangles it.)
  for (const parameter of new URLSearchParams(search))
    args.push('--' + parameter[0] + '=' + parameter[1]);
  return args;
}

// The parameter a refusal names ("vortelan: unknown option --spead", "tavik: option --lang:
// ..."), or null for a refusal of something else.
function refusedParameter(line) {
  const found = /^[^:]+: unknown option --(.*)$/.exec(line) || /^[^:]+: option --([^:]*):/.exec(line);
  return found ? found[1] : null;
}

// The address without the parameters the program refused, for starting again.
function addressWithout(names) {
  const query = new URLSearchParams(location.search);
  for (const name of names) query.delete(name);
  const search = query.toString();
  return location.pathname + (search ? '?' + search : '') + location.hash;
}

// Keys the PC has besides characters; the rest stay the browser's.
const pageKeyNames = new Set([
  'Escape', 'Enter', 'Backspace', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
  'F6', 'F7', 'F8', 'F9', 'F2', 'F10',
]);

// The on-screen keys of each program, [label, key name], for the screen they act on: the
// picture's modes ("graphics") or the 80x25 text screen ("text", tavik's settings).
const settingsKeys = [
  ['↑', 'ArrowUp'], ['↓', 'ArrowDown'], ['←', 'ArrowLeft'], ['→', 'ArrowRight'],
  ['+', 'text:+'], ['-', 'text:-'], ['*', 'text:*'], ['/', 'text:/'],
  ['Space', 'text: '], ['S', 'text:s'], ['Enter', 'Enter'], ['Esc', 'Escape'],
];
// The screenshot (F2) and the recording (F10) on every screen.
const captureKeys = [['shot', 'F2'], ['rec', 'F10']];
// F9 freezes the machine and lets it go on; while frozen the arrows step it a tick back and on.
const freezeKeys = [['freeze', 'F9'], ['← tick', 'ArrowLeft'], ['tick →', 'ArrowRight']];
const barKeys = {
  tavik: {
    graphics: [['Space', 'text: '], ['M', 'text:m'], ['Esc', 'Escape']].concat(freezeKeys,
                                                                               captureKeys),
    text: settingsKeys.concat(captureKeys),
  },
  vortelan: {graphics: [['key', 'text: ']].concat(freezeKeys, captureKeys),
             text: [['key', 'text: ']].concat(captureKeys)},
};

// A tap on the picture is the key the program most needs: Space, which ends one of tavik's
// effects and ends vortelan. On tavik's settings screen Space would change a setting, so a tap
// there does nothing.
function tapKey(program, screen) {
  return program === 'tavik' && screen === 'text' ? null : 'text: ';
}

// The key name of a printable key press. A letter key of a non-Latin layout (the Russian M key
// types "ь") gives the Latin letter at its place, so that the programs' letter keys work from
// the same keys on every layout; digits, symbols, AltGr and Latin layouts keep what they type.
function typedKeyName(event) {
  const place = /^Key([A-Z])$/.exec(event.code);
  const otherLetter = event.key.codePointAt(0) >= 0x80 && /^\p{L}$/u.test(event.key);
  if (!place || !otherLetter || event.getModifierState('AltGraph')) return 'text:' + event.key;
  const upper = event.shiftKey !== event.getModifierState('CapsLock');
  return 'text:' + (upper ? place[1] : place[1].toLowerCase());
}

// The shortest wait a timer gives once timers follow one another (browsers hold nested ones
// to at least 4 ms).
const timerGranularity = 4;

const settingsFolder = '/settings';
const settingsFile = settingsFolder + '/tavik.cfg';

const page = {
  keys: [],         // key names for the host, oldest first
  wake: null,       // ends the program's current wait early
  context: null,    // the canvas's
  image: null,      // the program's picture, in its memory
  redraw: false,    // the canvas lost what it showed: the host must put all of it there again
  pictures: 0,      // pictures drawn so far
  firstPicture: 0,  // ms after the page's start when the first picture was drawn
  audio: null,
  saves: 0,         // saves the program made
  storing: Promise.resolve(),  // settles when the last save is in the browser's storage
  hostNotes: '',    // what the host keys changed
  savedNote: '',    // the file saved last
  noStorage: '',    // why settings cannot be kept, where the browser gives the page no storage
  messages: [],     // the program's error lines and the page's failures, oldest first
  hostMade: false,  // set when the program has made its host, and so will close it
  stillStart: false,  // freeze the program at its first wait
  turn: new MessageChannel(),  // a turn for the browser with no timer's delay
  spins: 0,         // turns taken through messages past a wait's first, spinning it out

  // Puts rectangles of the picture on the canvas at once: the picture is width x height RGBA
  // bytes at address in the program's memory, rects its [x, y, width, height, ...] that changed.
  present(address, width, height, rects) {
    const canvas = document.getElementById('screen');
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    // A view of the program's memory, made again when that memory grew (a new buffer).
    const image = this.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== address ||
        image.width !== width || image.height !== height) {
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, address, width * height * 4);
      this.image = new ImageData(bytes, width, height);
    }
    for (let i = 0; i < rects.length; i += 4)
      this.context.putImageData(this.image, 0, 0, rects[i], rects[i + 1], rects[i + 2],
                                rects[i + 3]);
    document.body.dataset.screen = width === 640 && height === 400 ? 'text' : 'graphics';
    if (this.pictures++ === 0) this.firstPicture = performance.now();
  },

  // Resolves with 1 when a key (or a redraw) came within milliseconds, else 0; the wait may end
  // up to slack milliseconds late and the program still see the same tick. A timer serves a wait
  // where its lateness cannot show: the browser gives one no sooner than timerGranularity, so a
  // shorter wait takes a timer when the slack holds that delay and as much again for the
  // browser's turn (at the PC's rate a tick is 55 ms). Else, and for a zero wait (one turn), it
  // takes turns through messages, which come without a timer's delay, until performance.now()
  // says it is over: at 20 times the rate a tick is shorter than a timer's delay.
  wait(milliseconds, slack) {
    this.freezeIfStill(milliseconds);
    if (this.keys.length > 0 || this.redraw) return Promise.resolve(1);
    const end = performance.now() + milliseconds;
    const timed = milliseconds >= timerGranularity ||
                  (milliseconds > 0 && slack >= 2 * timerGranularity);
    return new Promise(resolve => {
      let timer = null;
      const done = came => {
        this.wake = null;
        this.turn.port1.onmessage = null;
        if (timer !== null) clearTimeout(timer);
        resolve(came);
      };
      this.wake = () => done(1);
      if (timed) {
        timer = setTimeout(() => done(0), milliseconds);
        return;
      }
      this.turn.port1.onmessage = () => {
        if (performance.now() >= end) {
          done(0);
        } else {
          ++this.spins;
          this.turn.port2.postMessage(0);
        }
      };
      this.turn.port2.postMessage(0);
    });
  },

  // The program's first wait (a turn for the browser is none) comes once its first picture is
  // drawn and before anything moves: a start still (stillStart, set by the page) freezes it
  // there, as F9 does.
  freezeIfStill(milliseconds) {
    if (!this.stillStart || milliseconds <= 0) return;
    this.stillStart = false;
    this.press('F9');
  },

  onKey(event) {
    this.startAudio();
    if (event.ctrlKey || event.metaKey) return;
    if ((event.key === 'Enter' && event.altKey) || event.key === 'F11') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    let name = null;
    if ([...event.key].length === 1) name = typedKeyName(event);
    else if (pageKeyNames.has(event.key)) name = event.key;
    if (name === null) return;
    event.preventDefault();
    this.press(name);
  },

  // A key for the program, from the keyboard, the key bar or a tap.
  press(name) {
    if (document.body.dataset.state !== 'running') return;
    this.keys.push(name);
    if (this.wake) this.wake();
  },

  onTap(event) {
    event.preventDefault();
    this.startAudio();
    const name = tapKey(Module.program, document.body.dataset.screen);
    if (name !== null) this.press(name);
  },

  // Browsers let a page make sound only once the user has pressed something.
  startAudio() {
    if (!this.audio && window.AudioContext) this.audio = new AudioContext();
    else if (this.audio && this.audio.state === 'suspended') this.audio.resume();
  },

  // The PC speaker's bell: a square wave of 800 Hz for a quarter of a second.
  beep() {
    if (!this.audio) return;
    const tone = this.audio.createOscillator();
    const level = this.audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 800;
    level.gain.value = 0.1;
    tone.connect(level).connect(this.audio.destination);
    tone.start();
    tone.stop(this.audio.currentTime + 0.25);
  },

  // The status: a line of what the host keys changed and the file saved last, then every
  // failure, each on a line of its own. Whether the machine is frozen shows the play control.
  status(text, frozen) {
    this.hostNotes = text;
    document.body.dataset.frozen = frozen;
    this.showStatus();
  },

  showStatus() {
    const notes = [this.hostNotes, this.savedNote || this.noStorage].filter(note => note !== '')
                      .join(', ');
    const lines = notes === '' ? this.messages : [notes].concat(this.messages);
    document.getElementById('status').textContent = lines.join('\n');
  },

  fail(text) {
    this.messages.push(text);
    this.showStatus();
  },

  // Copies the settings folder into IndexedDB, after any copy still going; the status line
  // says when the saved file is there. this.storing settles true when the copy is kept.
  store(path) {
    ++this.saves;
    if (this.noStorage !== '') {
      this.savedNote = (path ? path.split('/').pop() + ' not kept: ' : '') + this.noStorage;
      this.showStatus();
      return;
    }
    this.storing = this.storing.then(() => new Promise(resolve => {
      FS.syncfs(false, error => {
        if (error) {
          this.fail('The settings could not be kept: ' + storageError(error));
        } else if (path) {
          this.savedNote = 'saved ' + path.split('/').pop();
          this.showStatus();
        }
        resolve(!error);
      });
    }));
  },

  // Takes tavik.cfg out of the storage, whatever is there under that name, and starts again:
  // the next start seeds the default.
  resetSettings() {
    try {
      removePath(settingsFile);
    } catch (error) {
      this.fail('The settings could not be reset: ' + fileSystemError(error));
      return;
    }
    this.store();
    this.storing.then(kept => {
      if (kept) location.reload();
    });
  },

  // A screenshot: width x height RGBA bytes as the browser's PNG encoder writes them.
  savePicture(rgba, width, height, name) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width,
                                                       height), 0, 0);
    canvas.toBlob(blob => {
      if (blob) download(blob, name);
      else this.fail('The screenshot ' + name + ' could not be made: the browser made no PNG');
    }, 'image/png');
  },

  // A file the program wrote for the visitor (a recording), downloaded and taken off its files.
  handOver(path) {
    const name = path.split('/').pop();
    download(new Blob([FS.readFile(path)], {type: 'image/gif'}), name);
    FS.unlink(path);
  },

  // The program ended: its last screen stays, with a link to start again.
  end() {
    this.hostNotes = '';  // the host keys' state (frozen, recording) ends with the program
    this.showStatus();
    document.body.dataset.state = 'ended';
    document.getElementById('ended').hidden = false;
  },
};

// Hands the visitor a file, as the browser downloads a link's.
function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  // The browser has taken the file once the click's download began; a minute is ample.
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// Removes a file, or a folder with everything in it; nothing when there is nothing there.
function removePath(path) {
  if (!FS.analyzePath(path, true).exists) return;
  if (!FS.isDir(FS.lstat(path).mode)) {
    FS.unlink(path);
    return;
  }
  for (const name of FS.readdir(path))
    if (name !== '.' && name !== '..') removePath(path + '/' + name);
  FS.rmdir(path);
}

// The file system's errors carry only a number.
function fileSystemError(error) {
  return error instanceof FS.ErrnoError ? 'file system error ' + error.errno : String(error);
}

// The program made no host: it refused its address and ended, and no host will close; the page
// ends here, the lines that say why over the picture, and Start again leaves out what was
// refused.
function endWithoutHost() {
  if (page.hostMade) return;
  const refused = page.messages.map(refusedParameter).filter(name => name !== null);
  document.getElementById('again').href = addressWithout(refused);
  const shown = document.getElementById('refusal');
  shown.textContent = page.messages.join('\n');
  shown.hidden = page.messages.length === 0;
  page.end();
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.getElementById('stage').requestFullscreen();
}

// tavik's settings live in a folder kept in IndexedDB: the first visit seeds it with the
// default tavik.cfg, and the program runs there. Where the browser gives the page no storage
// (site data turned off), the folder lives only as long as the visit, and the status says so.
function mountSettings() {
  addRunDependency('settings');
  FS.mkdir(settingsFolder);
  storageRefusal().then(refusal => {
    if (refusal !== '') {
      page.noStorage = 'settings cannot be kept here: ' + refusal;
      document.getElementById('reset').hidden = true;
      page.showStatus();
      seedSettings();
      return;
    }
    FS.mount(IDBFS, {}, settingsFolder);
    FS.syncfs(true, error => {
      if (error) page.fail('The saved settings could not be read: ' + storageError(error));
      seedSettings();
    });
  });
}

// The default tavik.cfg where none is kept, and the program started in the settings folder.
function seedSettings() {
  if (!FS.analyzePath(settingsFile).exists)
    FS.writeFile(settingsFile, FS.readFile('/data/tavik.cfg'));
  FS.chdir(settingsFolder);
  removeRunDependency('settings');
}

// Resolves with '' when the page may keep files in IndexedDB, else with why it may not: the
// browser has none for it, or refuses to open it (it throws, or the open fails).
function storageRefusal() {
  return new Promise(resolve => {
    try {
      const databases = window.indexedDB;
      if (!databases) {
        resolve('this browser gives the page no storage (no IndexedDB)');
        return;
      }
      const request = databases.open(settingsFolder);
      request.onsuccess = () => {
        request.result.close();
        resolve('');
      };
      request.onerror = () => resolve(refusedStorage(request.error));
    } catch (error) {
      resolve(refusedStorage(error));
    }
  });
}

function refusedStorage(error) {
  return 'the browser refuses the page its storage (site data may be turned off: ' +
         storageError(error) + ')';
}

// A storage failure in words: the browser's name for it, never a script error's raw text.
function storageError(error) {
  if (error instanceof DOMException) return error.name;
  if (error instanceof FS.ErrnoError) return fileSystemError(error);
  return 'the storage did not answer';
}

// The key bar below the picture, for touch screens: shown at once on one, and on request (the
// keys button) anywhere.
function setUpKeyBar() {
  const bar = document.getElementById('keys');
  // (No destructuring in these loops: emscripten's JavaScript optimizer mangles it.)
  const screens = barKeys[Module.program];
  for (const screen of Object.keys(screens)) {
    const group = document.createElement('div');
    group.dataset.screen = screen;
    for (const key of screens[screen]) {
      const name = key[1];
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = key[0];
      button.dataset.key = name;
      // On the press, not the click: a key acts when it goes down, and the button takes no focus.
      button.addEventListener('pointerdown', event => {
        event.preventDefault();
        page.startAudio();
        page.press(name);
      });
      group.append(button);
    }
    // Up to six keys a row, the rows even.
    const count = screens[screen].length;
    group.style.gridTemplateColumns = 'repeat(' + Math.ceil(count / Math.ceil(count / 6)) + ', 1fr)';
    bar.append(group);
  }
  const touch = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  document.body.dataset.touch = touch;  // a touch screen's labels name no keyboard keys
  const toggle = document.getElementById('keys-toggle');
  const show = shown => {
    bar.hidden = !shown;
    toggle.setAttribute('aria-pressed', shown ? 'true' : 'false');
  };
  show(touch);
  toggle.addEventListener('click', () => show(bar.hidden));
  document.getElementById('stage').addEventListener('pointerdown', event => page.onTap(event));
}

function setUpPage() {
  // Desynchronized: a changed canvas goes to the screen without waiting on the page's next
  // frame, which costs the browser a fraction of a whole frame's work.
  page.context = document.getElementById('screen').getContext('2d', {desynchronized: true});
  // The browser may drop a canvas's pixels (memory short, a hidden tab) and give it back empty;
  // the host sends only what changes, so it must be told to send everything again.
  document.getElementById('screen').addEventListener('contextrestored', () => {
    page.redraw = true;
    if (page.wake) page.wake();
  });
  document.body.dataset.state = 'running';
  document.body.dataset.screen = 'graphics';
  addEventListener('keydown', event => page.onKey(event));
  setUpKeyBar();
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('shot').addEventListener('click', () => page.press('F2'));
  document.getElementById('record').addEventListener('click', () => page.press('F10'));
  document.getElementById('again').href = location.href;
  if (Module.program !== 'tavik') return;
  const reset = document.getElementById('reset');
  reset.hidden = false;
  reset.addEventListener('click', event => {
    event.preventDefault();
    page.resetSettings();
  });
}

Module.page = page;
Module.arguments = pageArguments(Module.program, location.search);
Module.printErr = text => {
  console.error(text);
  page.fail(text);
};
// Added to what the build put there (the embedded files); the settings are read after those.
if (Module.program === 'tavik') Module.preRun = (Module.preRun || []).concat(mountSettings);
// Runs once main has returned, or has given the browser its first turn.
Module.postRun = (Module.postRun || []).concat(endWithoutHost);
setUpPage();
