import {launch, serve} from './browser.mjs';
const browser = await launch();
const s = await serve(process.argv[2]);
for (let i = 0; i < 4; ++i) {
const context = await browser.createBrowserContext();
const page = await context.newPage();
await page.evaluateOnNewDocument(() => {
  const o = window.setInterval; window.setInterval = function(cb, ...r) { window.intervalSetAt ??= performance.now(); return o.call(window, cb, ...r); };
  new MutationObserver((l) => { for (const m of l) for (const n of m.addedNodes) if (n.nodeType===1 && n.tagName==='DIV') window.firstMutation ??= performance.now(); }).observe(document, {subtree: true, childList: true}); const oi = WebAssembly.instantiateStreaming; WebAssembly.instantiateStreaming = function(...a){ window.instStart = performance.now(); return oi.apply(this, a).then(r => { window.instEnd = performance.now(); return r; }); };
});
await page.goto(s.url, {waitUntil: 'load'});
await new Promise(r => setTimeout(r, 300));
console.log(JSON.stringify(await page.evaluate(() => ({
  res: performance.getEntriesByType('resource').map(r => [r.name.split('/').pop(), Math.round(r.startTime), Math.round(r.responseEnd)]),
  nav: [Math.round(performance.getEntriesByType('navigation')[0].responseEnd), Math.round(performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd)],
  fcp: performance.getEntriesByName('first-contentful-paint')[0]?.startTime, marks: performance.getEntriesByType('mark').map(m => m.name + ':' + Math.round(m.startTime*10)/10).join(' '), interval: window.intervalSetAt, div: window.firstMutation, is: window.instStart, ie: window.instEnd}))));
await context.close();
}
await browser.close(); await s.close();
