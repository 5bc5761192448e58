// The page in Debian's chromium, one case per run:
//   node run.js CASE --page DIR --headless FILE --data DIR --work DIR [--shots DIR]
// Cases compare the page with the native vrillox-headless on the same seed,
// script or recording, and drive the page with real keys where the case is
// about keys. Every wait is bounded; the browser and the server end with the run.
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const web = require('./browser.js');

const options = {};
for (let i = 3; i < process.argv.length; i += 2)
  options[process.argv[i].replace(/^--/, '')] = path.resolve(process.argv[i + 1]);
const caseName = process.argv[2];
for (const needed of ['page', 'headless', 'data', 'work'])
  if (!options[needed]) throw new Error('run.js: --' + needed + ' is missing');
fs.rmSync(options.work, { recursive: true, force: true });
fs.mkdirSync(options.work, { recursive: true });

const VK = { F1: 0x70, F6: 0x75, escape: 0x1b };
const SCREEN_PLAY = 1;
const SCREEN_TITLE = 11;

function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }

// vrillox-headless in its own folder; its state file as an object.
function headless(folder, args) {
  fs.mkdirSync(folder, { recursive: true });
  const stateFile = path.join(folder, 'state.json');
  const run = childProcess.spawnSync(options.headless, args.concat(['--state', stateFile]),
    { cwd: folder, encoding: 'utf8', timeout: 120000 });
  if (run.status !== 0) throw new Error('vrillox-headless ' + args.join(' ') + ' failed: ' + run.stderr);
  return JSON.parse(fs.readFileSync(stateFile, 'utf8'));
}

function hashArgs(frames) { return [].concat(...frames.map(function (f) { return ['--hash', String(f)]; })); }

// The script's lines before frame `before`, as a file the page can fetch.
function scriptBefore(name, before) {
  const lines = fs.readFileSync(path.join(options.data, name), 'utf8').split('\n').filter(function (line) {
    const frame = Number(line.replace(/#.*/, '').trim().split(/\s+/)[0]);
    return !Number.isInteger(frame) || frame < before;
  });
  const file = path.join(options.work, 'served', name);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, lines.join('\n'));
  return file;
}

async function withBrowser(body) {
  const served = path.join(options.work, 'served');
  fs.mkdirSync(served, { recursive: true });
  const server = await web.serve(options.page, served);
  const browser = await web.launch(path.join(options.work, 'profile'));
  try {
    const page = await browser.newPage();
    const errors = [];
    page.stderr = [];
    page.on('console', function (m) { if (m.type() === 'warn') page.stderr.push(m.text()); });
    page.on('pageerror', function (e) {
      console.error('the page threw: ' + e.message);
      errors.push(e.message);
    });
    await body(browser, page, server.url, server.served);
    assert.deepStrictEqual(errors, [], 'the page threw');
  } finally {
    await browser.close();
    server.server.close();
  }
}

async function open(page, url) {
  await page.goto(url);
  await web.until(page, 'the program to start', function () { return window.vrillox.ready; }, null, 30000);
}

// Until the page has the hashes of these frames.
function hashesOf(page, frames) {
  return web.until(page, 'the hashes of frames ' + frames, function (wanted) {
    const h = window.vrillox.hashes;
    return wanted.every(function (f) { return h[f]; }) ? wanted.map(function (f) { return h[f]; }) : null;
  }, frames, 60000);
}

function state(page) { return page.evaluate(function () { return window.vrillox.state(); }); }

function untilState(page, what, test, timeoutMs) {
  const limit = Date.now() + (timeoutMs || 30000);
  return (async function poll() {
    for (;;) {
      const s = await state(page);
      if (s && test(s)) return s;
      if (Date.now() > limit) throw new Error('timed out waiting for ' + what + '; last state ' + JSON.stringify(s));
      await sleep(20);
    }
  })();
}

// A key held across at least `frames` frames of the game, then released.
async function hold(page, key, frames) {
  const from = await web.frames(page);
  await page.keyboard.down(key);
  await web.untilFrame(page, from + frames, 10000);
  await page.keyboard.up(key);
}

async function shoot(page, name) {
  const file = path.join(options.work, name);
  const canvas = await page.$('#screen');
  await canvas.screenshot({ path: file });
  if (options.shots) fs.copyFileSync(file, path.join(options.shots, name));
  return file;
}

// The share of the canvas's pixels that are not black.
function inked(page) {
  return page.evaluate(function () {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 0) ++lit;
    return lit / (data.length / 4);
  });
}

