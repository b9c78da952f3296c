"""Prints the site's sizes (as served, and compressed with gzip -9) and how long after the start
of loading each program page draws its first picture in headless Chromium (median of 5 loads).

    web_figures.py [--site build-web]
"""

import argparse
import gzip
import os
import statistics

import chromium

PAGES = {
    'index.html': ['index.html', 'site.css', 'tavik.png', 'vortelan.png', 'tavik-icon.png'],
    'tavik.html': ['tavik.html', 'site.css', 'tavik.js', 'tavik.wasm', 'tavik-icon.png'],
    'vortelan.html': ['vortelan.html', 'site.css', 'vortelan.js', 'vortelan.wasm',
                      'vortelan-icon.png'],
}
LOADS = 5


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
    for page, files in PAGES.items():
        page_total = [sum(sizes(site, name)[i] for name in files) for i in (0, 1)]
        print('%-16s %10d %10d' % (page + ' loads', *page_total))

    server = chromium.Site(site)
    browser = chromium.Browser()
    try:
        for page in ('vortelan.html', 'tavik.html'):
            times = []
            for _ in range(LOADS):
                browser.open(server.url(page))
                times.append(browser.evaluate('Module.page.firstPicture'))
            print('%s: first picture %.0f ms after the start of loading (median of %d; %s)' %
                  (page, statistics.median(times), LOADS, ', '.join('%.0f' % t for t in times)))
    finally:
        browser.close()
        server.close()


if __name__ == '__main__':
    main()
