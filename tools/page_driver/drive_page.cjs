// Opens the page in Debian's chromium, headless, with WebGL drawn by
// SwiftShader in software (or in Debian's Firefox ESR, which needs an X
// display for WebGL), works it as a person would, and measures what it does.
// The page's checks (tests/page_test.cjs) call drivePage() and judge what it
// returns; its command line runs the page for people and the other checks:
//
//   node drive_page.cjs --page FILE [--browser chromium|firefox] [--seconds S]
//                       [--screenshot FILE] [--bench]
//
// prints every trace line the page prints on standard output as it comes,
// and nothing else. With --seconds it stops that long after the first tick
// (otherwise on SIGTERM); --screenshot FILE writes a picture of the whole
// page at the end; --bench also runs a bare 50 ms timer chain in the same
// browser for as long, and prints the time of each tick of both instead of
// the trace, a line each: "page MS" or "floor MS".
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { parseArgs } = require('util');

// Installed beside this script from its lock file, not with the system.
function installed(name) {
    try {
        return require(name);
    } catch (error) {
        throw new Error(`${error.message}\ninstall the driver first: npm ci --ignore-scripts in ${__dirname} ` +
                        '(scripts/web --check does)');
    }
}

const browsers = {
    chromium: {
        browser: 'chrome',
        executablePath: '/usr/bin/chromium',
        // Only Debian's DejaVu fonts, whatever else is installed.
        env: { ...process.env, FONTCONFIG_FILE: path.join(__dirname, 'fonts.conf') },
        args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--disable-quic', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
               // Page Down moves the trace panel at once: an animated scroll
               // that a tick's new text interrupts before it has moved
               // leaves the panel where it was, on a busy machine now and then.
               '--disable-smooth-scrolling'],
        noWebGL: { args: ['--disable-webgl'] },
    },
    firefox: {
        browser: 'firefox',
        executablePath: '/usr/bin/firefox-esr',
        args: [],
        noWebGL: { extraPrefsFirefox: { 'webgl.disabled': true } },
    },
};

// Runs in the page before its own scripts. The canvas keeps what was drawn
// (WebGL clears it after each frame otherwise, and a copy taken between
// frames would be black), and how many trace lines had come when its last
// frame was begun (by clearing it) is noted; every line given to the page's
// print is recorded with its time and text and handed to the driver (the
// page's own print is kept, to feed it lines of the driver's at the end);
// clicks (a button pressed from the keyboard clicks too), layout shifts and
// policy violations are counted. With failShaderLink, no shader program
// links, as in a browser whose graphics driver cannot compile the page's:
// from the start ('always') or once a context taken away is given back
// ('restored').
function instrumentPage(failShaderLink) {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
        return getContext.call(this, type, Object.assign({}, attributes, { preserveDrawingBuffer: true }));
    };
    window.linesWhenDrawn = 0;
    const clear = WebGLRenderingContext.prototype.clear;
    WebGLRenderingContext.prototype.clear = function (mask) {
        window.linesWhenDrawn = window.traceTimes.length;
        return clear.call(this, mask);
    };
    if (failShaderLink) {
        window.shaderLinkFails = failShaderLink === 'always';
        const parameter = WebGLRenderingContext.prototype.getProgramParameter;
        WebGLRenderingContext.prototype.getProgramParameter = function (program, name) {
            return name === this.LINK_STATUS && window.shaderLinkFails ? false : parameter.call(this, program, name);
        };
    }
    window.traceTimes = [];
    window.traceTexts = [];
    window.clickTimes = [];
    window.layoutShift = 0;
    window.policyViolations = 0;
    document.addEventListener('click', () => window.clickTimes.push(performance.now()), true);
    document.addEventListener('securitypolicyviolation', () => ++window.policyViolations);
    if (typeof PerformanceObserver !== 'undefined' &&
        (PerformanceObserver.supportedEntryTypes || []).includes('layout-shift')) {
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
                if (!entry.hadRecentInput) {
                    window.layoutShift += entry.value;
                }
            }
        }).observe({ type: 'layout-shift', buffered: true });
    } else {
        window.layoutShift = -1;
    }
    let module;
    Object.defineProperty(window, 'Module', {
        configurable: true,
        get() { return module; },
        set(value) {
            if (value && value.print && !value.print.traced) {
                const print = value.print;
                window.pagePrint = print;
                value.print = function (text) {
                    window.traceTimes.push(performance.now());
                    window.traceTexts.push(text);
                    window.traceLine(text);
                    print(text);
                };
                value.print.traced = true;
            }
            module = value;
        },
    });
}

