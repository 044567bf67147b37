// What assistive technology is told about the page: each control found by
// its role and name in every engine, and, where the driver gives it, the
// accessibility tree itself (Chromium's snapshot).

import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {test} from 'node:test';

import {audit, engine, findAllByRole, findByRole, notTested, reference, resize, servedPage,
  waitForTick} from './browser.mjs';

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

// What assistive technology must be told, from the reference.
const {captions, accessibleNames} = reference;
const options = [0, 1, 2, 3].map((index) => ({id: `Option1_${index}`,
  text: captions[`Option1_${index}`]}));
// Where the driver gives no accessibility tree, what it does give: the
// elements that the engine finds by role and name (Firefox's accessibility
// locator, WebKit's computed role and name), their states as the document
// holds them, from which the engine takes them, and their order in it,
// which is the tree's order where nothing reorders it (no aria-owns).
const tree = !engine.lacks.accessibilityTree;
const fromDocument = (t) => {
  if (!tree) t.diagnostic(`${engine.lacks.accessibilityTree}: found by role and name instead`);
};

test('each control is found by its role and name', async () => {
  const wanted = [
    ['Frame1', 'group', captions.Frame1],
    ...options.map((option) => [option.id, 'radio', option.text]),
    ['Slider1_0', 'slider', accessibleNames.Slider1_0],
    ['Text1_0', 'textbox', accessibleNames.Text1_0],
  ];
  for (const [id, role, name] of wanted) {
    const found = await findByRole(page, role, name);
    assert.equal(await found?.evaluate((element) => element.id), id, `${role} "${name}"`);
  }
});

test('four radio buttons named by their captions in a named group, one checked', async (t) => {
  fromDocument(t);
  const group = await findByRole(page, 'group', captions.Frame1);
  const groupId = await group?.evaluate((element) => element.id);
  assert.equal(groupId, 'Frame1');
  assert.equal((await findAllByRole(page, 'radio')).length, options.length);
  // Each option: the radio button of its caption, in the group, checked or not.
  const radios = async () => Promise.all(options.map(async (option) =>
    (await findByRole(page, 'radio', option.text))?.evaluate((element) =>
      [element.id, element.closest('fieldset')?.id, element.checked])));
  const expected = (checked) => options.map((option, index) =>
    [option.id, groupId, index === checked]);
  assert.deepEqual(await radios(), expected(0));
  if (tree) {
    const nodes = flatten(await page.accessibility.snapshot({interestingOnly: false}));
    const node = nodes.find((n) => n.role === 'group');
    assert.equal(node?.name, captions.Frame1);
    const named = flatten(node).filter((n) => n.role === 'radio');
    assert.deepEqual(named.map((n) => n.name), options.map((option) => option.text));
    assert.deepEqual(named.map((n) => n.checked), [true, false, false, false]);
  }

  await page.click('#Option1_2');
  assert.deepEqual(await radios(), expected(2));
  if (tree) {
    const after = flatten(await page.accessibility.snapshot()).filter((n) => n.role === 'radio');
    assert.deepEqual(after.map((node) => node.checked), [false, false, true, false]);
  }
});

test('the slider and the text box have their names, the slider its value', async (t) => {
  fromDocument(t);
  await page.click('#Option1_3');
  for (const name of [accessibleNames.Slider1_0, accessibleNames.Text1_0]) {
    assert.doesNotMatch(name, /[A-Za-z]/, 'a name for a pupil, not an object name');
  }
  const slider = await findByRole(page, 'slider', accessibleNames.Slider1_0);
  assert.deepEqual(await slider?.evaluate((element) =>
    [element.valueAsNumber, Number(element.min), Number(element.max)]), [45, 0, 100]);
  const box = await findByRole(page, 'textbox', accessibleNames.Text1_0);
  assert.deepEqual(await box?.evaluate((element) => [element.readOnly, element.tagName]),
      [true, 'TEXTAREA'], 'read only, of many lines');
  if (tree) {
    const nodes = flatten(await page.accessibility.snapshot());
    const node = nodes.find((n) => n.role === 'slider');
    assert.equal(node?.name, accessibleNames.Slider1_0);
    assert.deepEqual([node.value, node.valuemin, node.valuemax], [45, 0, 100]);
    const boxNode = nodes.find((n) => n.role === 'textbox');
    assert.equal(boxNode?.name, accessibleNames.Text1_0);
    assert.ok(boxNode.readonly && boxNode.multiline);
  }
});

