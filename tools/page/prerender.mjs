// Runs a built page's script under node, against a small stand-in for the
// document, and prints the window that it builds as markup and a style
// sheet, in JSON: {"style": ..., "markup": ...}. make_page.py puts both into
// the page, so that the browser paints the window as it parses the page,
// before the script has come and run; the script's own window then takes
// its place. Everything in them is what page.js made from the layout
// table: nothing is written here but how to write it down.
//
// node prerender.mjs SCRIPT [CLASS_PREFIX]
// (the WebAssembly that the script fetches is read from beside it)

import {readFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import vm from 'node:vm';

const [scriptPath, prefix = 'early'] = process.argv.slice(2);

class Style {
  setProperty(name, value) {
    // A custom property keeps its name.
    this[name.startsWith('--') ? name : name.replace(/-([a-z])/g, (_, letter) =>
      letter.toUpperCase())] = value;
  }
}

// The sheets that the script adds through the style sheets' interface.
class CSSStyleSheet {
  replaceSync(text) {
    this.text = text;
  }
}

class Element {
  constructor(tag) {
    this.tagName = tag.toUpperCase();
    this.style = new Style();
    this.children = [];
    this.parentNode = null;
    this.attributes = {};
    this.textContent = '';
  }
  get isConnected() {
    return this.parentNode === null ? this === body : this.parentNode.isConnected;
  }
  appendChild(child) {
    return this.insertBefore(child, null);
  }
  insertBefore(child, before) {
    child.remove();
    const at = before ? this.children.indexOf(before) : -1;
    this.children.splice(at < 0 ? this.children.length : at, 0, child);
    child.parentNode = this;
    return child;
  }
  remove() {
    if (!this.parentNode) return;
    this.parentNode.children.splice(this.parentNode.children.indexOf(this), 1);
    this.parentNode = null;
  }
  setAttribute(name, value) {
    this.attributes[name] = String(value);
  }
  removeAttribute(name) {
    delete this.attributes[name];
  }
  addEventListener() {}
  // Only the head is searched (for its icon), and nothing is found.
  querySelector() {
    return null;
  }
  focus() {}
  setSelectionRange() {}
}
class HTMLTextAreaElement extends Element {}

const body = new Element('body');
const head = new Element('head');
const document = {
  body,
  head,
  title: '',
  // No frame to wait for here.
  hidden: true,
  activeElement: null,
  adoptedStyleSheets: [],
  // Wide enough that the window keeps its size: a smaller screen is left to
  // the script.
  documentElement: {clientWidth: 1e6, clientHeight: 1e6},
  getElementById: () => null,
  addEventListener() {},
  createElement: (tag) => tag === 'textarea' ? new HTMLTextAreaElement(tag) : new Element(tag),
};
const folder = dirname(scriptPath);
const context = {
  document,
  HTMLTextAreaElement,
  TextDecoder,
  WebAssembly,
  Uint8Array,
  atob,
  btoa,
  CSSStyleSheet,
  console,
  navigator: {},
  // Wide enough that the window keeps its own layout, with a mouse; the
  // column is the style sheet's, below.
  innerWidth: 1e6,
  innerHeight: 1e6,
  matchMedia: () => ({matches: false, addEventListener() {}}),
  addEventListener() {},
  // The window's timer never runs here.
  setInterval: () => 1,
  clearInterval() {},
  fetch: async (name) => {
    const bytes = readFileSync(join(folder, name.split('?')[0]));
    return {ok: true, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset,
        bytes.byteOffset + bytes.byteLength)};
  },
};
// The starter's, which the served page's script calls where it cannot
// start: here, a WebAssembly beside the script that could not be read.
context.memoryTypesCannotStart = (reason) => {
  console.error(`${scriptPath}: the window cannot start (${reason})`);
  process.exit(1);
};
context.window = context;
vm.createContext(context);
vm.runInContext('var Module={};' + readFileSync(scriptPath, 'utf8'), context,
    {filename: scriptPath});

// The window is in once main has run, after the WebAssembly has been
// fetched and compiled in the background.
for (let turn = 0; turn < 2000 && body.children.length === 0; ++turn) {
  await new Promise((resolve) => setTimeout(resolve, 5));
}
if (body.children.length !== 1) {
  console.error(`${scriptPath}: the script put ${body.children.length} elements on the page`);
  process.exit(1);
}

const escape = (text) => String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;')
    .replace(/"/g, '&quot;');
const css = (style) => Object.entries(style)
    .filter(([, value]) => value !== '' && value !== undefined)
    .map(([name, value]) => `${name.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase())}:${value}`)
    .join(';');

const rules = [`body{${css(body.style)}}`];
// Each element's style in the column, where it differs from the window's
// own layout, which the script's element has as it is built.
const columnRules = body.layouts ? [`body{${css(body.layouts.column)}}`] : [];
let count = 0;
function markup(element, top = false) {
  const tag = element.tagName.toLowerCase();
  const name = `${prefix}${count++}`;
  const style = css(element.style);
  if (style) rules.push(`.${name}{${style}}`);
  if (element.layouts) columnRules.push(`.${name}{${css(element.layouts.column)}}`);
  // The picture of the window takes a pupil's choice before the script's
  // own window takes its place with it; until then it tells a screen
  // reader that it is busy starting. Its controls carry their names, not
  // their ids, which are the script's window's.
  let attributes = top ? ` id="${prefix}-window" class="${name}" aria-busy="true"`
    : ` class="${name}"`;
  if (element.attributes['aria-label'] !== undefined) {
    attributes += ` aria-label="${escape(element.attributes['aria-label'])}"`;
  }
  for (const key of ['type', 'name', 'min', 'max', 'wrap']) {
    if (element[key] !== undefined) attributes += ` ${key}="${escape(element[key])}"`;
  }
  if (element.value !== undefined && tag === 'input') {
    attributes += ` value="${escape(element.value)}"`;
  }
  for (const key of ['checked', 'readOnly', 'hidden']) {
    if (element[key]) attributes += ` ${key.toLowerCase()}`;
  }
  if (element.spellcheck === false) attributes += ' spellcheck="false"';
  if (tag === 'input') return `<input${attributes}>`;
  // A text area's value is its text; a line break at its start would be
  // dropped by the parser, so one more goes before it.
  const text = tag === 'textarea' ? element.value ?? '' : element.textContent;
  const inner = (tag === 'textarea' && text.startsWith('\n') ? '\n' : '') + escape(text) +
      element.children.map((child) => markup(child)).join('');
  return `<${tag}${attributes}>${inner}</${tag}>`;
}
const window = markup(body.children[0], true);
// The column where the script shows it (a CSS zoom on the document, which
// no media query sees, is left to the script).
const {columnMedia} = body.children[0];
if (!columnMedia) {
  console.error(`${scriptPath}: the window says nothing of where its column is shown`);
  process.exit(1);
}
rules.push(`@media ${columnMedia}{${columnRules.join('\n')}}`);
for (const sheet of document.adoptedStyleSheets) rules.push(sheet.text);
process.stdout.write(JSON.stringify({style: rules.join('\n'), markup: window}) + '\n');