// What the page's layout, policy and pace came to at the end. Runs in the
// page; times in milliseconds, -1 where what they follow did not happen.
async function pageFacts(scripting) {
    const root = document.documentElement;
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    const pause = document.getElementById('pause');
    const gaps = window.traceTimes.slice(1).map((time, i) => time - window.traceTimes[i]);
    const clicks = window.clickTimes;
    const lastClick = clicks[clicks.length - 1];
    const firstAfterClick = window.traceTimes.find((time) => time > lastClick);
    const firstAfterShown = window.traceTimes.find((time) => time > window.shownAt);
    const linesBetween = (from, to) => window.traceTimes.filter((time) => time > from && time < to).length;
    // The policy is in force if an inline script added now does not run.
    // (Without JavaScript no script runs, and no timer either.)
    window.inlineScriptRan = 0;
    if (scripting) {
        const script = document.createElement('script');
        script.textContent = 'window.inlineScriptRan = 1;';
        document.body.appendChild(script);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const panel = document.getElementById('trace').getBoundingClientRect();
    const label = document.getElementById('canvas').getAttribute('aria-label') || '';
    return {
        sidewaysScroll: root.scrollWidth - root.clientWidth,
        traceBelowPicture: panel.top >= canvas.bottom,
        traceBesidePicture: panel.left >= canvas.right && panel.top < canvas.bottom,
        pictureLabel: label,
        canvasOutsideView: Math.max(0, -canvas.left) + Math.max(0, canvas.right - root.clientWidth) +
            Math.max(0, -canvas.top),
        layoutShift: window.layoutShift,
        inlineScriptBlocked: !window.inlineScriptRan,
        policyViolationsBeforeCheck: window.policyViolations - (window.inlineScriptRan ? 0 : 1),
        pauseOffered: pause.offsetParent !== null && getComputedStyle(pause).visibility === 'visible',
        shortestGap: gaps.length ? Math.min(...gaps) : -1,
        gapAfterLastClick: firstAfterClick === undefined ? -1 : firstAfterClick - lastClick,
        // Counted in the page: a line printed just after a click may reach
        // the driver before the click is over.
        linesBeforeFirstClick: clicks.length ? linesBetween(-Infinity, clicks[0]) : -1,
        linesBetweenFirstClicks: clicks.length > 1 ? linesBetween(clicks[0], clicks[1]) : -1,
        linesWhileHidden: window.shownAt === undefined ? -1 : linesBetween(window.hiddenAt, window.shownAt),
        drawnWhenRestored: window.drawnWhenRestored,
        gapAfterShown: firstAfterShown === undefined ? -1 : firstAfterShown - window.shownAt,
    };
}

// Someone reading older lines: the panel, reached with Tab from the pause
// button, scrolls from the keyboard (Page Down), and while they read, the
// ticks that come move nothing in view. Runs in the driver.
async function readingFacts(page) {
    await page.evaluate(() => document.getElementById('pause').focus());
    await page.keyboard.press('Tab');
    const reached = await page.evaluate(() => document.activeElement.id === 'trace');
    await page.keyboard.press('PageDown');
    const topLine = () => page.evaluate(() => {
        const panel = document.getElementById('trace');
        return { line: panel.textContent.split('\n')[Math.round(panel.scrollTop / 17)],
                 scrolled: panel.scrollTop, printed: window.traceTexts.length };
    });
    // A busy machine slows the scroll down: the line read is taken once the
    // panel has stopped scrolling.
    const before = await settled(topLine, (top) => top.line, (top) => top.scrolled > 0);
    await sleep(400);
    const after = await topLine();
    return {
        panelReachedByTab: reached,
        panelScrolledByKeyboard: before.scrolled > 0,
        linesWhileReading: after.printed - before.printed,
        lineReadKeptInView: before.scrolled > 0 && after.line === before.line,
    };
}

// The trace panel as a person reads it: the lines printed so far, newest at
// the top. Then, in one go so that no tick comes in between, 350 lines of
// the driver's own (1001 to 1350) go to the page's print: the panel must
// keep the last 300, newest at the top.
function tracePanelFacts() {
    const panelLines = () => document.getElementById('trace').textContent.split('\n');
    const shown = panelLines();
    const printed = window.traceTexts.slice(-300).reverse();
    const showsTrace = printed.length > 0 && shown.length === printed.length &&
        shown.every((line, i) => line === printed[i]);
    for (let line = 1001; line <= 1350; ++line) {
        window.pagePrint(String(line));
    }
    const fed = panelLines();
    return {
        panelShowsTraceNewestFirst: showsTrace,
        panelLinesAfterFeed: fed.length,
        panelTopAfterFeed: Number(fed[0]),
        panelBottomAfterFeed: Number(fed[fed.length - 1]),
    };
}

// A bare timer chain: the floor for a 50 ms tick in this browser.
function timerChain(milliseconds) {
    return new Promise((resolve) => {
        const times = [];
        const end = performance.now() + milliseconds;
        const tick = () => {
            times.push(performance.now());
            if (performance.now() < end) {
                setTimeout(tick, 50);
            } else {
                resolve(times);
            }
        };
        setTimeout(tick, 0);
    });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What read() gives once it has begun to change (begun) and then stays the
// same (by key) 200 ms later, or after five seconds.
async function settled(read, key, begun) {
    let last = await read();
    for (const end = Date.now() + 5000; Date.now() < end;) {
        await sleep(200);
        const now = await read();
        const still = begun(now) && key(now) === key(last);
        last = now;
        if (still) {
            break;
        }
    }
    return last;
}

// Tabs to the pause button as a keyboard user does, and presses the key.
async function pressPauseButton(page, key) {
    for (let tabs = 0; tabs < 10; ++tabs) {
        if (await page.evaluate(() => document.activeElement && document.activeElement.id === 'pause')) {
            await page.keyboard.press(key);
            return;
        }
        await page.keyboard.press('Tab');
    }
    throw new Error('the pause button cannot be reached with Tab');
}

// Takes the page's WebGL context away or gives it back, once the page has
// been told, and notes whether it has drawn a frame since the last trace
// line by then (the program hears first). While the context is lost its
// extensions cannot be had: the one that took it away is kept to give it
// back. A page whose shader programs are to fail once restored
// (failShaderLink) fails them from here.
async function loseContext(page, lose) {
    await page.evaluate((away) => new Promise((resolve) => {
        const canvas = document.getElementById('canvas');
        canvas.addEventListener(away ? 'webglcontextlost' : 'webglcontextrestored', () => {
            window.drawnWhenRestored = window.linesWhenDrawn === window.traceTimes.length;
            resolve();
        }, { once: true });
        if (away) {
            window.loseContext = canvas.getContext('webgl').getExtension('WEBGL_lose_context');
        } else if ('shaderLinkFails' in window) {
            window.shaderLinkFails = true;
        }
        window.loseContext[away ? 'loseContext' : 'restoreContext']();
    }), lose);
}

// Hides the page or shows it again, as the browser does when its tab goes
// to the background or comes back, and notes when in the page's own time.
// Runs in the page.
function setHidden(hide) {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hide });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                         get: () => (hide ? 'hidden' : 'visible') });
    window[hide ? 'hiddenAt' : 'shownAt'] = performance.now();
    document.dispatchEvent(new Event('visibilitychange'));
}

