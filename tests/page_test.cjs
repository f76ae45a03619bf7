// The page in a browser, worked as people work it (tools/page_driver's
// drivePage() measures, the cases here judge): at device pixel ratios 1 and
// 2, on a phone's screen, paused and played from the keyboard, started on a
// device that asks for reduced motion, with its WebGL context taken away and
// given back, hidden in a background tab (paused, and played while hidden)
// and shown again, opened in one, in Firefox, and
// with no WebGL, no JavaScript or no shader program that links (at the
// start, or once the context is given back); in each, also as assistive
// technology gets it (axe-core, the accessibility tree, focus seen, zoom);
// and the page's layer asked for more than it takes. Each case is a CTest
// test (tests/page.cmake):
//
//   node tests/page_test.cjs --list       NAME LABEL [frames], a line a case
//   node tests/page_test.cjs --page FILE --layer-page FILE --artifacts DIR --description TEXT [--case NAME]
//
// A case with frames writes the canvas copies and the trace to DIR/NAME,
// which page_frames_test.cpp compares with the program's own frames and
// trace: frames.txt, a first line "RATIO RESTORED" (the device pixel ratio,
// and how many trace lines had come when the context came back, 0 where it
// was not lost), then a line "FILE BEFORE DRAWN" a copy, and trace.txt.
'use strict';

const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { describe, it, before } = require('node:test');
const { parseArgs } = require('util');

const pages = [
    // Pictured playing, and as by the browser's zoom to 200 %.
    { name: 'devicePixelRatio1', looks: [['playing', 'start'], ['zoomed', 'start', 2]] },
    { name: 'devicePixelRatio2', scale: 2 },
    // A screen narrower than the picture and the trace side by side.
    { name: 'phone', scale: 2, viewport: { width: 320, height: 568 }, reducedMotion: true, narrow: true,
      looks: [['phone', 'start']] },
    { name: 'keyboardPause', pauseAt: 1.5, looks: [['paused', 'paused']] },
    { name: 'reducedMotion', reducedMotion: true, looks: [['reducedMotion', 'start']] },
    { name: 'contextLostAndRestored', loseContextAt: 1.5, looks: [['contextLost', 'context lost']] },
    // Paused, hidden, played while still hidden (the ticks wait for the last
    // hold to go), and shown.
    { name: 'hiddenTab', pauseAt: 1.5, hideAt: 2 },
    { name: 'openedInBackgroundTab', startHidden: true },
    { name: 'firefox', browser: 'firefox' },
].map((run) => ({ ...run, name: `Page.${run.name}`, frames: true }));
// Where the browser lacks what the page needs, from the start or once it
// gives back a context it took away: the words the page shows instead of
// the picture, whether the picture is still described for a screen reader
// (without WebGL there is none to describe), and what the page's OpenGL
// says on the console.
const noWebGLWords = ['WebGL', 'reload this page'];
const notLinked = 'error: The page cannot draw: its shaders do not link.';
const lacking = [
    { name: 'chromium', noWebGL: true, says: noWebGLWords, looks: [['noWebGL', 'end']] },
    { name: 'firefox', browser: 'firefox', noWebGL: true, says: noWebGLWords },
    { name: 'noJavaScript', noJavaScript: true, says: ['switch JavaScript on'], pictureDescribed: true },
    { name: 'shaderNotLinked', failShaderLink: true, says: noWebGLWords, console: notLinked },
    { name: 'shaderNotLinkedWhenRestored', failShaderLink: true, loseContextAt: 1.5, says: noWebGLWords,
      console: notLinked },
].map((run) => ({ ...run, name: `PageWithout.${run.name}` }));
// What Morvane never asks of the page's GLUT and OpenGL, asked by a page of
// the tests' own (--layer-page: tests/page_layer_limits.cpp) as its
// address names it: the most they take works, and one thing more stops
// the program, with the layer's message on the console, before any timer
// fires or any frame is drawn.
const layer = [{ name: 'PageLayer.refusesWhatTheProgramNeverAsks', layer: true }];
const refusals = {
    ninthTimer: 'The page\'s GLUT keeps at most eight timers armed at once.',
    otherPrimitive: 'The page\'s OpenGL draws no primitive but GL_QUADS.',
    quad65: 'The page\'s OpenGL draws at most 64 quads in one glBegin/glEnd.',
    vertexOutside: 'The page\'s OpenGL takes no glVertex2f outside glBegin/glEnd.',
};

