// What assistive technology is told about the page: each control found by
// its role and name in every engine, and, where the driver gives it, the
// accessibility tree itself (Chromium's snapshot).

import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {test} from 'node:test';

import {audit, engine, findByRole, layoutTable, resize, servedPage, waitForTick} from './browser.mjs';

const table = layoutTable();
let browser;
let server;
let page;
servedPage(process.env.MEMORY_TYPES_PAGE_DIR, (opened) => ({browser, server, page} = opened));

// The tree's nodes in reading order.
function flatten(node, into = []) {
  into.push(node);
  for (const child of node.children ?? []) flatten(child, into);
  return into;
}

const options = [0, 1, 2, 3].map((index) => table.byId[`Option1_${index}`]);
const tree = engine.name === 'chromium' ? {} : {skip: engine.lacks.accessibilityTree};

test('each control is found by its role and name', async () => {
  const wanted = [
    ['Frame1', 'group', table.byId.Frame1.text],
    ...options.map((option) => [option.id, 'radio', option.text]),
    ['Slider1_0', 'slider', table.byId.Slider1_0.accessibleName],
    ['Text1_0', 'textbox', table.byId.Text1_0.accessibleName],
  ];
  for (const [id, role, name] of wanted) {
    const found = await findByRole(page, role, name);
    assert.equal(await found?.evaluate((element) => element.id), id, `${role} "${name}"`);
  }
});

test('four radio buttons named by their captions in a named group, one checked', tree, async () => {
  const nodes = flatten(await page.accessibility.snapshot({interestingOnly: false}));
  const group = nodes.find((node) => node.role === 'group');
  assert.equal(group?.name, table.byId.Frame1.text);
  const radios = flatten(group).filter((node) => node.role === 'radio');
  assert.deepEqual(radios.map((node) => node.name), options.map((option) => option.text));
  assert.deepEqual(radios.map((node) => node.checked), [true, false, false, false]);

  await page.click('#Option1_2');
  const after = flatten(await page.accessibility.snapshot()).filter((n) => n.role === 'radio');
  assert.deepEqual(after.map((node) => node.checked), [false, false, true, false]);
});

test('the slider and the text box have their names, the slider its value', tree, async () => {
  await page.click('#Option1_3');
  const nodes = flatten(await page.accessibility.snapshot());
  const slider = nodes.find((node) => node.role === 'slider');
  assert.equal(slider?.name, table.byId.Slider1_0.accessibleName);
  assert.deepEqual([slider.value, slider.valuemin, slider.valuemax], [45, 0, 100]);
  const box = nodes.find((node) => node.role === 'textbox');
  assert.equal(box?.name, table.byId.Text1_0.accessibleName);
  assert.ok(box.readonly && box.multiline);
  for (const name of [slider.name, box.name]) {
    assert.doesNotMatch(name, /[A-Za-z]/, 'a name for a pupil, not an object name');
  }
});

test('the tree reads top to bottom in both layouts, and the hidden text box is not in it', tree,
    async () => {
  for (const viewport of [{width: 800, height: 600}, {width: 360, height: 640}]) {
    await resize(page, viewport);
    await readsTopToBottom(`${viewport.width}x${viewport.height}`);
  }
  await resize(page, {width: 800, height: 600});
});

async function readsTopToBottom(what) {
  const nodes = flatten(await page.accessibility.snapshot({interestingOnly: false}));
  const order = [
    nodes.findIndex((node) => node.name === table.byId.Label1_0.text),
    nodes.findIndex((node) => node.role === 'group'),
    ...options.map((option) => nodes.findIndex((n) => n.role === 'radio' && n.name === option.text)),
    nodes.findIndex((node) => node.role === 'slider'),
    nodes.findIndex((node) => node.role === 'textbox'),
  ];
  assert.ok(order.every((position) => position >= 0), `${what}: ${order}`);
  assert.deepEqual(order, [...order].sort((a, b) => a - b), what);
  assert.equal(nodes.filter((node) => node.role === 'textbox').length, 1, what);
  const hidden = table.byId.Text1_1.text.slice(0, 40);
  assert.ok(!nodes.some((node) => String(node.name ?? '').includes(hidden) ||
      String(node.value ?? '').includes(hidden)), what);
}

test('a button found by its role and name and pressed reaches the logic', async () => {
  await page.click('#Option1_0');
  // An assistive tool's press is the element's default action, a click on
  // it, with no pointer or key event around it.
  const radio = await findByRole(page, 'radio', options[1].text);
  assert.ok(radio);
  await radio.evaluate((element) => element.click());
  assert.equal(await page.$eval('#Slider1_0', (slider) => slider.value), '40');
});