// What assistive technology is given, in the state the page is in: what
// axe-core's WCAG 2.0, 2.1 and 2.2 A and AA rules find wrong ("RULE
// (ELEMENTS)"; not where JavaScript is off: axe-core runs in the page), the
// live regions whose changes a screen reader reads out ("ELEMENT ROLE
// LIVE"), and in Chromium the roles of controls and regions given no name.
const axeTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];
let axeSource;

async function axeViolations(page) {
    // Evaluated through the browser's own protocol, as the page's policy
    // lets no script of ours in.
    if (!await page.evaluate(() => typeof window.axe === 'object')) {
        axeSource = axeSource || fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
        await page.evaluate(axeSource);
    }
    return page.evaluate(async (tags) => {
        const results = await window.axe.run(document, { runOnly: { type: 'tag', values: tags },
                                                         resultTypes: ['violations'] });
        return results.violations.map((rule) =>
            `${rule.id} (${rule.nodes.map((node) => node.target.join(' ')).join(', ')})`);
    }, axeTags);
}

// The roles a person acts on or moves to, which a screen reader names.
const namedRoles = ['button', 'link', 'textbox', 'checkbox', 'radio', 'combobox', 'slider', 'region', 'img',
                    'dialog'];
const contentsNamed = ['button', 'link', 'checkbox', 'radio'];