const tickPeriod = 50;
const onlyLiveRegion = ['p#notice status polite'];
const leastZoom = 2;
const icon = path.join(__dirname, '..', 'icons', '32x32', 'morvane.png');

// What assistive technology is given, in each state the page was brought to:
// axe-core's WCAG 2.0, 2.1 and 2.2 A and AA rules find nothing (it runs in
// the page, so not without JavaScript); in the accessibility tree, the
// notice is the one part read out as it changes, politely, as a status, and
// (in Chromium's, read whole) every control and region has a name; the page
// is in English; each of the tabStops elements Tab reaches looks different
// focused; and on a phone (Chromium as one) a pinch zooms the page to at
// least twice its size.
function assistiveTechnologyCases(run, result, states, tabStops) {
    const seen = (what) => Object.fromEntries(states().map((state) => [state, (result.states[state] || {})[what]]));
    const each = (value) => Object.fromEntries(states().map((state) => [state, value]));
    const chromium = run.browser !== 'firefox';
    it('passes axe-core\'s rules in each state', () => {
        assert.deepStrictEqual(seen('axe'), each(run.noJavaScript ? undefined : []));
    });
    it('reads out only the notice as it changes, and names every control and region', () => {
        assert.deepStrictEqual(seen('announced'), each(onlyLiveRegion), 'what is read out as it changes');
        assert.deepStrictEqual(seen('unnamed'), each(chromium ? [] : undefined), 'unnamed in the tree');
    });
    it('is in English, and shows where the focus is', () => {
        assert.strictEqual(result.language, 'en');
        assert.strictEqual(result.focus.stops.length, tabStops, `Tab reached ${result.focus.stops}`);
        assert.deepStrictEqual(result.focus.unseen, [], 'no focus seen on these');
    });
    if (run.narrow && chromium) {
        it('zooms when pinched on a phone', () => {
            assert.ok(result.pinchZoom >= leastZoom, `the page pinched on a phone zoomed to ${result.pinchZoom}`);
        });
    }
}

// The page is valid HTML as built and as the browser serialises it in each
// state it was brought to: html-validate's recommended rules and those for
// a whole document (its headings' outline among them), where the
// doctype is in lower case, as the HTML standard writes it, and the trace
// panel may be a <pre> with the role of a region (its lines kept as they
// are), not a <section>. Its Content-Security-Policy gives Google's
// csp_evaluator nothing to say above information, and allows no more than
// web/seal_page.cjs says: its own scripts and style by their hashes,
// WebAssembly, data: images, and fetches from data: and its own site.
const validation = { extends: ['html-validate:recommended', 'html-validate:document'],
                     rules: { 'doctype-style': ['error', { style: 'lowercase' }],
                              'prefer-native-element': ['error', { exclude: ['region'] }] } };
const policyNeeded = { 'default-src': ["'none'"], 'script-src': ['HASH', "'wasm-unsafe-eval'"], 'style-src': ['HASH'],
                       'connect-src': ['data:', "'self'"], 'img-src': ['data:'], 'base-uri': ["'none'"],
                       'form-action': ["'none'"] };

