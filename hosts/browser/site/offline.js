// Keeps the site for visits with no network: registers its service worker. Where the browser
// has none for this address (only https and localhost get one), the page says so and works on
// from the network.
function keepSiteOffline() {
  const say = text => {
    const why = 'This page is not kept for use offline: ' + text;
    if (typeof Module !== 'undefined' && Module.page) Module.page.fail(why);
    else document.getElementById('status').textContent = why;
  };
  if (!('serviceWorker' in navigator)) {
    say(window.isSecureContext ? 'this browser keeps no sites'
                               : 'its address is neither https nor localhost');
    return;
  }
  navigator.serviceWorker.register('service-worker.js').catch(error => say(error.message));
}

keepSiteOffline();
