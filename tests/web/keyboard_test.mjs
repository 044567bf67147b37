// The page from the keyboard: where the focus starts, where Tab goes, what
// the arrow keys do in the option group and on the slider.

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {contrast, decodePng, differingPoints, engine, layoutTable, reference, resize, servedPage,
  sliderTarget, waitForTick} from './browser.mjs';

let browser;
let server;
let page;
servedPage(process.env.MEMORY_TYPES_PAGE_DIR, (opened) => ({browser, server, page} = opened));

const table = layoutTable();
const focused = () => page.evaluate(() => document.activeElement?.id ?? '');
const sliderValue = () => page.$eval('#Slider1_0', (slider) => slider.value);

test('the focus starts in the text box, the caret before the first character', async () => {
  const state = await page.evaluate(() => {
    const box = document.activeElement;
    return {id: box.id, start: box.selectionStart, end: box.selectionEnd, top: box.scrollTop};
  });
  assert.deepEqual(state, {id: 'Text1_0', start: 0, end: 0, top: 0});
  // With its ring, for a keyboard user to see where the focus is: all round
  // the box, standing out against the window at 3:1 or more.
  const atStart = await ringOutside('Text1_0');
  await page.$eval('#Slider1_0', (slider) => slider.focus());
  const elsewhere = await ringOutside('Text1_0');
  await page.$eval('#Text1_0', (box) => box.focus());
  const ring = atStart.points.filter((pixel, i) => pixel.join() !== elsewhere.points[i].join() &&
      contrast(pixel, table.background) >= 3).length;
  assert.ok(ring >= atStart.perimeter, `${ring} points of a ring round the text box, ` +
      `for a perimeter of ${atStart.perimeter}`);
});

// The pixels of a band `width` wide just outside the element's rectangle,
// and the rectangle's perimeter.
async function ringOutside(id, width = 3) {
  const rect = await page.$eval(`#${id}`, (element) => {
    const box = element.getBoundingClientRect();
    return [box.left, box.top, box.right, box.bottom].map(Math.round);
  });
  const image = decodePng(await page.screenshot({encoding: 'binary'}));
  const points = [];
  for (let y = rect[1] - width; y < rect[3] + width; ++y) {
    for (let x = rect[0] - width; x < rect[2] + width; ++x) {
      if (x < rect[0] || x >= rect[2] || y < rect[1] || y >= rect[3]) points.push(image.at(x, y));
    }
  }
  return {points, perimeter: 2 * (rect[2] - rect[0] + rect[3] - rect[1])};
}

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

// A Tab or Shift+Tab, as the user presses it.
async function tab(shift) {
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  if (shift) await page.keyboard.up('Shift');
}

test('after a click on the window\'s background, Tab goes on from the control that had the focus',
    async () => {
      await page.click('#Option1_0');
      const window = await page.$eval('#MainForm', (element) => {
        const rect = element.getBoundingClientRect();
        return [rect.left, rect.top];
      });
      // Clear of every control: the bottom left corner of the window.
      const background = [window[0] + 4, window[1] + table.height - 4];
      for (const [from, shift, to] of [
        ['Slider1_0', false, 'Option1_0'],
        ['Slider1_0', true, 'Text1_0'],
        ['Text1_0', false, 'Slider1_0'],
        ['Text1_0', true, 'Option1_0'],
        ['Option1_0', false, 'Text1_0'],
      ]) {
        await page.focus(`#${from}`);
        await page.mouse.click(...background);
        const clicked = await focused();
        await tab(shift);
        assert.equal(await focused(), to, `${shift ? 'Shift+Tab' : 'Tab'} from ${from} ` +
            `after the click, which left the focus on "${clicked}"`);
      }
    });

// The element's rectangle on a screenshot, as [left, top, right, bottom].
const rectOf = (id) => page.$eval(`#${id}`, (element) => {
  const box = element.getBoundingClientRect();
  return [box.left, box.top, box.right, box.bottom].map(Math.round);
});

// Whether the points that changed between two shots make a ring round the
// rectangle `rect`: in a band across each of its four edges, 3 points
// outside and up to 6 inside (a ring may be drawn outside the border or
// inside it; WebKit's slider has it round the track), points changed all
// along the edge: at nine in ten of its places, or at all but three at each
// end of it (a rounded corner leaves a few out). A caret, or a thumb that
// changes its colour, is no ring. Returns what was seen: how many places of
// each edge changed, of how many.
function ring(before, after, [left, top, right, bottom]) {
  const inside = Math.min(6, Math.floor((right - left) / 2), Math.floor((bottom - top) / 2));
  const along = {top: new Set(), bottom: new Set(), left: new Set(), right: new Set()};
  for (const [x, y] of differingPoints(before, after)) {
    if (x < left - 3 || x >= right + 3 || y < top - 3 || y >= bottom + 3) continue;
    if (y < top + inside && x >= left && x < right) along.top.add(x);
    if (y >= bottom - inside && x >= left && x < right) along.bottom.add(x);
    if (x < left + inside && y >= top && y < bottom) along.left.add(y);
    if (x >= right - inside && y >= top && y < bottom) along.right.add(y);
  }
  const length = {top: right - left, bottom: right - left, left: bottom - top, right: bottom - top};
  const ringed = Object.entries(along).every(([side, places]) =>
    places.size >= Math.min(0.9 * length[side], length[side] - 6));
  return {ringed, covered: Object.fromEntries(Object.entries(along).map(([side, places]) =>
    [side, `${places.size} of ${length[side]}`]))};
}

test('each stop shows a focus ring when Tab brings the focus to it', async (t) => {
  await page.click('#Option1_0');
  await page.focus('#Text1_0');
  // Tab from the stop before; the ring is what changed around the control.
  for (const [before, stop] of [['Option1_0', 'Text1_0'], ['Text1_0', 'Slider1_0'],
    ['Slider1_0', 'Option1_0']]) {
    await page.focus(`#${before}`);
    const unfocused = await page.screenshot();
    await tab(false);
    assert.equal(await focused(), stop);
    const seen = ring(unfocused, await page.screenshot(), await rectOf(stop));
    t.diagnostic(`${stop}: ${JSON.stringify(seen)}`);
    assert.ok(seen.ringed, `no ring round ${stop}: ${JSON.stringify(seen)}`);
  }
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
  await page.keyboard.press(' ');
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

// The column is the same window to the keyboard: the same cycle, the same
// arrows, each a click.
test('in the column, Tab and the arrow keys go as in the window', async (t) => {
  const viewport = engine.lacks.narrowViewport ? {width: 800, height: 320}
                                               : {width: 360, height: 640};
  t.diagnostic(`the column at ${viewport.width}x${viewport.height}`);
  await resize(page, viewport);
  try {
    await page.click('#Option1_0');
    await page.focus('#Text1_0');
    const cycle = [];
    for (let i = 0; i < 3; ++i) {
      await tab(false);
      cycle.push(await focused());
    }
    await tab(true);
    cycle.push(await focused());
    assert.deepEqual(cycle, ['Slider1_0', 'Option1_0', 'Text1_0', 'Option1_0']);
    const seen = [];
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp']) {
      await page.keyboard.press(key);
      seen.push([await focused(), await sliderValue()]);
    }
    assert.deepEqual(seen, [['Option1_1', '40'], ['Option1_2', '5'], ['Option1_1', '40']]);
  } finally {
    await resize(page, {width: 800, height: 600});
  }
});