// The accessibility tree as Chromium gives it to a screen reader: its live
// regions (outermost first, as "p#notice status polite") and the roles of
// the controls and regions it gives no name.
async function accessibilityTree(page) {
    const session = await page.createCDPSession();
    try {
        const { nodes } = await session.send('Accessibility.getFullAXTree');
        const byId = new Map(nodes.map((node) => [node.nodeId, node]));
        const property = (node, name) => {
            const found = (node.properties || []).find((p) => p.name === name);
            return found ? String(found.value.value) : '';
        };
        const live = (node) => !node.ignored && !['', 'off'].includes(property(node, 'live'));
        const describe = async (node) => {
            const { node: element } = await session.send('DOM.describeNode', { backendNodeId: node.backendDOMNodeId });
            const attributes = element.attributes || [];
            const id = attributes.indexOf('id');
            return `${element.localName}${id >= 0 ? `#${attributes[id + 1]}` : ''}`;
        };
        const announced = [];
        for (const node of nodes.filter(live)) {
            const parent = byId.get(node.parentId);
            if (!parent || !live(parent)) {
                announced.push(`${await describe(node)} ${node.role.value} ${property(node, 'live')}`);
            }
        }
        // Chromium names a focused element by all its text when nothing
        // else names it: only a control's own words name it.
        const named = (node) => node.name && String(node.name.value).trim() &&
            (contentsNamed.includes(node.role.value) ||
             !(node.name.sources || []).some((source) => source.type === 'contents' && source.value &&
                                             !source.superseded));
        const unnamed = nodes.filter((node) => !node.ignored && node.role &&
            (namedRoles.includes(node.role.value) || property(node, 'focusable') === 'true') &&
            !named(node)).map((node) => node.role.value);
        return { announced, unnamed };
    } finally {
        await session.detach();
    }
}

// Firefox's accessibility tree is reached only role by role (puppeteer's
// ARIA selectors, through WebDriver BiDi): the live regions are the
// elements it gives a live role, read out as politely as the page says or
// the role implies, and any other element the page marks live ("ELEMENT
// aria-live LIVE").
const liveRoles = { status: 'polite', log: 'polite', alert: 'assertive', timer: 'off', marquee: 'off' };

async function liveRegionsInFirefox(page) {
    const describe = (handle) => handle.evaluate((e) => ({ element: `${e.localName}${e.id ? `#${e.id}` : ''}`,
                                                          live: e.getAttribute('aria-live') }));
    const announced = new Map();
    for (const role of Object.keys(liveRoles)) {
        for (const handle of await page.$$(`::-p-aria([role="${role}"])`)) {
            const { element, live } = await describe(handle);
            announced.set(element, `${role} ${live || liveRoles[role]}`);
        }
    }
    for (const handle of await page.$$('[aria-live]')) {
        const { element, live } = await describe(handle);
        if (!announced.has(element)) {
            announced.set(element, `aria-live ${live}`);
        }
    }
    return [...announced].filter(([, how]) => !how.endsWith(' off')).map(([element, how]) => `${element} ${how}`);
}

async function assistiveTechnology(page, options) {
    const given = options.noJavaScript ? {} : { axe: await axeViolations(page) };
    if (options.browser === 'firefox') {
        return { ...given, announced: await liveRegionsInFirefox(page) };
    }
    return { ...given, ...await accessibilityTree(page) };
}