function documentCases(result, options) {
    const { installed } = require('../tools/page_driver/drive_page.cjs');
    it('is valid HTML as built and as the browser has it in each state', async () => {
        const validator = new (installed('html-validate').HtmlValidate)(validation);
        const pages = { built: fs.readFileSync(options.page, 'utf8') };
        for (const [state, { html }] of Object.entries(result.states)) {
            pages[state] = html;
        }
        const errors = {};
        for (const [state, html] of Object.entries(pages)) {
            const report = await validator.validateString(html);
            errors[state] = report.results.flatMap((file) => file.messages).filter((message) => message.severity === 2)
                .map((message) => `${message.ruleId} at ${message.line}:${message.column}: ${message.message}`);
        }
        assert.deepStrictEqual(errors, Object.fromEntries(Object.keys(pages).map((state) => [state, []])));
    });
    it('keeps a policy that allows only what the page needs', () => {
        const { CspParser } = installed('csp_evaluator/dist/parser.js');
        const { CspEvaluator, Severity } = { ...installed('csp_evaluator/dist/evaluator.js'),
                                             ...installed('csp_evaluator/dist/finding.js') };
        const policy = new CspParser(result.policy).csp;
        const findings = new CspEvaluator(policy).evaluate().filter((finding) => finding.severity < Severity.INFO);
        assert.deepStrictEqual(findings.map((finding) => `${finding.directive}: ${finding.description}`), []);
        const hash = /^'sha256-[A-Za-z0-9+/]{43}='$/;
        const allowed = Object.entries(policy.directives).map(([name, values]) =>
            [name, [...new Set(values.map((value) => (hash.test(value) ? 'HASH' : value)))]]);
        assert.deepStrictEqual(Object.fromEntries(allowed), policyNeeded);
    });
}

// The canvas copies and the trace, for page_frames_test.cpp.
function writeFrames(folder, run, result) {
    fs.rmSync(folder, { recursive: true, force: true });
    fs.mkdirSync(folder, { recursive: true });
    const index = [`${run.scale || 1} ${result.events['context restored'] || 0}`];
    result.frames.forEach((frame, i) => {
        const name = `frame-${String(i).padStart(2, '0')}.png`;
        fs.writeFileSync(path.join(folder, name), Buffer.from(frame.png.split(',')[1], 'base64'));
        index.push(`${name} ${frame.before} ${frame.drawn}`);
    });
    fs.writeFileSync(path.join(folder, 'frames.txt'), `${index.join('\n')}\n`);
    fs.writeFileSync(path.join(folder, 'trace.txt'), result.trace.map((line) => `${line}\n`).join(''));
}

function pageRun(run, options) {
    const seen = {};
    before(async () => {
        const { drivePage } = require('../tools/page_driver/drive_page.cjs');
        const looks = path.join(options.artifacts, 'looks');
        fs.mkdirSync(looks, { recursive: true });
        (run.looks || []).forEach(([name]) => fs.rmSync(path.join(looks, `${name}.png`), { force: true }));
        Object.assign(seen, await drivePage({ ...run, page: options.page, seconds: 5, measure: true }));
        if (run.frames) {
            writeFrames(path.join(options.artifacts, run.name), run, seen);
        }
        Object.entries(seen.looks).forEach(([name, png]) => fs.writeFileSync(path.join(looks, `${name}.png`), png));
    });
    return seen;
}

