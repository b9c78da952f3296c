#!/usr/bin/env python3
"""Replaces one marked block of a Markdown file with the text on standard input, so that the
script that measures a figure is the one that writes it into the docs:

    SCRIPT ... | tools/update_doc_block.py FILE BLOCK --by SCRIPT [--mode TEXT]

The block is everything between the lines `<!-- BEGIN BLOCK -->` and `<!-- END BLOCK -->`; the
markers stay and the new text is preceded by a line saying when and by what it was measured. A
file without both markers, once each, is left as it was and the tool fails saying so. The file
is replaced whole through a new file beside it, so a failure leaves the old one.

The measuring scripts call it when WRITE_DOCS=1 is set (write_doc_block below for Python ones)."""

import argparse
import datetime
import os
import subprocess
import sys
import tempfile


def markers(block):
    return '<!-- BEGIN %s -->' % block, '<!-- END %s -->' % block


def replaced(text, block, body):
    """text with the block's body replaced; raises ValueError when the markers are not found
    exactly once each, in order."""
    begin, end = markers(block)
    lines = text.split('\n')
    begins = [i for i, line in enumerate(lines) if line.strip() == begin]
    ends = [i for i, line in enumerate(lines) if line.strip() == end]
    if len(begins) != 1 or len(ends) != 1 or begins[0] > ends[0]:
        raise ValueError('wants one line %s and, after it, one line %s (found %d and %d)' %
                         (begin, end, len(begins), len(ends)))
    body_lines = body.rstrip('\n').split('\n')
    return '\n'.join(lines[:begins[0] + 1] + body_lines + lines[ends[0]:])


def stamp(by, mode):
    """The line that opens a block: the day, the commit measured, the script and the machine's
    load as it ended, since the figures of a shared machine depend on it."""
    try:
        commit = subprocess.run(['git', 'rev-parse', '--short', 'HEAD'], capture_output=True,
                                text=True, cwd=os.path.dirname(os.path.abspath(__file__)),
                                check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        commit = 'an unknown commit'
    day = datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%d')
    load = 'load average %.1f on %d cores' % (os.getloadavg()[0], os.cpu_count())
    return '*Measured %s on %s by `%s`%s; %s.*' % (day, commit, by, ', ' + mode if mode else '',
                                                  load)


def write_doc_block(path, block, body, by, mode=''):
    """Writes body into the block of path, after the line that says when and by what."""
    with open(path, encoding='utf-8') as old:
        text = replaced(old.read(), block, stamp(by, mode) + '\n\n' + body)
    folder = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(dir=folder, prefix='.' + os.path.basename(path) + '.')
    try:
        with os.fdopen(handle, 'w', encoding='utf-8') as new:
            new.write(text)
        os.chmod(temporary, os.stat(path).st_mode & 0o7777)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('file')
    parser.add_argument('block')
    parser.add_argument('--by', required=True, help='the script that measured the figures')
    parser.add_argument('--mode', default='', help='how it was run, e.g. "targets only, 30 s"')
    options = parser.parse_args()
    try:
        write_doc_block(options.file, options.block, sys.stdin.read(), options.by, options.mode)
    except (OSError, ValueError) as error:
        sys.exit('update_doc_block.py: %s, block %s: %s' % (options.file, options.block, error))
    print('update_doc_block.py: wrote block %s of %s' % (options.block, options.file),
          file=sys.stderr)


if __name__ == '__main__':
    main()
