// The score server's pages: search as you type on the library page, and "试听" on a score's page.
// Everything else works without this file: the search form has its button, every list is a page.
//
// The player runs the in-page synth (FluidSynth built for WebAssembly, on an AudioWorklet) with
// the General MIDI SoundFont the server names, and sends it the score's note events (the MIDI
// messages auto-play sends, as the server computes them) through the synth's sequencer, which
// times them on the audio clock. It reports on its element what it did, for people who look and
// for the browser test: data-state, data-scheduled-notes (note-ons handed to the sequencer),
// data-peak (the loudest sample the analyser between synth and speakers has seen) and
// data-first-sound-ms (from the press of "试听" to the first sample that is not silent), and
// data-error, why it could not play; data-engine is "ready" once the synth is loaded.
'use strict';

(function () {
    // ---- Search as you type ----------------------------------------------------------------

    const SEARCH_PAUSE_MS = 250;

    function setUpSearch(form) {
        let timer = 0;
        let pending = null;
        let composing = false;

        // The address the form's button would open, without the fields left at their first
        // choice, as the server writes its own addresses.
        function addressOfForm() {
            const params = new URLSearchParams();
            for (const field of form.elements) {
                const atFirst = field.tagName === 'SELECT' && field.selectedIndex <= 0;
                if (field.name && field.name !== 'page' && field.value !== '' && !atFirst) {
                    params.append(field.name, field.value);
                }
            }
            const query = params.toString();
            return form.getAttribute('action') + (query ? '?' + query : '');
        }

        function refresh() {
            const address = addressOfForm();
            if (pending) {
                pending.abort();
            }
            pending = new AbortController();
            fetch(address, {signal: pending.signal, credentials: 'same-origin'})
                .then((reply) => (reply.ok ? reply.text() : Promise.reject(reply.status)))
                .then((html) => {
                    // The server's own page, parsed inertly: nothing in it runs.
                    const fresh = new DOMParser().parseFromString(html, 'text/html');
                    const results = document.getElementById('results');
                    const freshResults = fresh.getElementById('results');
                    if (results && freshResults) {
                        results.replaceWith(document.adoptNode(freshResults));
                        history.replaceState(null, '', address);
                    }
                })
                .catch(() => {});
        }

        function later() {
            if (composing) {
                return;
            }
            clearTimeout(timer);
            timer = setTimeout(refresh, SEARCH_PAUSE_MS);
        }

        // An input method composes a Chinese word key by key: search once it is chosen.
        form.addEventListener('compositionstart', () => { composing = true; });
        form.addEventListener('compositionend', () => { composing = false; later(); });
        form.addEventListener('input', later);
        form.addEventListener('change', later);
    }

    // ---- The player ------------------------------------------------------------------------

    const LEAD_MS = 20;           // from scheduling to the first event, so none is late
    const AHEAD_MS = 2000;        // events handed to the sequencer ahead of the playing position
    const PUMP_MS = 250;          // how often more are handed over and the bar moves
    const LISTEN_MS = 10;         // how often the analyser is read
    const SILENCE = 1e-4;         // a sample below this is silence
    const SYNTH_GAIN = 0.5;       // the program's built-in synth plays at this gain

    // One synth per page, made on the first "试听" (or earlier from the browser's cache).
    let context = null;
    let enginePromise = null;

    function loadScript(address) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = address;
            script.onload = resolve;
            script.onerror = () => reject(new Error(address));
            document.head.appendChild(script);
        });
    }

    function fetchBytes(address, init) {
        return fetch(address, init).then((reply) =>
            reply.ok ? reply.arrayBuffer() : Promise.reject(new Error(address + ' ' + reply.status)));
    }

    function audioContext() {
        if (!context) {
            const Context = window.AudioContext || window.webkitAudioContext;
            context = new Context();
        }
        return context;
    }

    // soundFont: a promise of the SoundFont's bytes, or nothing to fetch them.
    function loadEngine(player, soundFont) {
        if (enginePromise) {
            return enginePromise;
        }
        const data = player.dataset;
        const audio = audioContext();
        soundFont = soundFont || fetchBytes(data.soundfont);
        // The library's main-thread half loads while the worklet compiles the synth.
        const worklet = audio.audioWorklet.addModule(data.fluidsynth)
            .then(() => audio.audioWorklet.addModule(data.synthWorklet));
        enginePromise = Promise.all([loadScript(data.synthScript), worklet])
            .then(() => {
                const synth = new JSSynth.AudioWorkletNodeSynthesizer();
                synth.init(audio.sampleRate, {initialGain: SYNTH_GAIN});
                const node = synth.createAudioNode(audio);
                const analyser = audio.createAnalyser();
                analyser.fftSize = 2048;
                node.connect(analyser);
                analyser.connect(audio.destination);
                return soundFont
                    .then((bytes) => synth.loadSFont(bytes))
                    .then(() => synth.createSequencer())
                    .then((sequencer) => sequencer.registerSynthesizer(synth).then(() => ({
                        synth, sequencer, analyser,
                    })));
            });
        enginePromise.then(() => { data.engine = 'ready'; }, () => { enginePromise = null; });
        return enginePromise;
    }

    // A MIDI short message as the sequencer's event, or null for one it cannot send.
    function sequencerEvent(status, data1, data2) {
        const channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80: return {type: 'noteoff', channel, key: data1};
        case 0x90: return data2 > 0 ? {type: 'noteon', channel, key: data1, vel: data2}
                                    : {type: 'noteoff', channel, key: data1};
        case 0xA0: return {type: 'keypressure', channel, key: data1, value: data2};
        case 0xB0: return {type: 'controlchange', channel, control: data1, value: data2};
        case 0xC0: return {type: 'programchange', channel, preset: data1};
        case 0xD0: return {type: 'channelpressure', channel, value: data1};
        case 0xE0: return {type: 'pitchbend', channel, value: data1 | (data2 << 7)};
        default: return status === 0xFF ? {type: 'systemreset'} : null;
        }
    }

    function minutesAndSeconds(ms) {
        const seconds = Math.max(0, Math.floor(ms / 1000));
        return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
    }

    function setUpPlayer(player) {
        const data = player.dataset;
        const playButton = player.querySelector('.play');
        const stopButton = player.querySelector('.stop');
        const bar = player.querySelector('progress');
        const clock = player.querySelector('.clock');
        const status = player.querySelector('.status');
        let run = null; // the playback under way
        let notesPromise = null;

        function loadNotes() {
            if (!notesPromise) {
                notesPromise = fetch(data.events, {credentials: 'same-origin'})
                    .then((reply) => (reply.ok ? reply.json() : Promise.reject(reply.status)));
                notesPromise.catch(() => { notesPromise = null; });
            }
            return notesPromise;
        }

        function show(state, text) {
            data.state = state;
            status.textContent = text || '';
        }

        function showPosition(ms, endMs) {
            bar.max = endMs;
            bar.value = Math.min(ms, endMs);
            clock.textContent = minutesAndSeconds(ms) + ' / ' + minutesAndSeconds(endMs);
        }

        function silence(engine) {
            engine.sequencer.removeAllEvents();
            engine.synth.midiAllSoundsOff();
            engine.synth.midiSystemReset();
        }

        function finish(state, text) {
            if (run) {
                clearInterval(run.pump);
                clearInterval(run.listen);
                if (run.engine) {
                    silence(run.engine);
                }
                run = null;
            }
            playButton.disabled = false;
            stopButton.disabled = true;
            show(state, text);
        }

        // Hands the sequencer the events due before the position plus AHEAD_MS, and moves the bar.
        function pump(current) {
            current.engine.sequencer.getTick().then((tick) => {
                if (run !== current) {
                    return;
                }
                const position = tick - current.startTick;
                const horizon = position + AHEAD_MS;
                const events = current.notes.events;
                while (current.next < events.length && events[current.next][0] <= horizon) {
                    const [ms, statusByte, data1, data2] = events[current.next++];
                    const event = sequencerEvent(statusByte, data1, data2);
                    if (event) {
                        current.engine.sequencer.sendEventAt(
                            event, current.startTick + Math.round(ms), true);
                        if (event.type === 'noteon') {
                            data.scheduledNotes = String(Number(data.scheduledNotes) + 1);
                        }
                    }
                }
                showPosition(position, current.notes.endMs);
                if (position >= current.notes.endMs) {
                    finish('ended', data.textEnded);
                }
            });
        }

        // Reads what reaches the speakers: the loudest sample and when the first one sounded.
        function listen(current) {
            const samples = new Float32Array(current.engine.analyser.fftSize);
            current.engine.analyser.getFloatTimeDomainData(samples);
            let peak = Number(data.peak);
            for (const sample of samples) {
                peak = Math.max(peak, Math.abs(sample));
            }
            data.peak = String(peak);
            if (peak > SILENCE && !data.firstSoundMs) {
                data.firstSoundMs = String(Math.round(performance.now() - current.pressedAt));
            }
        }

        function play() {
            const pressedAt = performance.now();
            if (run) {
                finish('stopped');
            }
            // Browsers let a page sound only from a press: the context starts here.
            const resumed = audioContext().resume();
            const current = {pressedAt, engine: null, notes: null, next: 0, startTick: 0};
            run = current;
            data.scheduledNotes = '0';
            data.peak = '0';
            delete data.firstSoundMs;
            playButton.disabled = true;
            stopButton.disabled = false;
            show('loading', data.textLoading);
            Promise.all([loadEngine(player), loadNotes(), resumed])
                .then(([engine, loaded]) => {
                    if (run !== current) {
                        return null;
                    }
                    current.engine = engine;
                    current.notes = loaded;
                    silence(engine);
                    return engine.sequencer.getTick();
                })
                .then((tick) => {
                    if (run !== current || tick === null) {
                        return;
                    }
                    current.startTick = tick + LEAD_MS;
                    show('playing', data.textPlaying);
                    current.listen = setInterval(() => listen(current), LISTEN_MS);
                    current.pump = setInterval(() => pump(current), PUMP_MS);
                    pump(current);
                })
                .catch((error) => {
                    if (run === current) {
                        data.error = String(error);
                        finish('failed', data.textFailed);
                    }
                });
        }

        playButton.addEventListener('click', play);
        stopButton.addEventListener('click', () => finish('stopped'));
        player.hidden = false;
        show('idle');

        // When the synth and the SoundFont are in the browser's cache already, the synth is made
        // ready now from there (no request goes out), so that "试听" sounds at once.
        const warm = () => {
            const cached = fetchBytes(data.soundfont, {cache: 'only-if-cached', mode: 'same-origin'});
            cached.then(() => {
                if (!enginePromise) {
                    loadEngine(player, cached).catch(() => {});
                    loadNotes().catch(() => {});
                }
            }, () => {});
        };
        if (document.readyState === 'complete') {
            setTimeout(warm, 0);
        } else {
            window.addEventListener('load', () => setTimeout(warm, 0));
        }
    }

    const search = document.getElementById('search');
    if (search && window.fetch && window.DOMParser) {
        setUpSearch(search);
    }
    const player = document.getElementById('player');
    if (player && window.fetch && (window.AudioContext || window.webkitAudioContext)) {
        setUpPlayer(player);
    }
})();
