// A check that the engine's driver cannot make is no pass. Each is said in
// the test's output where it comes; once the suite has passed all that it
// could test, a line "SKIP: ..." names them all and the suite ends with
// status 77, which CTest counts as skipped (SKIP_RETURN_CODE). A failure
// still fails.

const reasons = new Set();

// Says in `t`'s output that `what` was not tested, and why.
export function notTested(t, what, why) {
  t.diagnostic(`not tested: ${what}: ${why}`);
  reasons.add(`${what}: ${why}`);
}

process.on('exit', (code) => {
  if (code !== 0 || reasons.size === 0) return;
  console.log(`SKIP: ${[...reasons].join('; ')}`);
  process.exitCode = 77;
});