// Choosing a type lets a screen reader say its share with the option: the
// selected option's description is "N% от хората", the others have none.
// However the selection is made, the descriptions follow it; a tick, which
// shows the same share again, and the user's move of the slider change
// nothing.
test('the selected option is described by its share, and only a new selection changes it',
    async (t) => {
      const shares = [10, 40, 5, 45];
      // Chromium's tree says what the engine made of the description; where
      // the driver gives no tree, what the page gives the engine: the text
      // of the element that each option names as its description.
      if (engine.lacks.accessibilityTree) t.diagnostic(engine.lacks.accessibilityTree);
      const descriptions = async () => (engine.lacks.accessibilityTree
        ? page.evaluate(() => [0, 1, 2, 3].map((index) => {
          const by = document.getElementById(`Option1_${index}`).getAttribute('aria-describedby');
          return by ? document.getElementById(by)?.textContent ?? '' : '';
        }))
        : flatten(await page.accessibility.snapshot())
            .filter((node) => node.role === 'radio').map((node) => node.description ?? ''));
      const expected = (selected) => shares.map((share, index) =>
        index === selected ? `${share}% от хората` : '');
      await page.click('#Option1_0');
      assert.deepEqual(await descriptions(), expected(0));
      await page.evaluate(() => {
        window.descriptionChanges = 0;
        new MutationObserver((records) => { window.descriptionChanges += records.length; })
            .observe(document.getElementById('MainForm'), {subtree: true, childList: true,
              characterData: true, attributes: true, attributeFilter: ['aria-describedby']});
      });
      const assistivePress = (index) => async () => {
        const radio = await findByRole(page, 'radio', options[index].text);
        await radio.evaluate((element) => element.click());
      };
      const selections = [
        ['a click', 2, () => page.click('#Option1_2')],
        ['the down arrow', 3, () => page.keyboard.press('ArrowDown')],
        ['the down arrow, round the end', 0, () => page.keyboard.press('ArrowDown')],
        ['an assistive tool\'s press', 1, assistivePress(1)],
        ['a click on the selected option', 1, () => page.click('#Option1_1')],
      ];
      for (const [means, index, select] of selections) {
        const before = await page.evaluate(() => window.descriptionChanges);
        await select();
        assert.deepEqual(await descriptions(), expected(index), means);
        const changed = await page.evaluate(() => window.descriptionChanges);
        assert.equal(changed > before, means !== 'a click on the selected option', means);
        for (const moved of ['0', '100']) {
          await page.$eval('#Slider1_0', (slider, value) => { slider.value = value; }, moved);
          await waitForTick(page, (share) =>
            document.getElementById('Slider1_0').value === share, String(shares[index]));
        }
        assert.equal(await page.evaluate(() => window.descriptionChanges), changed, means);
        assert.deepEqual(await descriptions(), expected(index), means);
      }
    });

// The rules the window keeps, each on a line of its own in the docs:
// "- `rule`: why, and what the page does instead", or "- `rule` (in the
// window's own layout): ..." for a rule that the column keeps.
const kept = readFileSync(new URL('../../docs/accessibility.md', import.meta.url), 'utf8')
    .split('\n').map((line) => line.match(/^- `([a-z0-9-]+)`( \(in the window's own layout\))?: \S/))
    .filter(Boolean).map((match) => ({rule: match[1], windowOnly: Boolean(match[2])}));

test('the audit finds nothing but the rules the window keeps, in both layouts', async (t) => {
  assert.ok(kept.length > 0, 'the list of rules the window keeps');
  // The column on a phone with touch, and on a low window where the engine
  // cannot make a phone's viewport.
  const states = [
    ['at start', 'window', async () => {}],
    ['after a selection', 'window', () => page.click('#Option1_2')],
    ['on a phone with touch', 'column',
      () => resize(page, {width: 360, height: 640, hasTouch: true, isMobile: true})],
    ['on a low window', 'column', () => resize(page, {width: 800, height: 320})],
  ];
  for (const [state, layout, reach] of states) {
    try {
      await reach();
    } catch (error) {
      if (error.message !== engine.lacks.narrowViewport) throw error;
      t.diagnostic(`${state}: ${error.message}`);
      continue;
    }
    const excused = kept.filter((rule) => layout === 'window' || !rule.windowOnly)
        .map((rule) => rule.rule);
    const found = await audit(page);
    t.diagnostic(`${state}: ${found.map((violation) => violation.id).join(', ') || 'none'}`);
    const unexpected = found.filter((violation) => !excused.includes(violation.id));
    assert.deepEqual(unexpected, [], state);
  }
  await page.setViewport({width: 800, height: 600});
});
