// The page around the game: its storage in IndexedDB, the keys, focus and
// clicks it hands to the game, the scaling of the canvas, full screen, the
// recorded games beside it, and the test mode that tests drive.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const dataFolder = '/data';
  const replayFolder = dataFolder + '/replays';
  const chosenFolder = dataFolder + '/watch';

  // What tests read: picture hashes of the test mode, flushes of the
  // storage, when pictures were shown, how the program ended.
  const page = {
    ready: false,
    hashes: {},
    flushes: 0,
    flushing: false,
    flushAgain: false,
    firstPicture: null,
    shown: new Float64Array(4096),
    shownCount: 0,
    ended: null,
    audio: null,
  };
  window.vrillox = page;

  function say(text) { statusLine.textContent = text; }

  // ------------------------------------------------------------ storage
  // Every rename (the end of each safe replace) and removal in the data
  // folder is written through to IndexedDB at once; one flush at a time,
  // and one more when something changed meanwhile.
  function flush() {
    if (page.flushing) {
      page.flushAgain = true;
      return;
    }
    page.flushing = true;
    FS.syncfs(false, function (error) {
      page.flushing = false;
      if (error) say('The browser did not keep the files: ' + error);
      ++page.flushes;
      listRecordings();
      if (page.flushAgain) {
        page.flushAgain = false;
        flush();
      }
    });
  }
  page.flushed = function () { return !page.flushing && !page.flushAgain; };

  // The game names its files from its working folder, the data folder.
  function inData(path) {
    const full = String(path).startsWith('/') ? String(path) : FS.cwd() + '/' + path;
    return full.startsWith(dataFolder + '/');
  }

  function mountData() {
    FS.mkdir(dataFolder);
    FS.mount(IDBFS, {}, dataFolder);
    addRunDependency('data');
    FS.syncfs(true, function (error) {
      if (error) say('The browser keeps no files for this page (' + error + '): scores and recordings last until it closes.');
      removeRunDependency('data');
    });
    for (const name of ['rename', 'unlink']) {
      const original = FS[name];
      FS[name] = function (path) {
        const result = original.apply(FS, arguments);
        if (inData(arguments[arguments.length - 1]) || inData(path)) flush();
        return result;
      };
    }
  }

  // ------------------------------------------------------------ test mode
  // ?test=SEED runs on a fixed clock from the seed, as vrillox-headless
  // --seed does; script=URL gives its messages (the headless script's lines),
  // hash=F,F,... the frames whose picture hashes it reports.
  const testSeed = params.get('test');
  const verbs = { down: 0x100, up: 0x101, char: 0x102 };

  function parseScript(text) {
    const messages = [];
    text.split('\n').forEach(function (line, index) {
      const words = line.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
      if (!words.length) return;
      const frame = Number(words[0]), code = Number(words[2]);
      if (words.length !== 3 || !(words[1] in verbs) || !Number.isInteger(frame) || !Number.isInteger(code))
        throw new Error('script line ' + (index + 1) + ": expected 'FRAME down|up|char CODE'");
      messages.push([frame, verbs[words[1]], code]);
    });
    return messages;
  }

  function loadScript() {
    const url = params.get('script');
    if (!url) return;
    addRunDependency('script');
    fetch(url).then(function (answer) {
      if (!answer.ok) throw new Error('the script ' + url + ' answered ' + answer.status);
      return answer.text();
    }).then(function (text) {
      page.script = parseScript(text);
      removeRunDependency('script');
    }).catch(function (error) {
      say('Test mode: ' + error.message);
      page.scriptError = error.message;
    });
  }

  function startTestMode() {
    Module._vxTestMode(Number(testSeed) >>> 0);
    for (const [frame, message, code] of page.script || []) Module._vxScriptMessage(frame, message, code);
  }

  function hashFrames() {
    for (const frame of (params.get('hash') || '').split(',').filter(Boolean)) Module._vxHashAt(Number(frame));
  }

  // What the tests read of the game: vrillox-headless's state file.
  page.state = function () {
    if (!page.ready || !Module._vxWriteState()) return null;
    return JSON.parse(FS.readFile('/tmp/state.json', { encoding: 'utf8' }));
  };

  // ------------------------------------------------------------ the canvas
  // The largest whole factor that fits, as the desktop scales; a smaller
  // room shrinks the picture to fit.
  function fit() {
    const full = document.fullscreenElement === stage;
    const width = full ? window.innerWidth : stage.clientWidth;
    const height = full ? window.innerHeight : window.innerHeight;
    const factor = Math.floor(Math.min(width / 640, height / 480));
    let w = 640 * factor, h = 480 * factor;
    if (factor < 1) {
      const scale = Math.min(width / 640, height / 480);
      w = Math.floor(640 * scale);
      h = Math.floor(480 * scale);
    }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
  }
  window.addEventListener('resize', fit);

  page.toggleFullscreen = function () {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    if (!stage.requestFullscreen) return;
    stage.requestFullscreen().then(function () {
      // The keys the browser would take for itself, where it offers to give them.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(function () {});
    }, function () {});
  };
  document.addEventListener('fullscreenchange', function () {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    fit();
  });
  document.getElementById('fullscreen').addEventListener('click', function (event) {
    event.currentTarget.blur();
    page.toggleFullscreen();
  });

  page.pictureShown = function () {
    const now = performance.now();
    if (page.firstPicture === null) page.firstPicture = now;
    page.shown[page.shownCount++ % page.shown.length] = now;
  };

  page.hashed = function (frame, hash) { page.hashes[frame] = hash; };

  // ------------------------------------------------------------ keys, focus, clicks
  function inField(target) {
    return target && (target.tagName === 'INPUT' || target.tagName === 'SELECT' || target.tagName === 'TEXTAREA');
  }

  // The browser lets sound start only after a key or a click.
  function startSound() {
    if (page.audio && page.audio.state === 'suspended') page.audio.resume();
  }
  page.audioMade = function (context) { page.audio = context; };

  function key(event, down) {
    if (!page.ready || page.ended || inField(event.target)) return;
    startSound();
    const c = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
    const typed = down && c >= 32 && c <= 126 && !event.ctrlKey && !event.altKey && !event.metaKey ? c : 0;
    const taken = Module.ccall('vxKey', 'number', ['number', 'string', 'string', 'number', 'number', 'number'],
      [down ? 1 : 0, event.key, event.code, event.repeat ? 1 : 0, event.altKey ? 1 : 0, typed]);
    if (taken) event.preventDefault();
  }
  window.addEventListener('keydown', function (event) { key(event, true); });
  window.addEventListener('keyup', function (event) { key(event, false); });

  function focusLost() { if (page.ready && !page.ended) Module._vxFocusLost(); }
  window.addEventListener('blur', focusLost);
  document.addEventListener('visibilitychange', function () { if (document.hidden) focusLost(); });

  canvas.addEventListener('pointerdown', function (event) {
    startSound();
    if (!page.ready || page.ended || event.button !== 0) return;
    const r = canvas.getBoundingClientRect();
    Module._vxClick(Math.floor((event.clientX - r.left) * 640 / r.width), Math.floor((event.clientY - r.top) * 480 / r.height));
  });
  document.addEventListener('pointerdown', startSound);

  window.addEventListener('beforeunload', function (event) {
    if (!page.ready || page.ended || !Module._vxGameOn()) return;
    event.preventDefault();
    event.returnValue = '';
  });

  // ------------------------------------------------------------ the end
  function plainPage() { return location.pathname; }

  page.end = function (exitCode, watched) {
    page.ended = { exitCode: exitCode, watched: watched };
    if (document.fullscreenElement) document.exitFullscreen();
    document.getElementById('ended-text').textContent = watched ? 'The recording has ended.' : 'The game has ended.';
    const again = document.getElementById('again');
    again.textContent = watched ? 'Back to the game' : 'Start again';
    document.getElementById('ended').hidden = false;
    again.focus();
  };
  document.getElementById('again').addEventListener('click', function () { location.href = plainPage(); });

  // ------------------------------------------------------------ recorded games
  page.download = function (name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    return true;
  };

  // A test's clock and hashed frames go on into the watching.
  function watch(path) {
    const next = new URLSearchParams({ watch: path });
    for (const kept of ['test', 'hash']) if (params.has(kept)) next.set(kept, params.get(kept));
    location.href = plainPage() + '?' + next;
  }

  function recordingNames() {
    try {
      return FS.readdir(replayFolder).filter(function (n) { return n.endsWith('.vrxreplay'); }).sort().reverse();
    } catch (e) {
      return [];
    }
  }
  page.recordings = recordingNames;

  function button(text, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.addEventListener('click', function (event) {
      event.currentTarget.blur();
      action();
    });
    return b;
  }

  function listRecordings() {
    const list = document.getElementById('recordings');
    const names = recordingNames();
    list.replaceChildren();
    for (const name of names) {
      const item = document.createElement('li');
      item.append(name, document.createElement('br'));
      item.append(button('Download', function () {
        page.download(name, FS.readFile(replayFolder + '/' + name), 'application/octet-stream');
      }));
      item.append(button('Watch', function () { watch('replays/' + name); }));
      list.append(item);
    }
    document.getElementById('none').hidden = names.length > 0;
  }

  // A recording from the disk is kept in the storage, then played by a fresh page.
  function watchFile(file) {
    if (!page.ready) return;
    file.arrayBuffer().then(function (buffer) {
      try {
        FS.mkdir(chosenFolder);
      } catch (e) { /* there already */ }
      FS.writeFile(chosenFolder + '/chosen.vrxreplay', new Uint8Array(buffer));
      FS.syncfs(false, function (error) {
        if (error) say('The recording could not be kept for watching: ' + error);
        else watch('watch/chosen.vrxreplay');
      });
    }, function (error) { say('The file could not be read: ' + error); });
  }
  document.getElementById('pick').addEventListener('change', function (event) {
    if (event.target.files.length) watchFile(event.target.files[0]);
  });
  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', function () { document.body.classList.remove('dragging'); });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    document.body.classList.remove('dragging');
    if (event.dataTransfer.files.length) watchFile(event.dataTransfer.files[0]);
  });

  // ------------------------------------------------------------ the program
  const watched = params.get('watch');
  window.Module = {
    canvas: canvas,
    page: page,
    arguments: watched ? ['--replay', watched] : [],
    preRun: [function () {
      mountData();
      if (testSeed !== null) loadScript();
    }],
    onRuntimeInitialized: function () {
      page.ready = true;
      if (testSeed !== null) startTestMode();
      hashFrames();
      listRecordings();
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
  fit();
})();
