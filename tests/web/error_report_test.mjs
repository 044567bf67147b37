// An error that the logic does not handle: the report in a modal dialog of
// the page, the line on the console, and then nothing more of the program.
// Only a page built for this suite has the entry that can raise it.

import assert from 'node:assert/strict';
import {readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {engine, findByRole, heard, launch, layoutTable, openPage, reference, serve, sleep}
  from './browser.mjs';

const table = layoutTable();
const entry = 'memoryTypesTestClick';
// The error that an index outside the options raises, in the reference's
// words: the report's lines and the console's line.
const {number, description} = reference.runTimeError;
const reportText = `Run-time error '${number}':\n\n${description}`;
const consoleLine = `${table.programName}: Run-time error '${number}': ${description}`;
let browser;

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser?.close();
});

test('the shipped page has no entry that reaches the logic with another index', async () => {
  const folder = process.env.MEMORY_TYPES_PAGE_DIR;
  for (const file of [...readdirSync(folder).map((name) => join(folder, name)),
    process.env.MEMORY_TYPES_SINGLE_FILE]) {
    const content = readFileSync(file);
    for (const name of [entry, 'memory_types_test_click']) assert.ok(!content.includes(name), file);
  }
  const server = await serve(folder);
  try {
    const page = await openPage(browser, server.url);
    assert.equal(await page.evaluate((name) => typeof window[name], entry), 'undefined');
    await page.close();
  } finally {
    await server.close();
  }
});

for (const index of [9, 5, -1]) {
  test(`Option1_Click(${index}): the report, the line, and the program ends`, async (t) => {
    const server = await serve(process.env.MEMORY_TYPES_TEST_PAGE_DIR);
    try {
      const page = await openPage(browser, server.url);
      await page.click('#Option1_3');
      await page.evaluate((name, i) => window[name](i), entry, index);

      const report = await page.evaluate(() => {
        const dialog = document.querySelector('dialog');
        return dialog && {
          open: dialog.open,
          modal: dialog.matches(':modal'),
          title: document.getElementById(dialog.getAttribute('aria-labelledby'))?.textContent,
          text: dialog.querySelector('p').textContent,
          // Its lines as laid out: the number, a blank line, the description.
          lines: (() => {
            const p = dialog.querySelector('p');
            const range = document.createRange();
            range.selectNodeContents(p);
            return Math.round(p.getBoundingClientRect().height / range.getClientRects()[0].height);
          })(),
          focused: document.activeElement?.tagName,
          // Its button as a target: 24 by 24 pixels at least.
          button: (() => {
            const {width, height} = dialog.querySelector('button').getBoundingClientRect();
            return width >= 24 && height >= 24 || `${width} by ${height}`;
          })(),
        };
      });
      assert.deepEqual(report, {
        open: true,
        modal: true,
        title: table.programName,
        text: reportText,
        lines: 3,
        focused: 'BUTTON',
        button: true,
      });
      // The report's one button in the window's language, as on the desktop.
      assert.equal(await page.evaluate(() => document.querySelector('dialog button').textContent),
          'Добре');
      if (engine.lacks.console) t.diagnostic(engine.lacks.console);
      assert.deepEqual((await heard(page)).lines.filter((line) => line.includes('Run-time error')),
          [consoleLine]);
      if (engine.name === 'chromium') {
        const named = (await page.accessibility.snapshot()).children
            .find((node) => node.role === 'dialog');
        assert.equal(named?.name, table.programName);
      } else {
        const dialog = await findByRole(page, 'dialog', table.programName);
        assert.equal(await dialog?.evaluate((element) => element.tagName), 'DIALOG');
      }

      // No tick puts the slider back any more, and a click reaches nothing.
      await page.$eval('#Slider1_0', (slider) => { slider.value = '77'; });
      // A tick or a click that must not come has nothing to wait for: the
      // pauses give them three ticks' time, and one, to show.
      await sleep(350);
      assert.equal(await page.$eval('#Slider1_0', (slider) => slider.value), '77');
      await page.evaluate(() => document.getElementById('Option1_1').click());
      await sleep(50);
      assert.equal(await page.$eval('#Slider1_0', (slider) => slider.value), '77');

      // Closing the report ends the program: its window goes.
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => !document.getElementById('MainForm'), {timeout: 2000});
      assert.equal(await page.evaluate(() => document.querySelector('dialog')), null);
      assert.deepEqual((await heard(page)).errors, []);
      await page.close();
    } finally {
      await server.close();
    }
  });
}