// The share with its unit, as the desktop windows give a screen reader the
// slider's value ("45%"), not the bare number. The user's move is the
// 'input' event that the browser sends for one, in the same task as the
// reading, so that no tick comes between them and puts the slider back.
test('the slider\'s value is told as the share in percent, after a selection and after the ' +
    'user\'s own move until the tick puts it back', async () => {
  const share = reference.shares[3];
  await page.click('#Option1_3');
  const told = () => page.$eval('#Slider1_0', (slider) => slider.getAttribute('aria-valuetext'));
  // Read from the element, which every engine reads it from: Chromium's
  // snapshot through the driver shows no aria-valuetext of any slider.
  assert.equal(await told(), `${share}%`, 'after the selection');
  const moved = share + reference.sliderMoves.find((move) => move.by > 1).by;
  assert.equal(await page.$eval('#Slider1_0', (slider, value) => {
    slider.value = String(value);
    slider.dispatchEvent(new Event('input', {bubbles: true}));
    return slider.getAttribute('aria-valuetext');
  }, moved), `${moved}%`, 'after the user\'s move');
  await waitForTick(page, (wanted) =>
    document.getElementById('Slider1_0').getAttribute('aria-valuetext') === wanted, `${share}%`);
});

test('the tree reads top to bottom in both layouts, and the hidden text box is not in it',
    async (t) => {
      fromDocument(t);
      for (const viewport of [{width: 800, height: 600}, {width: 360, height: 640}]) {
        const what = `${viewport.width}x${viewport.height}`;
        try {
          await resize(page, viewport);
        } catch (error) {
          if (error.message !== engine.lacks.narrowViewport) throw error;
          notTested(t, `the reading order at ${what}`, error.message);
          continue;
        }
        await readsTopToBottom(what);
      }
      await resize(page, {width: 800, height: 600});
    });

async function readsTopToBottom(what) {
  // One text box for assistive technology: the shown one.
  const boxes = await findAllByRole(page, 'textbox');
  assert.deepEqual(await Promise.all(boxes.map((box) => box.evaluate((element) => element.id))),
      ['Text1_0'], what);
  // The label (a text, which no role finds), the group, the options, the
  // slider and the text box, each as found, in the document's order.
  const found = [
    await findByRole(page, 'group', captions.Frame1),
    ...await Promise.all(options.map((option) => findByRole(page, 'radio', option.text))),
    await findByRole(page, 'slider', accessibleNames.Slider1_0),
    await findByRole(page, 'textbox', accessibleNames.Text1_0),
  ];
  const ids = await Promise.all(found.map((element) => element?.evaluate((e) => e.id)));
  const order = ['Label1_0', ...ids];
  const sorted = await page.evaluate((wanted) => wanted.slice().sort((a, b) => {
    const [one, other] = [document.getElementById(a), document.getElementById(b)];
    return one.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
  }), order);
  assert.deepEqual(sorted, ['Label1_0', 'Frame1', ...options.map((option) => option.id),
    'Slider1_0', 'Text1_0'], what);
  if (tree) {
    const nodes = flatten(await page.accessibility.snapshot({interestingOnly: false}));
    const positions = [
      nodes.findIndex((node) => node.name === captions.Label1_0),
      nodes.findIndex((node) => node.role === 'group'),
      ...options.map((option) =>
        nodes.findIndex((n) => n.role === 'radio' && n.name === option.text)),
      nodes.findIndex((node) => node.role === 'slider'),
      nodes.findIndex((node) => node.role === 'textbox'),
    ];
    assert.ok(positions.every((position) => position >= 0), `${what}: ${positions}`);
    assert.deepEqual(positions, [...positions].sort((a, b) => a - b), what);
    assert.equal(nodes.filter((node) => node.role === 'textbox').length, 1, what);
    const hidden = reference.textLines.Text1_1[0].slice(0, 40);
    assert.ok(!nodes.some((node) => String(node.name ?? '').includes(hidden) ||
        String(node.value ?? '').includes(hidden)), what);
  }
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

// The rules the window keeps, in their section of the docs, each on a line
// of its own: "- `rule`: why, and what the page does instead", or "- `rule`
// (in the window's own layout): ..." for a rule that the column keeps. The
// section may list none.
const docs = readFileSync(new URL('../../docs/accessibility.md', import.meta.url), 'utf8');
const section = docs.split(/^## /m).find((part) => part.startsWith('Rules the window keeps\n'));
const kept = (section ?? '').split('\n')
    .map((line) => line.match(/^- `([a-z0-9-]+)`( \(in the window's own layout\))?: \S/))
    .filter(Boolean).map((match) => ({rule: match[1], windowOnly: Boolean(match[2])}));

test('the audit finds nothing but the rules the window keeps, in both layouts', async (t) => {
  assert.ok(section, 'the section of the rules the window keeps');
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
      notTested(t, `the audit ${state}`, error.message);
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
