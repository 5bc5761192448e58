// What the browser backend calls in the page: the canvas, the audio output,
// the gamepads and downloads. The page's own script (web/page.js) sets up
// Module.page before the program starts.
mergeInto(LibraryManager.library, {
  vxWebCanvas: function (width, height) {
    var canvas = Module['canvas'];
    var context = canvas && canvas.getContext('2d', { alpha: false });
    if (!context) return 0;
    canvas.width = width;
    canvas.height = height;
    Module.vxContext = context;
    Module.vxImage = context.createImageData(width, height);
    return 1;
  },

  vxWebShow: function (pixels, width, height) {
    var image = Module.vxImage;
    image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
    Module.vxContext.putImageData(image, 0, 0);
    Module.page.pictureShown();
  },

  vxWebFullscreen: function () { Module.page.toggleFullscreen(); },

  vxWebCursor: function (visible) { Module['canvas'].style.cursor = visible ? '' : 'none'; },

  vxWebDownload: function (name, data, size) {
    return Module.page.download(UTF8ToString(name), HEAPU8.slice(data, data + size), 'image/png') ? 1 : 0;
  },

  vxWebEnded: function (exitCode, watched) { Module.page.end(exitCode, !!watched); },

  vxWebHash: function (frame, hash) { Module.page.hashed(frame, UTF8ToString(hash)); },

  // The output: an AudioWorklet that plays the chunks it is sent, silence
  // when none is there. It is made at once; the browser lets it play after
  // the first key or click (the page resumes it then).
  vxAudioOpen: function () {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var context = new Context({ latencyHint: 'interactive' });
    if (!context.audioWorklet) {
      context.close();
      return 0;
    }
    var audio = { context: context, node: null, sent: 0, start: 0 };
    Module.vxAudio = audio;
    var processor =
      'class VrilloxOutput extends AudioWorkletProcessor {' +
      ' constructor() { super(); this.chunks = []; this.at = 0;' +
      '  this.port.onmessage = (e) => this.chunks.push(e.data); }' +
      ' process(inputs, outputs) {' +
      '  const left = outputs[0][0], right = outputs[0][1] || left;' +
      '  for (let i = 0; i < left.length; ++i) {' +
      '   while (this.chunks.length && this.at >= this.chunks[0].length) { this.chunks.shift(); this.at = 0; }' +
      '   if (!this.chunks.length) { left[i] = right[i] = 0; continue; }' +
      '   const c = this.chunks[0]; left[i] = c[this.at]; right[i] = c[this.at + 1]; this.at += 2;' +
      '  }' +
      '  return true; } }' +
      'registerProcessor("vrillox-output", VrilloxOutput);';
    var url = URL.createObjectURL(new Blob([processor], { type: 'application/javascript' }));
    context.audioWorklet.addModule(url).then(function () {
      if (Module.vxAudio !== audio) return;
      audio.node = new AudioWorkletNode(context, 'vrillox-output', { outputChannelCount: [2] });
      audio.node.connect(context.destination);
    }, function (e) {
      err('vrillox: the audio output could not start (' + e + '); playing without sound');
    });
    Module.page.audioMade(context);
    return context.sampleRate;
  },

  vxAudioClose: function () {
    var audio = Module.vxAudio;
    Module.vxAudio = null;
    if (audio) audio.context.close();
  },

  // What was sent and has not yet played, by the output's clock; an output
  // that ran dry starts counting afresh.
  vxAudioQueued: function () {
    var audio = Module.vxAudio;
    if (!audio || !audio.node || audio.context.state !== 'running') return -1;
    var played = (audio.context.currentTime - audio.start) * audio.context.sampleRate;
    var queued = audio.sent - played;
    if (queued <= 0) {
      audio.start = audio.context.currentTime;
      audio.sent = 0;
      return 0;
    }
    return Math.floor(queued);
  },

  vxAudioPush: function (samples, frames) {
    var audio = Module.vxAudio;
    var chunk = new Float32Array(frames * 2);
    var from = samples >> 1;
    for (var i = 0; i < frames * 2; ++i) chunk[i] = HEAP16[from + i] / 32768;
    audio.node.port.postMessage(chunk, [chunk.buffer]);
    audio.sent += frames;
  },

  vxPadPlaces: function () {
    return navigator.getGamepads ? navigator.getGamepads().length : 0;
  },

  // The standard mapping: face buttons 0..3, D-pad 14, 15, 12, 13.
  vxPadRead: function (index, state) {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    var pad = pads[index];
    if (!pad || !pad.connected) return 0;
    var position = function (axis) {
      var v = pad.axes.length > axis ? pad.axes[axis] : 0;
      return Math.max(0, Math.min(65535, Math.round((v + 1) * 32767.5)));
    };
    var pressed = function (b) { return pad.buttons.length > b && pad.buttons[b].pressed; };
    var buttons = 0;
    for (var b = 0; b < 4; ++b) if (pressed(b)) buttons |= 1 << b;
    var dpad = (pressed(14) ? 1 : 0) | (pressed(15) ? 2 : 0) | (pressed(12) ? 4 : 0) | (pressed(13) ? 8 : 0);
    var at = state >> 2;
    HEAP32[at] = 1;
    HEAP32[at + 1] = position(0);
    HEAP32[at + 2] = position(1);
    HEAP32[at + 3] = buttons;
    HEAP32[at + 4] = dpad;
    return 1;
  },
});
