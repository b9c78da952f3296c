"""Prints the site's sizes (as served, and compressed with gzip -9) and how long after the start
of loading each program page draws its first picture in headless Chromium (median of 5 loads).
With WRITE_DOCS=1 also writes the pages' figures into docs/performance.md (block web_figures).

    web_figures.py [--site build-web]
"""

import argparse
import gzip
import os
import statistics
import sys

import chromium

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path.insert(0, os.path.join(REPO, 'tools'))
from update_doc_block import write_doc_block  # noqa: E402

# What each page loads itself; on the first visit its service worker then fetches the whole
# site once, to keep it.
APP = ['offline.js', 'service-worker.js']
PAGES = {
    'index.html': ['index.html', 'site.css', 'tavik-picture.png', 'vortelan-picture.png',
                   'tavik-icon.png'] + APP,
    'tavik.html': ['tavik.html', 'site.css', 'tavik.js', 'tavik.wasm', 'tavik-icon.png',
                   'app.js', 'tavik.webmanifest'] + APP,
    'vortelan.html': ['vortelan.html', 'site.css', 'vortelan.js', 'vortelan.wasm',
                      'vortelan-icon.png', 'app.js', 'vortelan.webmanifest'] + APP,
}
LOADS = 5
DESCRIPTIONS = {
    'vortelan.html': 'page, css, `vortelan.js`, `vortelan.wasm`, icon, manifest, scripts',
    'tavik.html': 'page, css, `tavik.js`, `tavik.wasm` (with its data), icon, manifest, scripts',
    'index.html': 'page, css, its two pictures, the icon, scripts',
}


def sizes(site, name):
    with open(os.path.join(site, name), 'rb') as served:
        data = served.read()
    return len(data), len(gzip.compress(data, 9))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', default=os.path.join(os.path.dirname(__file__), '..', '..',
                                                       'build-web'))
    site = os.path.abspath(parser.parse_args().site)
    everything = sorted(os.listdir(site))
    print('%-16s %10s %10s' % ('file', 'bytes', 'gzip -9'))
    for name in everything:
        print('%-16s %10d %10d' % ((name,) + sizes(site, name)))
    total = [sum(sizes(site, name)[i] for name in everything) for i in (0, 1)]
    print('%-16s %10d %10d' % ('the whole site', *total))
    page_totals = {}
    for page, files in PAGES.items():
        page_totals[page] = [sum(sizes(site, name)[i] for name in files) for i in (0, 1)]
        print('%-16s %10d %10d' % (page + ' loads', *page_totals[page]))

    server = chromium.Site(site)
    browser = chromium.Browser()
    first_pictures = {}
    try:
        for page in ('vortelan.html', 'tavik.html'):
            times = []
            for _ in range(LOADS):
                browser.open(server.url(page))
                times.append(browser.evaluate('Module.page.firstPicture'))
            first_pictures[page] = times[0], statistics.median(times[1:])
            print('%s: first picture %.0f ms after the start of loading (median of %d; %s)' %
                  (page, statistics.median(times), LOADS, ', '.join('%.0f' % t for t in times)))
    finally:
        browser.close()
        server.close()
    if os.environ.get('WRITE_DOCS') == '1':
        write_doc_block(os.path.join(REPO, 'docs', 'performance.md'), 'web_figures',
                        doc_table(page_totals, total, first_pictures),
                        'tests/browser/web_figures.py')


def kilobytes(count):
    return '%.2f MB' % (count / 1e6) if count >= 1e6 else '%.0f KB' % (count / 1e3)


def doc_table(page_totals, total, first_pictures):
    """The pages' sizes and first pictures as the table docs/performance.md shows."""
    rows = ['| page | files loaded | bytes | gzip -9 | first picture: first load / median of '
            'the next %d |' % (LOADS - 1),
            '|---|---|---|---|---|']
    for page in ('vortelan.html', 'tavik.html', 'index.html'):
        shown = first_pictures.get(page)
        rows.append('| `%s` | %s | %s | %s | %s |' % (
            page, DESCRIPTIONS[page], kilobytes(page_totals[page][0]),
            kilobytes(page_totals[page][1]),
            '%.0f / %.0f ms' % shown if shown else '-'))
    rows.append('| the whole site | every file of `build-web/` | %s | %s | |' %
                (kilobytes(total[0]), kilobytes(total[1])))
    return '\n'.join(rows) + '\n'


if __name__ == '__main__':
    main()
