// The program page's care for the visitor's eyes and screen: a start frozen (the F9 freeze)
// where the system asks for less motion, with a play control and the reason beside it; and the
// screen kept awake in fullscreen, only when the visitor asks for it. Loaded after the program's
// script, which has set up Module.page.

// With reduced motion asked for, the program is frozen at its first wait, its first picture
// drawn and nothing moved yet; the play control (or F9) lets it go on.
function startStillWhenAsked() {
  const body = document.body;
  if (matchMedia('(prefers-reduced-motion: reduce)').matches) {
    body.dataset.stillStart = 'true';
    Module.page.stillStart = true;
  }
  document.getElementById('play').addEventListener('click', () => {
    // One F9 for one click: a second click before the program took the first would freeze
    // it again.
    if (body.dataset.frozen !== 'true') return;
    body.dataset.frozen = 'resuming';
    Module.page.press('F9');
  });
  // The reason stays until the program first goes on.
  new MutationObserver(() => {
    if (body.dataset.frozen === 'false') delete body.dataset.stillStart;
  }).observe(body, {attributes: true, attributeFilter: ['data-frozen']});
}

// The screen wake lock: held while the visitor wants it, the picture is fullscreen and the
// page is in view (the browser lets it go when the page is hidden); released otherwise.
const awake = {
  wanted: false,
  lock: null,        // the WakeLockSentinel while the lock is held
  asking: false,     // a request is on its way

  shouldHold() {
    return this.wanted && document.fullscreenElement !== null &&
           document.visibilityState === 'visible';
  },

  async update() {
    if (this.asking) return;
    if (this.shouldHold() && this.lock === null) {
      this.asking = true;
      try {
        const lock = await navigator.wakeLock.request('screen');
        lock.addEventListener('release', () => {
          if (this.lock === lock) this.lock = null;
          this.show();
        });
        this.lock = lock;
      } catch (error) {
        this.wanted = false;
        Module.page.fail('The screen cannot be kept on: ' + error.message);
      }
      this.asking = false;
      this.show();
      // Fullscreen may have ended while the browser answered.
      if (!this.shouldHold()) this.update();
    } else if (!this.shouldHold() && this.lock !== null) {
      const lock = this.lock;
      this.lock = null;
      await lock.release();
    }
  },

  show() {
    const control = document.getElementById('awake');
    control.setAttribute('aria-pressed', this.wanted ? 'true' : 'false');
    document.body.dataset.awake = this.lock !== null ? 'held' : 'free';
  },

  setUp() {
    if (!('wakeLock' in navigator)) return;
    const control = document.getElementById('awake');
    control.hidden = false;
    control.addEventListener('click', () => {
      this.wanted = !this.wanted;
      this.show();
      this.update();
    });
    document.addEventListener('fullscreenchange', () => this.update());
    document.addEventListener('visibilitychange', () => this.update());
    this.show();
  },
};

startStillWhenAsked();
awake.setUp();