function pageCase(run, options) {
    const result = pageRun(run, options);
    const facts = () => result.facts;
    const events = () => result.events;
    const startedPaused = () => 'played' in events() && !('paused' in events());
    const startedHidden = () => 'shown' in events() && !('hidden' in events());

    // Held by the person (paused, then played) or by the browser (the tab
    // hidden, then shown): no line while held, and the next one a period
    // after the hold ends. A busy machine only delays that tick (CI saw
    // 262 ms); a page that re-armed it with a wrong delay, or left it to
    // something else to wake, is a second or more late. A page opened in a
    // background tab ticks once shown; a context given back is drawn in at
    // once, not up to a tick later.
    it('ticks a period apart at least, and never while held', () => {
        assert.ok(facts().shortestGap >= 0.9 * tickPeriod, `ticks ${facts().shortestGap} ms apart`);
        for (const [event, linesWhileHeld, gapAfter] of [['paused', 'linesBetweenFirstClicks', 'gapAfterLastClick'],
                                                        ['hidden', 'linesWhileHidden', 'gapAfterShown']]) {
            if (event in events()) {
                assert.strictEqual(facts()[linesWhileHeld], 0, `lines came while the page was ${event}`);
                assert.ok(facts()[gapAfter] >= 0.9 * tickPeriod && facts()[gapAfter] <= 20 * tickPeriod,
                          `the next tick came ${facts()[gapAfter]} ms after the page was no longer ${event}`);
            }
        }
        if (startedPaused()) {
            assert.strictEqual(facts().linesBeforeFirstClick, 0, 'lines came before Play was pressed');
        }
        if (startedHidden()) {
            assert.strictEqual(facts().linesWhileHidden, 0, 'lines came before the page opened hidden was shown');
        }
        if ('context lost' in events()) {
            assert.ok(events()['context restored'] - events()['context lost'] >= 10,
                      'the trace stopped while the context was lost');
            assert.ok(facts().drawnWhenRestored, 'no frame was drawn when the context came back');
        }
    });

    // The button names what pressing it does. The notice over the picture
    // says why it waits when it starts under reduced motion, and that the
    // trace goes on while the browser has taken the graphics away; at any
    // other time it says nothing; a button it says to press is offered
    // then. Whatever it says, it moves nothing: the trace stays where it was
    // at the start.
    it('says what the button does and why the picture waits, and moves nothing', () => {
        const noticeSays = { start: startedPaused() ? 'reduced motion' : '', 'context lost': 'The trace goes on' };
        assert.ok('start' in result.states, 'the driver did not read the button');
        // The states in the order they came: paused from Pause (or the start) to Play.
        let paused = startedPaused();
        for (const [state, { button, notice, traceAt, offered }] of Object.entries(result.states)) {
            for (const [, named] of notice.matchAll(/\bpress (?:the )?(\w+)/gi)) {
                assert.ok(offered.includes(named), `the notice at ${state} names ${named}; offered: ${offered}`);
            }
            if (state === 'end') {
                continue;
            }
            paused = state === 'paused' || (paused && state !== 'played');
            assert.strictEqual(button, paused ? 'Play' : 'Pause', `the button's words at ${state}`);
            const wanted = noticeSays[state] || '';
            assert.ok(wanted ? notice.includes(wanted) : notice === '', `the notice at ${state} says "${notice}"`);
            assert.strictEqual(traceAt, result.states.start.traceAt, `the trace panel moved at ${state}`);
        }
    });

    // In a tab or a bookmark: the page's title, and Morvane's 32 pixel icon,
    // the PNG itself byte for byte.
    it('has Morvane\'s title and icon', () => {
        assert.strictEqual(result.title, 'Morvane');
        assert.ok(Buffer.from(result.favicon.split(',')[1] || '', 'base64').equals(fs.readFileSync(icon)),
                  'the favicon is not Morvane\'s');
    });

    // The panel shows the trace newest first; fed 350 more lines, it keeps
    // the last 300 of them, the newest on top. Someone reading older lines
    // reaches it with Tab, scrolls it from the keyboard, and keeps the line
    // they read in view while ticks come. What the page says, shown or given
    // to search engines and screen readers, names that many lines, and the
    // tick's period.
    it('shows the trace newest first, and keeps the line read in view', () => {
        for (const [unit, measured] of [['ms', tickPeriod], ['lines', facts().panelLinesAfterFeed]]) {
            const stated = [...`${result.text}\n${result.said}`.matchAll(new RegExp(`(\\d+) ${unit}\\b`, 'g'))];
            assert.ok(stated.length > 0 && stated.every(([, n]) => Number(n) === measured), `${stated} (${measured})`);
        }
        assert.ok(facts().panelShowsTraceNewestFirst, 'the panel does not show the trace newest first');
        assert.deepStrictEqual([facts().panelLinesAfterFeed, facts().panelTopAfterFeed,
                                facts().panelBottomAfterFeed], [300, 1350, 1051]);
        assert.ok(facts().panelReachedByTab, 'Tab does not reach the panel');
        assert.ok(facts().panelScrolledByKeyboard, 'Page Down does not scroll the panel');
        assert.ok(facts().linesWhileReading >= 2, `${facts().linesWhileReading} lines came while reading`);
        assert.ok(facts().lineReadKeptInView, 'new lines moved the line being read');
    });

    // On any screen: no sideways scrolling, the whole canvas in view, the
    // trace beside the picture or, on a narrow screen, below it, and the
    // picture described in words for a screen reader; and on load nothing
    // said on the console, nothing moved, the policy holds.
    it('fits the screen, stays quiet and keeps its policy', () => {
        assert.strictEqual(facts().sidewaysScroll, 0);
        assert.strictEqual(facts().canvasOutsideView, 0);
        assert.ok(facts()[run.narrow ? 'traceBelowPicture' : 'traceBesidePicture'], 'the trace panel is misplaced');
        // Screen readers hear the picture as the program's description,
        // which the manual page's check tries on the program.
        assert.strictEqual(facts().pictureLabel, options.description, 'the picture is not described');
        assert.deepStrictEqual([result.console, result.pageErrors], [[], []], 'said on the console');
        assert.ok(facts().inlineScriptBlocked, 'an inline script ran');
        assert.strictEqual(facts().policyViolationsBeforeCheck, 0);
        assert.ok(facts().layoutShift < 0.01, `layout shift ${facts().layoutShift}`);  // Firefox's: -1, none measured
        assert.ok(facts().pauseOffered, 'no pause button');
    });

    // In each state the page was brought to; the pause button and the trace
    // panel reached with Tab.
    documentCases(result, options);
    const { heldStates } = require('../tools/page_driver/drive_page.cjs');
    assistiveTechnologyCases(run, result, () => ['start', ...heldStates.filter((state) => state in events()), 'end'],
                             2);
}

