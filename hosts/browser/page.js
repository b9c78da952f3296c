// The page's side of the browser host (Module.page): the canvas, the key queue, the turns the
// program gives the browser, the bell, the settings kept in IndexedDB and the end of the run.
// The page that loads a program sets Module.program ("tavik", "vortelan") first.

// The program's command line from the page's address: the host options a link may set, each
// passed as one "--name=value" for the program's own option parser to check, and for tavik the
// language file (?lang=russian; English otherwise).
function pageArguments(program, search) {
  const query = new URLSearchParams(search);
  const args = [];
  for (const name of ['clock', 'run-ticks', 'time', 'keys', 'speed']) {
    const value = query.get(name);
    if (value !== null) args.push('--' + name + '=' + value);
  }
  if (program === 'tavik') {
    const language = query.get('lang') === 'russian' ? 'russian' : 'english';
    args.push('--', '/data/' + language + '.txt');
  }
  return args;
}

// Keys the PC has besides characters; the rest stay the browser's.
const pageKeyNames = new Set([
  'Escape', 'Enter', 'Backspace', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
  'F7', 'F8', 'F9',
]);

const settingsFolder = '/settings';
const settingsFile = settingsFolder + '/tavik.cfg';

const page = {
  keys: [],         // key names for the host, oldest first
  wake: null,       // ends the program's current wait early
  image: null,      // the picture for the next animation frame
  frameRequested: false,
  pictures: 0,      // pictures drawn so far
  firstPicture: 0,  // ms after the page's start when the first picture was drawn
  audio: null,
  saves: 0,         // saves the program made
  storing: Promise.resolve(),  // settles when the last save is in the browser's storage
  turn: new MessageChannel(),  // a turn for the browser with no timer's delay

  present(rgba, width, height) {
    if (!this.image || this.image.width !== width || this.image.height !== height)
      this.image = new ImageData(width, height);
    this.image.data.set(rgba);
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => this.draw());
  },

  draw() {
    this.frameRequested = false;
    const canvas = document.getElementById('screen');
    if (canvas.width !== this.image.width || canvas.height !== this.image.height) {
      canvas.width = this.image.width;
      canvas.height = this.image.height;
    }
    canvas.getContext('2d').putImageData(this.image, 0, 0);
    if (this.pictures++ === 0) this.firstPicture = performance.now();
  },

  // Resolves with 1 when a key came within milliseconds, else 0; a zero wait is one turn.
  wait(milliseconds) {
    if (this.keys.length > 0) return Promise.resolve(1);
    return new Promise(resolve => {
      let timer = null;
      const done = came => {
        this.wake = null;
        this.turn.port1.onmessage = null;
        if (timer !== null) clearTimeout(timer);
        resolve(came);
      };
      this.wake = () => done(1);
      if (milliseconds > 0) {
        timer = setTimeout(() => done(0), milliseconds);
      } else {
        this.turn.port1.onmessage = () => done(0);
        this.turn.port2.postMessage(0);
      }
    });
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
    if ([...event.key].length === 1) name = 'text:' + event.key;
    else if (pageKeyNames.has(event.key)) name = event.key;
    if (name === null) return;
    event.preventDefault();
    if (document.body.dataset.state !== 'running') return;
    this.keys.push(name);
    if (this.wake) this.wake();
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

  status(text) { document.getElementById('status').textContent = text; },

  // Copies the settings folder into IndexedDB, after any copy still going.
  store() {
    ++this.saves;
    this.storing = this.storing.then(() => new Promise(resolve => {
      FS.syncfs(false, error => {
        if (error) this.status('The settings could not be kept: ' + error);
        resolve();
      });
    }));
  },

  resetSettings() {
    if (FS.analyzePath(settingsFile).exists) FS.unlink(settingsFile);
    this.store();
    this.storing.then(() => location.reload());
  },

  // The program ended: its last screen is drawn at once and stays, with a link to start again.
  end() {
    if (this.image) this.draw();
    document.body.dataset.state = 'ended';
    document.getElementById('ended').hidden = false;
  },
};

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.getElementById('stage').requestFullscreen();
}

// tavik's settings live in a folder kept in IndexedDB: the first visit seeds it with the
// default tavik.cfg, and the program runs there.
function mountSettings() {
  FS.mkdir(settingsFolder);
  FS.mount(IDBFS, {}, settingsFolder);
  addRunDependency('settings');
  // Runs once every preRun step is done, so the embedded default is there.
  FS.syncfs(true, error => {
    if (error) page.status('The saved settings could not be read: ' + error);
    if (!FS.analyzePath(settingsFile).exists)
      FS.writeFile(settingsFile, FS.readFile('/data/tavik.cfg'));
    FS.chdir(settingsFolder);
    removeRunDependency('settings');
  });
}

function setUpPage() {
  document.body.dataset.state = 'running';
  addEventListener('keydown', event => page.onKey(event));
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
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
  page.status(text);
};
// Added to what the build put there (the embedded files); the settings are read after those.
if (Module.program === 'tavik') Module.preRun = (Module.preRun || []).concat(mountSettings);
setUpPage();