// Focus a person can see: each element reached with Tab is pictured with a
// margin around it, focused and not, and the pixels in that margin must
// differ (the ticks change the trace panel's inside, never what is around
// it). Returns the elements Tab reached (stops) and those of them that look
// the same focused (unseen).
const focusMargin = 6;

// How many pixels of the margin around an element differ between two
// pictures of its box with the margin, in CSS pixels clipWidth wide. The
// pixel next to the box is left out, as the box's edge may fall on it.
function marginChanges(before, after, clipWidth) {
    const { PNG } = installed('pngjs');
    const a = PNG.sync.read(before);
    const b = PNG.sync.read(after);
    if (a.width !== b.width || a.height !== b.height) {
        return a.width * a.height;
    }
    const margin = Math.floor((focusMargin - 1) * a.width / clipWidth);
    let changed = 0;
    for (let y = 0; y < a.height; ++y) {
        for (let x = 0; x < a.width; ++x) {
            const inside = x >= margin && x < a.width - margin && y >= margin && y < a.height - margin;
            const at = (y * a.width + x) * 4;
            if (!inside && a.data.compare(b.data, at, at + 3, at, at + 3) !== 0) {
                ++changed;
            }
        }
    }
    return changed;
}

// Once the page has drawn two frames since it was changed, however busy the
// machine (where JavaScript is off, no frame is told of: a while).
function painted(page, scripting) {
    return scripting ? page.evaluate(() => new Promise((resolve) => {
        requestAnimationFrame(() => requestAnimationFrame(resolve));
    })) : sleep(100);
}

// A click at the page's top-left corner, where there is nothing, makes Tab
// start from the top. Each element Tab reaches is pictured, pictured again
// once the focus is taken from it (nothing focused, whichever came before),
// and focused again for the next Tab, until Tab leaves the page.
async function focusVisibility(page, scripting) {
    const focusedId = () => page.evaluate(() =>
        (document.activeElement && document.activeElement !== document.body ? document.activeElement.id || '?' : ''));
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.mouse.click(2, 2);
    const stops = [];
    const unseen = [];
    for (let tabs = 0; tabs < 10; ++tabs) {
        await page.keyboard.press('Tab');
        const id = await focusedId();
        if (!id || stops.includes(id)) {
            break;
        }
        stops.push(id);
        const clip = await page.evaluate((margin) => {
            const box = document.activeElement.getBoundingClientRect();
            const left = Math.floor(box.left + window.scrollX) - margin;
            const top = Math.floor(box.top + window.scrollY) - margin;
            return { x: left, y: top, width: Math.ceil(box.right + window.scrollX) + margin - left,
                     height: Math.ceil(box.bottom + window.scrollY) + margin - top };
        }, focusMargin);
        await painted(page, scripting);
        const focused = await page.screenshot({ clip });
        await page.evaluate(() => document.activeElement.blur());
        await painted(page, scripting);
        const unfocused = await page.screenshot({ clip });
        if (marginChanges(unfocused, focused, clip.width) === 0) {
            unseen.push(id);
        }
        await page.evaluate((element) => document.getElementById(element).focus({ preventScroll: true }), id);
    }
    return { stops, unseen };
}

// A phone lets a person zoom: Chromium, as a phone's browser, takes the
// page's viewport as it says, and a pinch then magnifies it: the scale
// reached when asked for 3.
async function pinchZoom(page, viewport, scale) {
    const session = await page.createCDPSession();
    try {
        await session.send('Emulation.setDeviceMetricsOverride',
                           { ...viewport, deviceScaleFactor: scale, mobile: true });
        await session.send('Input.synthesizePinchGesture', { x: viewport.width / 2, y: viewport.height / 2,
                                                             scaleFactor: 3 });
        // The scale the page settles at, however long a busy machine takes
        // to begin the pinch and to end it.
        return await settled(() => page.evaluate(() => window.visualViewport.scale), (zoom) => zoom,
                             (zoom) => zoom > 1);
    } finally {
        await session.detach();
    }
}


