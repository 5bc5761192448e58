// The page's figures in headless chromium, served from 127.0.0.1: the periods
// between the pictures it shows on the title and in play (keys held as a
// player holds them), the bytes a browser downloads (gzip), and how long after
// the navigation began the first picture was shown; and in play, the share
// of the time the page's main thread was busy.
//   node figures.js --page DIR [--seconds N]
// Prints one JSON object.
'use strict';

const path = require('path');
const web = require('./browser.js');

const options = { seconds: '10' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!options.page) throw new Error('figures.js: --page DIR is missing');

function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }

function summary(periods) {
  const a = periods.slice().sort(function (x, y) { return x - y; });
  const at = function (q) { return a[Math.min(a.length - 1, Math.floor(q * a.length))]; };
  const mean = a.reduce(function (t, x) { return t + x; }, 0) / a.length;
  return { frames: a.length, median: at(0.5), mean: mean, p5: at(0.05), p95: at(0.95), max: a[a.length - 1] };
}

// The periods between the pictures shown over the next `seconds`.
async function periods(page, seconds) {
  const from = await page.evaluate(function () { return window.vrillox.shownCount; });
  await sleep(seconds * 1000);
  return page.evaluate(function (first) {
    const v = window.vrillox, out = [];
    for (let i = first + 1; i < v.shownCount; ++i) out.push(v.shown[i % v.shown.length] - v.shown[(i - 1) % v.shown.length]);
    return out;
  }, from);
}

(async function () {
  const server = await web.serve(path.resolve(options.page), web.tempDir('vrillox-figures-'));
  const browser = await web.launch(web.tempDir('vrillox-profile-'));
  const watchdog = setTimeout(function () { process.exit(1); }, (Number(options.seconds) * 2 + 60) * 1000);
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await web.untilFrame(page, 10, 20000);
    const firstPicture = await page.evaluate(function () { return window.vrillox.firstPicture; });
    const bytes = server.served.compressed;
    const title = summary(await periods(page, Number(options.seconds) / 2));
    const f1 = await web.frames(page);
    await page.keyboard.down('F1');
    await web.untilFrame(page, f1 + 3, 10000);
    await page.keyboard.up('F1');
    await web.until(page, 'play', function () { return window.vrillox.state().GameScreen === 1; }, null, 30000);
    await page.keyboard.down('ArrowUp');
    await page.keyboard.down('ArrowRight');
    // The page's main thread: the share of the time its tasks took.
    const busyFrom = (await page.metrics()).TaskDuration, wallFrom = Date.now();
    const play = summary(await periods(page, Number(options.seconds)));
    play.mainThreadShare = ((await page.metrics()).TaskDuration - busyFrom) / ((Date.now() - wallFrom) / 1000);
    await page.keyboard.up('ArrowRight');
    await page.keyboard.up('ArrowUp');
    console.log(JSON.stringify({ firstPictureMs: firstPicture, downloadGzipBytes: bytes, title: title, play: play }));
  } finally {
    clearTimeout(watchdog);
    await browser.close();
    server.server.close();
  }
})().catch(function (error) {
  console.error('figures.js: ' + (error.stack || error));
  process.exit(1);
});