// Said in words where the picture would be, with what to do about it; no
// pause button, nothing thrown; no trace, or none after the context came
// back (its timers stopped with the program), and until then the trace
// went on; the trace panel the one element Tab reaches.
function lackingCase(run, options) {
    const result = pageRun(run, options);
    it('says so instead of the picture, and stops', () => {
        for (const words of run.says) {
            assert.ok(result.text.includes(words), `the page says: ${result.text.slice(0, 160)}`);
        }
        assert.strictEqual(result.facts.pictureLabel !== '', Boolean(run.pictureDescribed), 'the description');
        assert.ok(!result.facts.pauseOffered, 'a pause button is offered');
        assert.deepStrictEqual(result.pageErrors, []);
        if (run.console) {
            assert.ok(result.console.includes(run.console), `the console: ${result.console}`);
        }
        const { 'context lost': lost = 0, 'context restored': restored = 0 } = result.events;
        assert.ok(restored - lost >= (run.loseContextAt ? 10 : 0), 'the trace stopped while the context was lost');
        assert.strictEqual(result.trace.length, restored, 'lines came after the program stopped');
    });
    documentCases(result, options);
    assistiveTechnologyCases(run, result, () => ['end'], 1);
}

// Eight timers armed at once and 64 quads in one glBegin/glEnd are taken;
// two redisplays before a frame draw one frame; glutMainLoop does not
// return. One timer, quad or primitive more, or a vertex outside
// glBegin/glEnd, stops the program with the layer's message.
function layerCase(run, options) {
    const requests = ['', ...Object.keys(refusals)];
    const results = {};
    before(async () => {
        const { drivePage } = require('../tools/page_driver/drive_page.cjs');
        const pages = requests.map((request) => `${options.layerPage}#${request}`);
        (await drivePage({ pages, seconds: 0.5 })).forEach((result, i) => { results[requests[i]] = result; });
    });
    it('takes the most it says it takes', () => {
        const result = results[''];
        const timers = Array.from({ length: 8 }, (_, i) => `timer ${i + 1}`);
        assert.deepStrictEqual([...result.trace].sort(), ['asked', 'asking', 'drawn', ...timers]);
        assert.deepStrictEqual([result.console, result.pageErrors], [[], []], 'said on the console');
    });
    for (const [request, message] of Object.entries(refusals)) {
        it(`stops at ${request}, saying why`, () => {
            const result = results[request];
            assert.ok(result.console.includes(`error: ${message}`), `the console: ${result.console}`);
            assert.deepStrictEqual(result.trace, ['asking']);
        });
    }
}