// Drives the page as options say, and returns what it saw:
//   page FILE, browser 'chromium' (the default) or 'firefox'; or pages
//                  [FILE...], each in a tab of one browser, for a list of
//                  results
//   seconds S      stop S seconds after the first tick (0: when stopped)
//   scale RATIO    the device pixel ratio (1); viewport {width, height} in
//                  CSS pixels (900x560)
//   pauseAt S      pause from the keyboard (Tab to the button, Space) S
//                  seconds after the first tick, and play again (Enter) a
//                  second later
//   reducedMotion  as a device that asks for reduced motion: wait a second
//                  for a tick that must not come, then press Play
//   startHidden    opened in a background tab: wait a second for a tick
//                  that must not come, then show the page
//   loseContextAt S  take the WebGL context away, and give it back a second
//                  later
//   hideAt S       hide the page, as a tab in the background is hidden, and
//                  show it a second later (headless browsers never hide a
//                  page themselves, so the driver tells the page, as the
//                  browser would)
//   noWebGL, noJavaScript, failShaderLink  a browser without WebGL or
//                  JavaScript, or whose shader programs do not link: then
//                  read what the page says after two seconds; with
//                  loseContextAt, the shader programs link until the
//                  context is given back
//   frames         copy the canvas out about every 170 ms (never while its
//                  context is lost): {before, drawn, png}, how many trace
//                  lines the page had printed just before the copy, when
//                  the frame copied was begun, and the copy as a data: URL
//   measure        what the page's checks judge (else only the trace)
//   looks [[NAME, STATE, ZOOM]...]  pictures of the whole page in those of
//                  its states it was brought to and measured in, as looks
//                  {NAME: PNG} (see pictureState)
//   screenshot FILE, bench, onTrace(line) for each trace line as it comes,
//   onLaunch(browser)
// The result: trace (its lines), events (how many lines had come when the
// driver did something: paused, played, context lost, context restored,
// hidden, shown), frames, and where measured: states (what the button and
// the notice said, where the trace panel was and the page as the browser
// serialises it, and the buttons offered (shown and enabled) by their words,
// at the start and after each event, and after those that
// leave the page in a state of its own, and at the end, what assistive
// technology is given), facts, console (errors and warnings), pageErrors,
// focus, language, title, said (its description and every aria-label),
// policy (its Content-Security-Policy), favicon,
// pinchZoom (on a phone's screen, in Chromium) and text.
async function drivePage(options) {
    const puppeteer = installed('puppeteer-core');
    const kind = browsers[options.browser || 'chromium'];
    if (!kind) {
        throw new Error(`the browser is one of ${Object.keys(browsers).join(', ')}`);
    }
    const launch = { browser: kind.browser, executablePath: kind.executablePath, headless: true, args: kind.args,
                     env: kind.env };
    if (options.noWebGL) {
        Object.assign(launch, kind.noWebGL, { args: kind.args.concat(kind.noWebGL.args || []) });
    }
    if (kind.browser === 'chrome') {
        launch.userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-chromium-'));
    }
    const browser = await puppeteer.launch(launch);
    try {
        if (options.onLaunch) {
            options.onLaunch(browser);
        }
        const work = (page) => workPage(browser, { seconds: 0, scale: 1, viewport: { width: 900, height: 560 },
                                                   ...options, page });
        if (!options.pages) {
            return await work(options.page);
        }
        const results = [];
        for (const page of options.pages) {
            results.push(await work(page));
        }
        return results;
    } finally {
        await browser.close();
    }
}

const pictureWidth = 500;
// The states that the page is brought to and stays in for a while.
const heldStates = ['paused', 'context lost', 'context restored'];

