// What the page's tests share: a static server on 127.0.0.1 for the page and
// the test's own files, Debian's chromium through puppeteer-core, and waits
// that end by themselves.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.script': 'text/plain',
};

// Serves the page at / and the test's files at /t/; counts the bytes sent
// gzip-compressed, as a server that compresses would send them.
function serve(pageDir, testDir) {
  const served = { bytes: 0, compressed: 0, files: {} };
  const server = http.createServer(function (request, answer) {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname);
    const root = file.startsWith('/t/') ? testDir : pageDir;
    if (file.startsWith('/t/')) file = file.slice(2);
    const full = path.join(root, path.normalize(file));
    if (!full.startsWith(root) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
      answer.writeHead(404);
      answer.end();
      return;
    }
    const bytes = fs.readFileSync(full);
    const packed = zlib.gzipSync(bytes, { level: 9 });
    served.bytes += bytes.length;
    served.compressed += packed.length;
    served.files[file] = packed.length;
    const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    answer.writeHead(200, Object.assign({ 'Content-Type': types[path.extname(full)] || 'application/octet-stream',
      'Cache-Control': 'no-store' }, gzip ? { 'Content-Encoding': 'gzip' } : {}));
    answer.end(gzip ? packed : bytes);
  });
  return new Promise(function (resolve, reject) {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', function () {
      resolve({ server: server, served: served, url: 'http://127.0.0.1:' + server.address().port + '/' });
    });
  });
}

// A fresh profile each time: nothing kept from another run.
async function launch(profile) {
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile, '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'];
  args.push('--autoplay-policy=no-user-gesture-required');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: args,
    defaultViewport: { width: 1300, height: 1000 }, protocolTimeout: 60000 });
}

// Polls fn in the page until it answers truthy; fails after timeoutMs.
async function until(page, what, fn, arg, timeoutMs) {
  const limit = Date.now() + (timeoutMs || 30000);
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > limit) throw new Error('timed out waiting for ' + what);
    await new Promise(function (r) { setTimeout(r, 20); });
  }
}

function frames(page) { return page.evaluate(function () { return window.vrillox.ready ? Module._vxFrameCount() : 0; }); }

// Until the game has presented frame n.
function untilFrame(page, n, timeoutMs) {
  return until(page, 'frame ' + n, function (f) { return window.vrillox.ready && Module._vxFrameCount() > f; }, n,
    timeoutMs);
}

function tempDir(name) { return fs.mkdtempSync(path.join(os.tmpdir(), name)); }

module.exports = { serve, launch, until, untilFrame, frames, tempDir };
