// The page from the keyboard: where the focus starts, where Tab goes, what
// the arrow keys do in the option group and on the slider.

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {reference, servedPage, sliderTarget, waitForTick} from './browser.mjs';

let browser;
let server;
let page;
servedPage(process.env.MEMORY_TYPES_PAGE_DIR, (opened) => ({browser, server, page} = opened));

const focused = () => page.evaluate(() => document.activeElement?.id ?? '');
const sliderValue = () => page.$eval('#Slider1_0', (slider) => slider.value);

test('the focus starts in the text box, the caret before the first character', async () => {
  const state = await page.evaluate(() => {
    const box = document.activeElement;
    return {id: box.id, start: box.selectionStart, end: box.selectionEnd, top: box.scrollTop};
  });
  assert.deepEqual(state, {id: 'Text1_0', start: 0, end: 0, top: 0});
});

test('Tab goes text box, slider, selected option and back; Shift+Tab the other way', async () => {
  await page.focus('#Text1_0');
  const forward = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press('Tab');
    forward.push(await focused());
  }
  assert.deepEqual(forward,
      ['Slider1_0', 'Option1_0', 'Text1_0', 'Slider1_0', 'Option1_0', 'Text1_0']);
  const backward = [];
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    backward.push(await focused());
  }
  assert.deepEqual(backward, ['Option1_0', 'Slider1_0', 'Text1_0']);

  // The group's stop is the selected button.
  await page.click('#Option1_2');
  await page.focus('#Slider1_0');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'Option1_2');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'Text1_0');
});

test('the arrow keys move the selection through the group, each a click', async () => {
  await page.click('#Option1_0');
  const seen = [];
  for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowUp',
    'ArrowRight', 'ArrowLeft']) {
    await page.keyboard.press(key);
    const checked = await page.evaluate(() =>
      [0, 1, 2, 3].filter((i) => document.getElementById(`Option1_${i}`).checked));
    seen.push([key, await focused(), checked, await sliderValue()]);
  }
  assert.deepEqual(seen, [
    ['ArrowDown', 'Option1_1', [1], '40'],
    ['ArrowDown', 'Option1_2', [2], '5'],
    ['ArrowDown', 'Option1_3', [3], '45'],
    ['ArrowDown', 'Option1_0', [0], '10'],
    ['ArrowUp', 'Option1_3', [3], '45'],
    ['ArrowUp', 'Option1_2', [2], '5'],
    ['ArrowRight', 'Option1_3', [3], '45'],
    ['ArrowLeft', 'Option1_2', [2], '5'],
  ]);
  // The space bar on the selected button changes nothing.
  await page.keyboard.press('Space');
  assert.equal(await sliderValue(), '5');
});

// The reference moves that a key makes: each goes back within a tick.
test('the slider moved with the keyboard goes back within a tick', async () => {
  await page.click('#Option1_1');
  const share = reference.shares[1];
  await page.focus('#Slider1_0');
  await page.evaluate(() => {
    window.movedTo = [];
    document.getElementById('Slider1_0').addEventListener('input',
        (event) => window.movedTo.push(event.target.value));
  });
  const keys = {'one step up': 'ArrowRight', 'one step down': 'ArrowLeft',
    'to the lower end': 'Home', 'to the upper end': 'End'};
  const moves = reference.sliderMoves.filter((move) => keys[move.what]);
  assert.equal(moves.length, Object.keys(keys).length);
  for (const move of moves) {
    await page.evaluate(() => { window.movedTo.length = 0; });
    await page.keyboard.press(keys[move.what]);
    assert.deepEqual(await page.evaluate(() => window.movedTo.slice()),
        [String(sliderTarget(move, share))], move.what);
    await waitForTick(page, (value) => document.getElementById('Slider1_0').value === value,
        String(share));
  }
  assert.equal(await focused(), 'Slider1_0');
});
