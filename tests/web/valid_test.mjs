// The Nu HTML checker (vnu.jar, from the npm registry) on both shipped
// files as they are written, and on the served page's document once the
// script has built the window: no error in any of them.

import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {servedPage} from './browser.mjs';

const checker = fileURLToPath(new URL('./node_modules/vnu-jar/build/dist/vnu.jar',
    import.meta.url));
let page;
let folder;
servedPage(process.env.MEMORY_TYPES_PAGE_DIR, (opened) => ({page} = opened));
before(() => {
  folder = mkdtempSync(join(tmpdir(), 'memory-types-valid-'));
});
after(() => {
  if (folder) rmSync(folder, {recursive: true, force: true});
});

// The checker's errors for each file, as "line.column: message". One run
// for all: the Java machine's start is most of the time.
function errorsOf(files) {
  let output;
  try {
    output = execFileSync('java', ['-jar', checker, '--format', 'json', '--stdout', ...files],
        {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
  } catch (error) {
    // It ends with 1 when it found an error: its report is still all there.
    if (error.status !== 1 || !error.stdout) throw error;
    output = error.stdout;
  }
  const errors = Object.fromEntries(files.map((file) => [file, []]));
  for (const message of JSON.parse(output).messages) {
    if (message.type !== 'error') continue;
    const file = fileURLToPath(message.url);
    errors[file].push(`${message.lastLine}.${message.firstColumn ?? message.lastColumn}: ` +
        message.message);
  }
  return errors;
}

test('both shipped files, and the document with the window built, have no error', async () => {
  const built = join(folder, 'built.html');
  writeFileSync(built, '<!doctype html>\n' +
      await page.evaluate(() => document.documentElement.outerHTML));
  const files = [join(process.env.MEMORY_TYPES_PAGE_DIR, 'index.html'),
    process.env.MEMORY_TYPES_SINGLE_FILE, built];
  const errors = errorsOf(files);
  for (const file of files) assert.deepEqual(errors[file], [], file);
});