async function workPage(browser, options) {
    const page = await browser.newPage();
    const result = { trace: [], events: {}, frames: [], states: {}, console: [], pageErrors: [] };
    // The check of the page's policy provokes a violation of its own (an
    // error in the page, in Firefox).
    let checkingPolicy = false;
    page.on('console', (message) => {
        if (!checkingPolicy && ['error', 'warn', 'warning'].includes(message.type())) {
            result.console.push(`${message.type()}: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => checkingPolicy || result.pageErrors.push(error.message));
    await page.setViewport({ ...options.viewport, deviceScaleFactor: options.scale });
    if (options.reducedMotion) {
        await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    }
    await page.exposeFunction('traceLine', (text) => {
        result.trace.push(text);
        if (options.onTrace) {
            options.onTrace(text);
        }
    });
    const linkFails = options.failShaderLink && (options.loseContextAt === undefined ? 'always' : 'restored');
    await page.evaluateOnNewDocument(instrumentPage, linkFails || '');
    if (options.startHidden) {
        await page.evaluateOnNewDocument(setHidden, true);
    }
    if (options.noJavaScript) {
        await page.setJavaScriptEnabled(false);
    }
    await page.goto(`file://${path.resolve(options.page)}`);
    // What the page says in a state, and the time that took, which the run's
    // own clock leaves out.
    let notingSeconds = 0;
    const note = async (state, assistive) => {
        const begun = Date.now();
        if (options.measure) {
            result.states[state] = await page.evaluate(() => ({
                button: document.getElementById('pause').textContent,
                // The buttons a person can see and press now.
                offered: [...document.querySelectorAll('button')].filter((b) => b.offsetParent !== null &&
                    !b.disabled && getComputedStyle(b).visibility === 'visible').map((b) => b.textContent),
                notice: document.getElementById('notice').textContent,
                traceAt: document.getElementById('trace').getBoundingClientRect().top + window.scrollY,
                html: `<!doctype html>\n${document.documentElement.outerHTML}`,
            }));
            if (assistive) {
                Object.assign(result.states[state], await assistiveTechnology(page, options));
            }
        }
        notingSeconds += (Date.now() - begun) / 1000;
    };

    const lacking = options.noWebGL || options.noJavaScript || linkFails === 'always';
    if (lacking) {
        await sleep(2000);
    } else {
        const waits = options.reducedMotion || options.startHidden;
        if (waits) {
            await page.waitForFunction(() => !document.getElementById('pause').classList.contains('unavailable'),
                                       { timeout: 60000 });
            await sleep(1000);
            await note('start', true);
            const [event, play] = options.startHidden ? ['shown', () => page.evaluate(setHidden, false)]
                : ['played', () => pressPauseButton(page, 'Enter')];
            await play();
            result.events[event] = result.trace.length;
            await note(event);
        }
        // The time counts from the first tick, once the program runs.
        await page.waitForFunction(() => window.traceTimes.length > 0, { timeout: 60000 });
        if (!waits) {
            await note('start', true);
        }
        const started = Date.now();
        const notedBefore = notingSeconds;
        const elapsed = () => (Date.now() - started) / 1000 - (notingSeconds - notedBefore);
        const actions = [];
        const twice = (at, first, second) => {
            if (at !== undefined) {
                actions.push({ at, ...first }, { at: at + 1, ...second });
            }
        };
        twice(options.pauseAt, { name: 'paused', run: () => pressPauseButton(page, 'Space') },
              { name: 'played', run: () => pressPauseButton(page, 'Enter') });
        let contextLost = false;
        twice(options.loseContextAt,
              { name: 'context lost', run: async () => { contextLost = true; await loseContext(page, true); } },
              { name: 'context restored', run: async () => { await loseContext(page, false); contextLost = false; } });
        twice(options.hideAt, { name: 'hidden', run: () => page.evaluate(setHidden, true) },
              { name: 'shown', run: () => page.evaluate(setHidden, false) });
        actions.sort((a, b) => a.at - b.at);
        while (options.seconds <= 0 || elapsed() < options.seconds) {
            while (actions.length > 0 && elapsed() >= actions[0].at) {
                const action = actions.shift();
                await action.run();
                result.events[action.name] = result.trace.length;
                await note(action.name, heldStates.includes(action.name));
            }
            if (options.frames && !contextLost) {
                result.frames.push(await page.evaluate(() => ({ before: window.traceTimes.length,
                                                                png: document.getElementById('canvas').toDataURL(),
                                                                drawn: window.linesWhenDrawn })));
            }
            await sleep(130 + 40 * (result.frames.length % 3));
        }
    }
    if (options.screenshot) {
        await page.screenshot({ path: options.screenshot });
    }
    if (options.bench) {
        const pageTimes = await page.evaluate(() => window.traceTimes.slice(1));
        const floorTimes = await (await browser.newPage()).evaluate(timerChain, options.seconds * 1000);
        result.bench = { page: pageTimes, floor: floorTimes };
    }
    if (options.measure) {
        checkingPolicy = true;
        result.facts = await page.evaluate(pageFacts, !options.noJavaScript);
        // Reading scrolls the panel, and on a narrow screen the page too.
        if (!lacking) {
            Object.assign(result.facts, await readingFacts(page), await page.evaluate(tracePanelFacts));
        }
        await note('end', true);
        result.text = await page.evaluate(() => document.body.innerText.replace(/\s+/g, ' '));
        result.focus = await focusVisibility(page, !options.noJavaScript);
        Object.assign(result, await page.evaluate(() => ({
            language: document.documentElement.lang,
            said: [...document.querySelectorAll('meta[name="description"], [aria-label]')]
                .map((e) => e.content || e.getAttribute('aria-label')).join('\n'),
            title: document.title,
            policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').getAttribute('content'),
            favicon: (document.querySelector('link[rel=icon][type="image/png"][sizes="32x32"]') || {}).href || '',
        })));
        if (options.browser !== 'firefox' && options.viewport.width < pictureWidth) {
            result.pinchZoom = await pinchZoom(page, options.viewport, options.scale);
        }
    }
    result.looks = {};
    for (const [name, state, zoom = 1] of options.looks || []) {
        result.looks[name] = await pictureState(browser, result.states[state].html, options.viewport, zoom);
    }
    return result;
}

// The whole page at a device pixel ratio of 1 (zoomed, as by the browser's
// zoom), drawn again from its document as noted in a state, as visual
// regression services do: without its scripts and animations, so that
// nothing moves; its canvas blank (its frames are checked on their own), and
// the same lines in its trace panel each time (where it has any).
// The lines are the program's own at its 40th tick, newest first: 1 for the
// approach, then 0.95 down to 0.0999998, then 1 again.
const tracePictured = Array.from({ length: 40 }, (_, i) => 40 - i)
    .map((tick) => (tick < 20 || tick > 37 ? '1'
        : tick === 37 ? '0.0999998' : String(+(1.95 - 0.05 * tick).toFixed(2))))
    .join('\n');

async function pictureState(browser, html, viewport, zoom) {
    const page = await browser.newPage();
    try {
        await page.setBypassCSP(true);
        await page.setViewport({ width: viewport.width / zoom, height: viewport.height / zoom,
                                 deviceScaleFactor: zoom });
        await page.setContent(html.replace(/<script[\s\S]*?<\/script>/g, '')
            .replace(/(<pre id="trace"[^>]*>)[^<]+/, `$1${tracePictured}`));
        await page.evaluate(() => document.getAnimations().forEach((animation) => animation.cancel()));
        return await page.screenshot({ fullPage: true });
    } finally {
        await page.close();
    }
}

async function main() {
    const { values } = parseArgs({ options: { page: { type: 'string' }, browser: { type: 'string' },
                                              seconds: { type: 'string' }, screenshot: { type: 'string' },
                                              bench: { type: 'boolean' } } });
    if (!values.page) {
        throw new Error('--page FILE is needed');
    }
    let browser;
    const stop = () => (browser ? browser.close() : Promise.resolve()).finally(() => process.exit(0));
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
    const result = await drivePage({ ...values, seconds: Number(values.seconds || 0),
                                     onLaunch: (launched) => { browser = launched; },
                                     onTrace: values.bench ? null : (line) => process.stdout.write(`${line}\n`) });
    if (result.bench) {
        for (const [name, times] of Object.entries(result.bench)) {
            process.stdout.write(times.map((time) => `${name} ${time}\n`).join(''));
        }
    }
}

module.exports = { drivePage, installed, heldStates };

if (require.main === module) {
    main().catch((error) => {
        console.error(`drive_page: ${error.message}`);
        process.exit(1);
    });
}
