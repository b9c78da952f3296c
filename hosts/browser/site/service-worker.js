// The site's service worker: it keeps every file of one version of the site in a cache of that
// version's own, so that after one visit the pages load and run with no network. The build
// names a version by a hash of all its files. A new version is fetched whole into a new cache
// while the old one goes on serving, and takes over only when every one of its files came and
// no page of the old version is open: a visit is served by one version, never by two.
const version = '@VERSION@';
const files = @FILES@;
const cacheName = 'site-' + version;

self.addEventListener('install', event => event.waitUntil(keepFiles()));
self.addEventListener('activate', event => event.waitUntil(dropOtherVersions()));
self.addEventListener('fetch', event => {
  if (event.request.method === 'GET' && new URL(event.request.url).origin === location.origin)
    event.respondWith(answer(event.request));
});

// Every file, or none: an install that misses one fails and leaves no cache behind.
async function keepFiles() {
  const cache = await caches.open(cacheName);
  try {
    // Past the browser's HTTP cache, which may still hold files of the version before.
    await cache.addAll(files.map(file => new Request(file, {cache: 'reload'})));
  } catch (error) {
    await caches.delete(cacheName);
    throw error;
  }
}

async function dropOtherVersions() {
  const names = await caches.keys();
  const others = names.filter(name => name.startsWith('site-') && name !== cacheName);
  await Promise.all(others.map(name => caches.delete(name)));
}

// A kept file whatever its address's parameters (tavik.html?lang=russian is tavik.html), the
// folder's address as its index.html; what the site does not hold comes from the network.
async function answer(request) {
  const url = new URL(request.url);
  const file = url.pathname.endsWith('/') ? new URL('index.html', url) : url;
  const cache = await caches.open(cacheName);
  const kept = await cache.match(file.href, {ignoreSearch: true});
  return kept || fetch(request);
}