function readPageFile(page, file) {
  return page.evaluate(function (f) {
    try {
      return Array.from(FS.readFile(f));
    } catch (e) {
      return null;
    }
  }, file);
}

function flushed(page) {
  return web.until(page, 'the files to reach IndexedDB', function () {
    return window.vrillox.flushes > 0 && window.vrillox.flushed();
  }, null, 20000);
}

// The full game's script on the test clock, from a table in the page's
// storage whose every fighter has 0 points, so that the game takes place 0.
// Answers that table's bytes.
async function fullGameFromNothing(page, url) {
  const start = Array.from(fs.readFileSync(path.join(options.data, 'screens_full_game_start.vrx')));
  await open(page, url);
  await page.evaluate(function (bytes) {
    FS.writeFile('/data/Hiscore.vrx', new Uint8Array(bytes));
    return new Promise(function (done) { FS.syncfs(false, done); });
  }, start);
  await open(page, url + '?test=7&script=/t/screens_full_game.script');
  return start;
}

const cases = {
  // The title, live and on the test clock: the test clock's pictures are
  // vrillox-headless's of the same seed.
  async title() {
    const frames = [1, 40, 399];
    const native = headless(path.join(options.work, 'native'), ['--seed', '1', '--frames', '400'].concat(hashArgs(frames)));
    await withBrowser(async function (browser, page, url) {
      await open(page, url + '?test=1&hash=' + frames.join(','));
      assert.deepStrictEqual(await hashesOf(page, frames), frames.map(function (f) { return native.frameHashes[f]; }));
      await open(page, url);
      await web.untilFrame(page, 40, 20000);
      const first = await page.evaluate(function () { return window.vrillox.firstPicture; });
      assert.ok(first !== null, 'no picture was shown');
      // The legend, the menu and the logo: well over a hundredth of the picture.
      assert.ok(await inked(page) > 0.01, 'the title is not on the canvas');
      await shoot(page, 'web-title.png');
    });
  },

  // The picture is scaled by the largest whole factor the room beside the
  // list (300 pixels and 2 x 16 of padding) holds, shrunk where none does;
  // Alt+Enter and the button give it the whole screen and back.
  async scaling() {
    await withBrowser(async function (browser, page, url) {
      const size = function () {
        return page.$eval('#screen', function (c) { return [c.style.width, c.style.height]; });
      };
      await page.setViewport({ width: 1700, height: 1000 });
      await open(page, url);
      await web.untilFrame(page, 3, 10000);
      // 1368 x 1000 of room: twice 640 x 480.
      assert.deepStrictEqual(await size(), ['1280px', '960px']);
      await page.setViewport({ width: 1300, height: 1000 });
      await web.until(page, 'the resize', function () { return document.getElementById('screen').style.width === '640px'; },
        null, 5000);
      assert.deepStrictEqual(await size(), ['640px', '480px']);
      // 468 x 600: no whole factor fits, 468 / 640 of the picture does.
      await page.setViewport({ width: 800, height: 600 });
      await web.until(page, 'the resize', function () { return document.getElementById('screen').style.width === '468px'; },
        null, 5000);
      assert.deepStrictEqual(await size(), ['468px', '351px']);
      await page.setViewport({ width: 1300, height: 1000 });
      const altEnter = async function () {
        await page.keyboard.down('Alt');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Alt');
      };
      await altEnter();
      await web.until(page, 'full screen', function () { return document.fullscreenElement; }, null, 5000);
      assert.strictEqual(await page.evaluate(function () { return document.fullscreenElement.id; }), 'stage');
      // The whole screen's largest whole factor, once the page has its new size.
      await web.until(page, 'the full-screen factor', function () {
        const f = Math.floor(Math.min(window.innerWidth / 640, window.innerHeight / 480));
        return f >= 1 && document.getElementById('screen').style.width === 640 * f + 'px' &&
          document.getElementById('screen').style.height === 480 * f + 'px';
      }, null, 5000);
      await altEnter();
      await web.until(page, 'the window again', function () { return !document.fullscreenElement; }, null, 5000);
      await page.click('#fullscreen');
      await web.until(page, 'full screen by the button', function () { return document.fullscreenElement; }, null, 5000);
    });
  },

  // A scripted game on the test clock: title, play and the game-over page
  // show vrillox-headless's pictures at the same frames.
  async scripted() {
    const frames = [100, 600, 2000, 4215];
    scriptBefore('screens_full_game.script', 4230);
    const native = headless(path.join(options.work, 'native'), ['--seed', '7', '--frames', '4230', '--script',
      path.join(options.data, 'screens_full_game.script')].concat(hashArgs(frames)));
    await withBrowser(async function (browser, page, url) {
      await open(page, url + '?test=7&script=/t/screens_full_game.script&hash=' + frames.join(','));
      assert.deepStrictEqual(await hashesOf(page, frames), frames.map(function (f) { return native.frameHashes[f]; }));
    });
  },

  // Real keys on the live clock: F1 starts, an arrow held across frames turns
  // the ship 3 degrees a frame, losing the focus pauses, Escape leaves the
  // game, F6 ends the program and the page offers to start again.
  async play() {
    await withBrowser(async function (browser, page, url) {
      await open(page, url);
      // What the browser would have done with each key: after the page's own listener.
      await page.evaluate(function () {
        window.prevented = {};
        window.addEventListener('keydown', function (e) { window.prevented[e.key] = e.defaultPrevented; });
      });
      await web.untilFrame(page, 5, 10000);
      await hold(page, 'F1', 3);
      let s = await untilState(page, 'play', function (x) { return x.GameScreen === SCREEN_PLAY; }, 30000);
      assert.strictEqual(s.heading[0], 270);
      assert.strictEqual(await page.evaluate(function () { return Module._vxGameOn(); }), 1);
      const before = await web.frames(page);
      await hold(page, 'ArrowRight', 10);
      const after = await web.frames(page);
      s = await state(page);
      const turned = (s.heading[0] - 270) / 3;
      assert.ok(Number.isInteger(turned) && turned >= 10 && turned <= after - before + 1,
        'heading ' + s.heading[0] + ' after ' + (after - before) + ' frames with the arrow held');
      await shoot(page, 'web-play.png');
      assert.strictEqual(s.Paused, 0);
      // Ctrl is player one's fire, kept from the browser like every key of the game.
      assert.strictEqual(s.ShotsFired[0], 0);
      await hold(page, 'Control', 3);
      s = await untilState(page, 'a shot', function (x) { return x.ShotsFired[0] > 0; }, 5000);
      await page.keyboard.press('Meta');
      assert.deepStrictEqual(await page.evaluate(function () { return window.prevented; }),
        { F1: true, ArrowRight: true, Control: true, Meta: false });
      // Another tab in front takes the focus from the game's.
      const other = await browser.newPage();
      await other.bringToFront();
      await page.bringToFront();
      s = await untilState(page, 'the pause', function (x) { return x.Paused !== 0; }, 10000);
      const pausedAt = s.x[0] + ',' + s.y[0];
      await web.untilFrame(page, (await web.frames(page)) + 10, 10000);
      s = await state(page);
      assert.strictEqual(s.x[0] + ',' + s.y[0], pausedAt, 'the ship moved while paused');
      await other.close();
      await hold(page, 'Escape', 3);
      await untilState(page, 'the title', function (x) { return x.GameScreen === SCREEN_TITLE; }, 20000);
      // F6 ends the program: no frame follows it.
      await page.keyboard.down('F6');
      const ended = await web.until(page, 'the end', function () { return window.vrillox.ended; }, null, 10000);
      await page.keyboard.up('F6');
      assert.deepStrictEqual(ended, { exitCode: 0, watched: false });
      assert.strictEqual(await page.$eval('#ended-text', function (e) { return e.textContent; }), 'The game has ended.');
      assert.strictEqual(await page.$eval('#ended', function (e) { return e.hidden; }), false);
    });
  },

  // A pad plugged in during play steers and fires as player one's joystick:
  // the D-pad held turns the ship 3 degrees a frame, the first button fires;
  // pulled out, it no longer steers.
  async pad() {
    await withBrowser(async function (browser, page, url) {
      await page.evaluateOnNewDocument(function () {
        const released = { pressed: false, value: 0 };
        window.testPads = [null, null, null, null];
        window.testPad = function (right, fire) {
          const buttons = [];
          for (let b = 0; b < 17; ++b) buttons.push(released);
          if (fire) buttons[0] = { pressed: true, value: 1 };
          if (right) buttons[15] = { pressed: true, value: 1 };
          return { connected: true, axes: [0, 0, 0, 0], buttons: buttons, mapping: 'standard' };
        };
        navigator.getGamepads = function () { return window.testPads; };
      });
      await open(page, url);
      await web.untilFrame(page, 5, 10000);
      await hold(page, 'F1', 3);
      let s = await untilState(page, 'play', function (x) { return x.GameScreen === SCREEN_PLAY; }, 30000);
      assert.strictEqual(s.heading[0], 270);
      const plug = function (right, fire) {
        return page.evaluate(function (r, f) { window.testPads[1] = window.testPad(r, f); }, right, fire);
      };
      const before = await web.frames(page);
      await plug(true, false);
      await web.untilFrame(page, before + 10, 10000);
      await page.evaluate(function () { window.testPads[1] = null; });
      const after = await web.frames(page);
      await web.untilFrame(page, after + 3, 10000);
      s = await state(page);
      const turned = (s.heading[0] - 270) / 3;
      assert.ok(Number.isInteger(turned) && turned >= 8 && turned <= after - before + 1,
        'heading ' + s.heading[0] + ' after ' + (after - before) + ' frames with the pad in');
      const unplugged = s.heading[0];
      await web.untilFrame(page, (await web.frames(page)) + 10, 10000);
      assert.strictEqual((await state(page)).heading[0], unplugged, 'the pulled pad still steers');
      assert.strictEqual(s.ShotsFired[0], 0);
      await plug(false, true);
      s = await untilState(page, 'a shot', function (x) { return x.ShotsFired[0] > 0; }, 10000);
      assert.strictEqual(s.heading[0], unplugged);
    });
  },

  // A save that fails shows its box over the picture and the game waits
  // until Return closes it: a folder where the hiscore file would be is never
  // written over.
  async box() {
    scriptBefore('screens_full_game.script', 4230);
    await withBrowser(async function (browser, page, url) {
      await open(page, url);
      await page.evaluate(function () {
        FS.mkdir('/data/Hiscore.vrx');
        return new Promise(function (done) { FS.syncfs(false, done); });
      });
      await open(page, url + '?test=7&script=/t/screens_full_game.script');
      // The table is saved as the game ends, before the name is typed.
      for (let i = 0; i < 2000 && !page.stderr.includes('File access error: Could not Save Hiscores!'); ++i)
        await sleep(10);
      assert.deepStrictEqual(page.stderr, ['Hiscore.vrx is not a regular file, so it is not written over.',
        'File access error: Could not Save Hiscores!']);
      await sleep(100);
      const stopped = await web.frames(page);
      await sleep(300);
      assert.strictEqual(await web.frames(page), stopped, 'the game went on under the box');
      // A one-line box is 108 pixels high, centred: its title bar ends at row
      // 211, its text starts at 224, its OK button spans rows 256 to 280.
      const pixel = function (x, y) {
        return page.evaluate(function (px, py) {
          return Array.from(document.getElementById('screen').getContext('2d').getImageData(px, py, 1, 1).data);
        }, x, y);
      };
      assert.deepStrictEqual(await pixel(320, 216), [0x1a, 0x1c, 0x24, 255]);
      assert.deepStrictEqual(await pixel(290, 262), [0x3e, 0x44, 0x5a, 255]);
      await page.keyboard.press('Enter');
      await web.untilFrame(page, stopped + 10, 10000);
      assert.notDeepStrictEqual(await pixel(320, 216), [0x1a, 0x1c, 0x24, 255]);
      assert.strictEqual(await page.evaluate(function () { return FS.isDir(FS.stat('/data/Hiscore.vrx').mode); }), true);
    });
  },

  // F12 gives the picture as a PNG download; a recorded game downloads from
  // the list beside the canvas as the file it is in the storage.
  async downloads() {
    scriptBefore('screens_full_game.script', 4260);
    const saved = path.join(options.work, 'downloads');
    fs.mkdirSync(saved, { recursive: true });
    await withBrowser(async function (browser, page, url) {
      const session = await browser.target().createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: saved });
      await open(page, url + '?test=7&script=/t/screens_full_game.script');
      await web.untilFrame(page, 4258, 60000);
      await flushed(page);
      await page.keyboard.press('F12');
      const shot = path.join(saved, 'vrillox-0001.png');
      for (let i = 0; i < 200 && !fs.existsSync(shot); ++i) await sleep(25);
      const png = fs.readFileSync(shot);
      // The signature, then IHDR: 640 wide, 480 high, 8 bits of RGB.
      assert.deepStrictEqual(Array.from(png.subarray(0, 8)), [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      assert.strictEqual(png.toString('latin1', 12, 16), 'IHDR');
      assert.strictEqual(png.readUInt32BE(16), 640);
      assert.strictEqual(png.readUInt32BE(20), 480);
      assert.deepStrictEqual([png[24], png[25]], [8, 2]);
      const names = await page.evaluate(function () { return window.vrillox.recordings(); });
      assert.strictEqual(names.length, 1);
      await page.click('#recordings li button');
      const file = path.join(saved, names[0]);
      for (let i = 0; i < 200 && !fs.existsSync(file); ++i) await sleep(25);
      const kept = await readPageFile(page, '/data/replays/' + names[0]);
      assert.deepStrictEqual(Array.from(fs.readFileSync(file)), kept);
    });
  },

  // Sound reaches the audio output from the game's mixer; where the browser
  // waits for a key or a click, the game plays on silent until one comes.
  async sound() {
    const listen = function () {
      window.soundPeak = 0;
      window.soundChunks = 0;
      const post = MessagePort.prototype.postMessage;
      MessagePort.prototype.postMessage = function (data) {
        if (data instanceof Float32Array) {
          ++window.soundChunks;
          for (let i = 0; i < data.length; ++i) window.soundPeak = Math.max(window.soundPeak, Math.abs(data[i]));
        }
        return post.apply(this, arguments);
      };
    };
    const heard = function (page) {
      return page.evaluate(function () {
        return { state: Module.vxAudio.context.state, chunks: window.soundChunks, peak: window.soundPeak };
      });
    };
    await withBrowser(async function (browser, page, url) {
      await page.evaluateOnNewDocument(listen);
      await open(page, url);
      await web.untilFrame(page, 40, 20000);
      const h = await heard(page);
      assert.strictEqual(h.state, 'running');
      // The title's loop plays at -10 dB: well above nothing.
      assert.ok(h.chunks > 10 && h.peak > 0.01, JSON.stringify(h));
    });
    // Headless chromium lets every page play; a browser that waits for a
    // gesture makes the output as a suspended one, as this does.
    await withBrowser(async function (browser, page, url) {
      await page.evaluateOnNewDocument(listen);
      await page.evaluateOnNewDocument(function () {
        const Playing = window.AudioContext;
        window.AudioContext = class extends Playing {
          constructor(options) {
            super(options);
            this.suspend();
          }
        };
      });
      await open(page, url);
      await web.untilFrame(page, 40, 20000);
      assert.deepStrictEqual(await heard(page), { state: 'suspended', chunks: 0, peak: 0 });
      await page.click('#screen');
      await web.until(page, 'the sound', function () { return window.soundChunks > 10 && window.soundPeak > 0.01; },
        null, 10000);
      assert.strictEqual((await heard(page)).state, 'running');
    });
  },

  // A whole game on the test clock, "Tester" typed on the game-over page; the
  // page is reloaded and its game finds the table it saved, as
  // vrillox-headless does with that file.
  async hiscore() {
    scriptBefore('screens_full_game.script', 4230);
    await withBrowser(async function (browser, page, url) {
      const start = await fullGameFromNothing(page, url);
      await web.untilFrame(page, 4228, 60000);
      const s = await state(page);
      await flushed(page);
      // The game-over page is still a game under way: leaving asks first.
      const asked = [];
      page.on('dialog', function (dialog) {
        asked.push(dialog.type());
        dialog.accept();
      });
      await page.goto('about:blank');
      assert.deepStrictEqual(asked, ['beforeunload']);
      await open(page, url + '?test=1&hash=500');
      const saved = await readPageFile(page, '/data/Hiscore.vrx');
      assert.ok(saved, 'no Hiscore.vrx after the reload');
      assert.strictEqual(saved.length, 1320);
      // Place 0 of the fighters: the name and its NUL over the old name field,
      // whose other bytes stay, then the score, low byte first; places 1 to 9
      // the old 0 to 8; the teams as they were.
      assert.deepStrictEqual(saved.slice(0, 7), [84, 101, 115, 116, 101, 114, 0]);
      assert.deepStrictEqual(saved.slice(7, 64), start.slice(7, 64));
      assert.deepStrictEqual(saved.slice(66, 660), start.slice(0, 594));
      assert.deepStrictEqual(saved.slice(660), start.slice(660));
      assert.strictEqual(saved[64] + 256 * saved[65], s.Score[0]);
      const [pageHash] = await hashesOf(page, [500]);
      const withFile = path.join(options.work, 'with-file');
      fs.mkdirSync(withFile, { recursive: true });
      fs.writeFileSync(path.join(withFile, 'Hiscore.vrx'), Buffer.from(saved));
      // Frame 500 shows the fighters' table.
      const native = headless(withFile, ['--seed', '1', '--frames', '501', '--hash', '500']);
      const without = headless(path.join(options.work, 'without-file'), ['--seed', '1', '--frames', '501', '--hash', '500']);
      assert.notStrictEqual(without.frameHashes[500], native.frameHashes[500], 'the table is not on frame 500');
      assert.strictEqual(pageHash, native.frameHashes[500]);
    });
  },

  // The name typed with real keys on the game-over page, a slip taken back
  // with Backspace, reaches the table as the typed characters.
  async typed_name() {
    scriptBefore('screens_full_game.script', 4200);
    await withBrowser(async function (browser, page, url) {
      await fullGameFromNothing(page, url);
      await web.untilFrame(page, 4200, 60000);
      assert.strictEqual((await state(page)).GameScreen, 8);
      const flushes = await page.evaluate(function () { return window.vrillox.flushes; });
      await page.keyboard.type('Tesx', { delay: 20 });
      await page.keyboard.press('Backspace');
      await page.keyboard.type('ter', { delay: 20 });
      await page.keyboard.press('Enter');
      await web.until(page, 'the save', function (n) { return window.vrillox.flushes > n && window.vrillox.flushed(); },
        flushes, 10000);
      const saved = await readPageFile(page, '/data/Hiscore.vrx');
      assert.deepStrictEqual(saved.slice(0, 7), [84, 101, 115, 116, 101, 114, 0]);
    });
  },

  // The game the page recorded plays in vrillox-headless to the same pictures.
  async recorded() {
    const frames = [1000, 3000, 4215];
    // Escape back to the title ends the recording; F6 is left out.
    scriptBefore('screens_full_game.script', 4260);
    await withBrowser(async function (browser, page, url) {
      await open(page, url + '?test=7&script=/t/screens_full_game.script&hash=' + frames.join(','));
      const hashes = await hashesOf(page, frames);
      await web.untilFrame(page, 4258, 60000);
      await flushed(page);
      const names = await page.evaluate(function () { return window.vrillox.recordings(); });
      assert.strictEqual(names.length, 1, 'recordings: ' + names);
      assert.strictEqual(await page.$$eval('#recordings li', function (l) { return l.length; }), 1);
      const bytes = await readPageFile(page, '/data/replays/' + names[0]);
      const file = path.join(options.work, names[0]);
      fs.writeFileSync(file, Buffer.from(bytes));
      const native = headless(path.join(options.work, 'native'), ['--replay', file].concat(hashArgs(frames)));
      assert.deepStrictEqual(frames.map(function (f) { return native.frameHashes[f]; }), hashes);
    });
  },

  // A game vrillox-headless recorded, chosen from the disk on the page, plays
  // there to the same pictures and ends with the page that says so.
  async desktop_recording() {
    const frames = [1000, 3000, 4215];
    const recorder = path.join(options.work, 'recorder');
    headless(recorder, ['--seed', '7', '--frames', '4230', '--record-games', '--script',
      path.join(options.data, 'screens_full_game.script')]);
    const made = fs.readdirSync(path.join(recorder, 'replays'));
    assert.strictEqual(made.length, 1, 'recordings: ' + made);
    const file = path.join(recorder, 'replays', made[0]);
    const native = headless(path.join(options.work, 'native'), ['--replay', file].concat(hashArgs(frames)));
    const bytes = Array.from(fs.readFileSync(file));
    // Chosen with the page's file input, or dropped on the page.
    const ways = {
      chooser: async function (page) { await (await page.$('#pick')).uploadFile(file); },
      drop: async function (page) {
        await page.evaluate(function (name, content) {
          const carried = new DataTransfer();
          carried.items.add(new File([new Uint8Array(content)], name));
          document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: carried, bubbles: true }));
        }, made[0], bytes);
      },
    };
    for (const way of Object.keys(ways)) {
      await withBrowser(async function (browser, page, url) {
        await open(page, url + '?test=1&hash=' + frames.join(','));
        await Promise.all([page.waitForNavigation({ timeout: 20000 }), ways[way](page)]);
        await web.until(page, 'the watching', function () { return window.vrillox.ready; }, null, 30000);
        assert.deepStrictEqual(await hashesOf(page, frames), frames.map(function (f) { return native.frameHashes[f]; }),
          way);
        const ended = await web.until(page, 'the end of the recording', function () { return window.vrillox.ended; },
          null, 60000);
        assert.deepStrictEqual(ended, { exitCode: 0, watched: true });
        assert.strictEqual(await page.$eval('#ended-text', function (e) { return e.textContent; }),
          'The recording has ended.');
      });
    }
  },

  // A file that is no recording gets the desktop's box over the picture; once
  // it is closed, the page says the watching has ended.
  async bad_recording() {
    const file = path.join(options.work, 'bad.vrxreplay');
    fs.writeFileSync(file, 'not a recording');
    await withBrowser(async function (browser, page, url) {
      await open(page, url);
      await Promise.all([page.waitForNavigation({ timeout: 20000 }), (await page.$('#pick')).uploadFile(file)]);
      await web.until(page, 'the program', function () { return window.vrillox.ready; }, null, 30000);
      for (let i = 0; i < 500 && !page.stderr.length; ++i) await sleep(10);
      assert.deepStrictEqual(page.stderr, ['Replay: watch/chosen.vrxreplay: not a Vrillox replay']);
      await sleep(200);
      assert.strictEqual(await page.evaluate(function () { return window.vrillox.ended; }), null);
      await page.keyboard.press('Escape');
      const ended = await web.until(page, 'the end', function () { return window.vrillox.ended; }, null, 10000);
      assert.deepStrictEqual(ended, { exitCode: 1, watched: true });
    });
  },
};

if (!cases[caseName]) throw new Error('run.js: no case ' + caseName + ' (' + Object.keys(cases).join(', ') + ')');
const watchdog = setTimeout(function () {
  console.error('run.js: ' + caseName + ' did not end within 170 s');
  process.exit(1);
}, 170000);
cases[caseName]().then(function () {
  clearTimeout(watchdog);
  console.log('web page ' + caseName + ': passed');
}, function (error) {
  clearTimeout(watchdog);
  console.error('web page ' + caseName + ': ' + (error.stack || error));
  process.exit(1);
});