// The whole page as a person sees it, in each state the cases above picture
// it in (their looks), against the pictures kept in page_looks/RELEASE/ for
// the Debian release (code name) they were made on; a picture that differs
// is written beside the case's, with the pixels that differ in red
// (NAME-diff.png). Browsers and fonts draw the page a little differently
// from release to release: where there are no pictures for this release,
// this case says so and CTest reports it skipped (page.cmake). Pictures
// follow a browser's update as any change of the page's looks does: run
// scripts/web --references (which runs this case with MORVANE_REFRESH_LOOKS
// set, to keep every picture afresh), look at each picture, and commit them.
const made = 'scripts/web --references makes them again: look at each, then commit them';

function looksCase(run, options) {
    const { installed } = require('../tools/page_driver/drive_page.cjs');
    const { PNG } = installed('pngjs');
    const release = fs.readFileSync('/etc/os-release', 'utf8').match(/^VERSION_CODENAME=(.*)$/m)[1];
    const kept = path.join(__dirname, 'page_looks', release);
    const pictured = path.join(options.artifacts, 'looks');
    const names = runs.flatMap((run) => (run.looks || []).map(([name]) => `${name}.png`)).sort();
    if (process.env.MORVANE_REFRESH_LOOKS) {
        it('keeps each picture afresh', () => {
            fs.rmSync(kept, { recursive: true, force: true });
            fs.mkdirSync(kept, { recursive: true });
            names.forEach((name) => fs.copyFileSync(path.join(pictured, name), path.join(kept, name)));
            console.log(`kept ${names.length} pictures in ${kept}`);
        });
        return;
    }
    const skip = !fs.existsSync(kept) && `no reference pictures for Debian ${release} in ${kept}: ${made}`;
    it('keeps a picture of each state, and of no other', { skip }, () => {
        assert.deepStrictEqual(fs.readdirSync(kept).sort(), names);
    });
    for (const name of names) {
        it(`looks as before: ${name}`, { skip }, () => {
            const read = (folder) => PNG.sync.read(fs.readFileSync(path.join(folder, name)));
            const [before, now] = [read(kept), read(pictured)];
            const { width, height } = before;
            const diff = new PNG({ width, height });
            const diffFile = path.join(pictured, name.replace(/[.]png$/, '-diff.png'));
            fs.rmSync(diffFile, { force: true });
            const differ = now.width !== width || now.height !== height ? `it is ${now.width}x${now.height}` :
                `${installed('pixelmatch').default(before.data, now.data, diff.data, width, height)} pixels differ`;
            if (/^[1-9]/.test(differ)) {
                fs.writeFileSync(diffFile, PNG.sync.write(diff));
            }
            assert.strictEqual(differ, '0 pixels differ', `${path.join(pictured, name)} is not the ` +
                               `${width}x${height} one kept; if only the browser or its fonts changed, ${made}`);
        });
    }
}

const { values } = parseArgs({ options: { list: { type: 'boolean' }, case: { type: 'string' },
                                          page: { type: 'string' }, 'layer-page': { type: 'string' },
                                          artifacts: { type: 'string' }, description: { type: 'string' } } });
const runs = [...pages, ...lacking, ...layer, { name: 'Page.looksAsBefore', compare: true }];
if (values.list) {
    for (const run of runs) {
        const kinds = ['frames', 'looks', 'compare'].filter((kind) => run[kind]);
        console.log([run.name, run.browser || 'chromium', ...kinds].join(' '));
    }
} else {
    const options = { page: values.page || process.env.MORVANE_WEB_PAGE, layerPage: values['layer-page'],
                      artifacts: values.artifacts || '.', description: values.description };
    assert.ok(options.page, '--page FILE or MORVANE_WEB_PAGE names the page');
    const chosen = runs.filter((run) => !values.case || run.name === values.case);
    assert.ok(chosen.length > 0, `no case ${values.case}`);
    for (const run of chosen) {
        assert.ok(options.layerPage || !run.layer, `--layer-page FILE names the page ${run.name} opens`);
        const judge = run.compare ? looksCase : run.layer ? layerCase : run.says ? lackingCase : pageCase;
        describe(run.name, () => judge(run, options));
    }
}
