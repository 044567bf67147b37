// node verdict.mjs SUITE.mjs: runs a browser suite and tells CTest what it
// did, as every scripted suite does (tests/e2e/verdict.py): the suite's own
// status when anything failed; 77, the suites' SKIP_RETURN_CODE, when all
// that ran passed but a test was skipped (node:test's `skip`, `t.skip()`),
// with a line "SKIPPED: what: why" for each, which scripts/test.sh collects.

import {spawn} from 'node:child_process';

const kSkipped = 77;

function verdict(status, tap) {
  const reasons = [...tap.matchAll(/^\s*ok \d+ - (.*?) # SKIP\b ?(.*)$/gm)].map(
      ([, what, why]) => `SKIPPED: ${what}: ${why || 'skipped'}`);
  // The summary is the last one at the start of a line: the run's own.
  const skipped = [...tap.matchAll(/^# skipped (\d+)$/gm)].map((m) => Number(m[1])).pop() ?? 0;
  if (status !== 0 || skipped === 0) return {status, reasons: []};
  return {status: kSkipped, reasons};
}

const suite = spawn(process.execPath, ['--test-reporter=tap', ...process.argv.slice(2)],
                    {stdio: ['ignore', 'pipe', 'inherit']});
let tap = '';
suite.stdout.on('data', (chunk) => {
  process.stdout.write(chunk);
  tap += chunk;
});
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => suite.kill(signal));
suite.on('close', (code, signal) => {
  const {status, reasons} = verdict(signal ? 1 : code, tap);
  for (const line of reasons) console.log(line);
  process.exit(status);
});
