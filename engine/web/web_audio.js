// Sound for the browser backend through Web Audio: one looping music source and effects, each
// effect at the effects volume times its own gain. Browsers start sound only after the player
// has touched the page: until then the music asked for is remembered (and starts with the
// first touch) and effects are dropped. Files are read from the game's file system and decoded
// by the browser; a file it cannot decode is named once in the console and stays silent.
// window.quillorAudio tells what is playing (the page's tests read it).
mergeInto(LibraryManager.library, {
  $QuillorAudio__postset: 'QuillorAudio.init();',
  $QuillorAudio: {
    ctx: null, music: null, musicGain: null, effectsGain: null,
    buffers: {}, effects: {}, failed: {},
    state: {unlocked: false, musicFile: '', musicLoop: false, musicPlaying: false, musicVolume: 1,
            effectsVolume: 1, effectsPlayed: 0, effectsDropped: 0, decodeErrors: 0, away: false, running: false},
    init: function() {
      if (typeof window === 'undefined') return;
      window.quillorAudio = QuillorAudio.state;
      var unlock = function() {
        var A = QuillorAudio;
        if (!A.ctx) {
          var C = window.AudioContext || window.webkitAudioContext;
          if (!C) return;
          A.ctx = new C();
          A.musicGain = A.ctx.createGain();
          A.musicGain.gain.value = A.state.musicVolume;
          A.musicGain.connect(A.ctx.destination);
          A.effectsGain = A.ctx.createGain();
          A.effectsGain.gain.value = A.state.effectsVolume;
          A.effectsGain.connect(A.ctx.destination);
        }
        if (A.state.away) return;
        A.ctx.resume().then(function() {
          A.state.running = A.ctx.state === 'running';
          if (A.state.unlocked) return;
          A.state.unlocked = true;
          if (A.state.musicFile && A.state.musicWanted) A.startMusic();
        });
      };
      ['pointerdown', 'touchstart', 'keydown'].forEach(function(type) {
        window.addEventListener(type, unlock, {capture: true});
      });
    },
    buffer: function(path) {
      var A = QuillorAudio;
      if (!A.buffers[path]) {
        // A sound still on its way (the engine, not finding it, hands on its bare name) is read
        // from the game's folder once the page has written the sounds there.
        var here = FS.analyzePath(path).exists;
        var arrived = here || !Module.quillorSound ? Promise.resolve() : Module.quillorSound;
        A.buffers[path] = arrived.then(function() {
          return new Promise(function(resolve, reject) {
            var bytes, file = here || path.charAt(0) === '/' ? path : '/assets/' + path;
            try { bytes = FS.readFile(file); } catch (e) { reject(new Error('cannot read')); return; }
            var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
            A.ctx.decodeAudioData(copy, resolve, function(e) { reject(e || new Error('cannot decode')); });
          });
        });
        A.buffers[path].catch(function(e) {
          if (A.failed[path]) return;
          A.failed[path] = true;
          A.state.decodeErrors++;
          console.warn('quillor: ' + path + ': sound not played: ' + (e && e.message ? e.message : e));
        });
      }
      return A.buffers[path];
    },
    startMusic: function() {
      var A = QuillorAudio, path = A.state.musicFile, loop = A.state.musicLoop;
      A.stopMusic();
      A.state.musicWanted = true;
      A.buffer(path).then(function(buf) {
        if (A.state.musicFile !== path || !A.state.musicWanted || A.music) return;
        var src = A.ctx.createBufferSource();
        src.buffer = buf;
        src.loop = loop;
        src.connect(A.musicGain);
        src.onended = function() { if (A.music === src) { A.music = null; A.state.musicPlaying = false; } };
        src.start();
        A.music = src;
        A.state.musicPlaying = true;
      }, function() {});
    },
    stopMusic: function() {
      var A = QuillorAudio;
      A.state.musicWanted = false;
      if (A.music) { try { A.music.stop(); } catch (e) {} }
      A.music = null;
      A.state.musicPlaying = false;
    },
  },

  quillor_audio_music_play__deps: ['$QuillorAudio'],
  quillor_audio_music_play: function(path, loop) {
    var A = QuillorAudio;
    A.state.musicFile = UTF8ToString(path);
    A.state.musicLoop = !!loop;
    A.state.musicWanted = true;
    if (A.state.unlocked) A.startMusic();
  },
  quillor_audio_music_stop__deps: ['$QuillorAudio'],
  quillor_audio_music_stop: function() { QuillorAudio.stopMusic(); },
  quillor_audio_music_volume__deps: ['$QuillorAudio'],
  quillor_audio_music_volume: function(v) {
    var A = QuillorAudio;
    A.state.musicVolume = Math.min(1, Math.max(0, v));
    if (A.musicGain) A.musicGain.gain.value = A.state.musicVolume;
  },
  quillor_audio_effect_play__deps: ['$QuillorAudio'],
  quillor_audio_effect_play: function(id, path, loop, gain) {
    var A = QuillorAudio;
    if (!A.state.unlocked) { A.state.effectsDropped++; return; }
    var file = UTF8ToString(path);
    A.buffer(file).then(function(buf) {
      var src = A.ctx.createBufferSource(), g = A.ctx.createGain();
      src.buffer = buf;
      src.loop = !!loop;
      g.gain.value = Math.min(1, Math.max(0, gain));
      src.connect(g);
      g.connect(A.effectsGain);
      src.onended = function() { if (A.effects[id] === src) delete A.effects[id]; };
      src.start();
      A.effects[id] = src;
      A.state.effectsPlayed++;
    }, function() {});
  },
  quillor_audio_effect_stop__deps: ['$QuillorAudio'],
  quillor_audio_effect_stop: function(id) {
    var A = QuillorAudio, src = A.effects[id];
    if (src) { try { src.stop(); } catch (e) {} delete A.effects[id]; }
  },
  quillor_audio_effects_volume__deps: ['$QuillorAudio'],
  quillor_audio_effects_volume: function(v) {
    var A = QuillorAudio;
    A.state.effectsVolume = Math.min(1, Math.max(0, v));
    if (A.effectsGain) A.effectsGain.gain.value = A.state.effectsVolume;
  },
  // The page hidden (another tab, the phone's home screen): all sound stops where it is, and
  // goes on from there when the page shows again.
  quillor_audio_away__deps: ['$QuillorAudio'],
  quillor_audio_away: function(away) {
    var A = QuillorAudio;
    A.state.away = !!away;
    if (!A.ctx) return;
    var done = function() { A.state.running = A.ctx.state === 'running'; };
    (away ? A.ctx.suspend() : A.state.unlocked ? A.ctx.resume() : Promise.resolve()).then(done, done);
  },
  quillor_audio_end__deps: ['$QuillorAudio'],
  quillor_audio_end: function() {
    var A = QuillorAudio;
    A.stopMusic();
    for (var id in A.effects) { try { A.effects[id].stop(); } catch (e) {} }
    A.effects = {};
  },
});
