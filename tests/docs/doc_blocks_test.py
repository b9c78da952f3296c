"""tools/update_doc_block.py, and the blocks the measuring scripts write: each one they name is
in its document once, so a measurement of minutes does not end on a block that is not there.

    python3 tests/docs/doc_blocks_test.py
"""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

REPO = pathlib.Path(__file__).resolve().parents[2]
TOOL = REPO / 'tools' / 'update_doc_block.py'

# How the scripts name a block: the bash ones call the tool, the Python ones write_doc_block.
CALLS = [
    re.compile(r'update_doc_block\.py" "\$repo/(docs/[\w-]+\.md)" (\w+)'),
    re.compile(r"write_doc_block\(os\.path\.join\(REPO, 'docs', '([\w-]+\.md)'\), '(\w+)'"),
]
SCRIPTS = ['tests/benchmarks', 'tests/browser', 'tests/reliability', 'fuzz', 'tools']


def run_tool(path, block, text):
    return subprocess.run([sys.executable, str(TOOL), str(path), block, '--by', 'a script'],
                          input=text, capture_output=True, text=True)


class UpdateDocBlock(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.doc = pathlib.Path(self.folder.name) / 'doc.md'

    def tearDown(self):
        self.folder.cleanup()

    def test_replaces_only_its_block(self):
        self.doc.write_text('# Doc\n\n<!-- BEGIN one -->\nold\n<!-- END one -->\n\n'
                            '<!-- BEGIN two -->\nkept\n<!-- END two -->\ntail\n')
        for text in ('| a | b |\n', '| c |\n|---|\n'):  # twice: a written block is found again
            result = run_tool(self.doc, 'one', text)
            self.assertEqual(result.returncode, 0, result.stderr)
        written = self.doc.read_text()
        self.assertRegex(written, r'<!-- BEGIN one -->\n\*Measured \d{4}-\d\d-\d\d on .* by '
                                  r'`a script`; load average [\d.]+ on \d+ cores\.\*\n\n'
                                  r'\| c \|\n\|---\|\n<!-- END one -->\n')
        self.assertNotIn('old', written)
        self.assertNotIn('| a | b |', written)
        self.assertTrue(written.startswith('# Doc\n\n'))
        self.assertTrue(written.endswith('<!-- BEGIN two -->\nkept\n<!-- END two -->\ntail\n'))
        self.assertEqual(os.listdir(self.folder.name), ['doc.md'])

    def test_refuses_a_block_not_marked_once_and_leaves_the_file(self):
        cases = {
            'no markers': '# Doc\n',
            'no end': '<!-- BEGIN one -->\n',
            'end first': '<!-- END one -->\n<!-- BEGIN one -->\n',
            'twice': '<!-- BEGIN one -->\n<!-- END one -->\n<!-- BEGIN one -->\n'
                     '<!-- END one -->\n',
        }
        for case, text in cases.items():
            with self.subTest(case):
                self.doc.write_text(text)
                result = run_tool(self.doc, 'one', 'new\n')
                self.assertNotEqual(result.returncode, 0)
                self.assertIn('block one', result.stderr)
                self.assertEqual(self.doc.read_text(), text)
                self.assertEqual(os.listdir(self.folder.name), ['doc.md'])


class ScriptsBlocks(unittest.TestCase):
    def test_every_block_a_script_writes_is_marked_once(self):
        named = set()
        for folder in SCRIPTS:
            for script in sorted((REPO / folder).glob('*')):
                if script.suffix not in ('.sh', '.py') or script.name == 'doc_blocks_test.py':
                    continue
                text = script.read_text()
                for call in CALLS:
                    for doc, block in call.findall(text):
                        named.add((script.name, doc if '/' in doc else 'docs/' + doc, block))
        # The scripts that measure the docs' figures, at least.
        self.assertGreaterEqual({script for script, _, _ in named},
                                {'speed_targets.sh', 'host_cpu.sh', 'recording_bench.sh',
                                 'page_cpu.py', 'web_figures.py', 'soak.sh', 'run-fuzzers.sh',
                                 'flash-table.sh'})
        for script, doc, block in named:
            with self.subTest(script=script, block=block):
                text = (REPO / doc).read_text()
                self.assertEqual(text.count('<!-- BEGIN %s -->' % block), 1, doc)
                self.assertEqual(text.count('<!-- END %s -->' % block), 1, doc)


if __name__ == '__main__':
    unittest.main()
