// web/seal_page.cjs, which finishes the page at build time, on small pages:
// one it can seal gets its favicon and a policy that allows its inline
// script by that script's hash; one that loads a script from elsewhere, has
// an inline event handler or no place for its policy is refused, saying
// why, and removed, so that no build leaves a page without its policy.
'use strict';

const assert = require('node:assert');
const { spawnSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { it } = require('node:test');

const seal = path.join(__dirname, '..', 'web', 'seal_page.cjs');
const icon = path.join(__dirname, '..', 'icons', '32x32', 'morvane.png');
const policy = '<meta http-equiv="Content-Security-Policy" content="@CONTENT_SECURITY_POLICY@">';
const pages = {
    sealable: [`${policy}<link rel="icon" href="@FAVICON@"><script>go()</script>`, ''],
    scriptFromElsewhere: [`${policy}<script src="morvane.js"></script>`, 'loads a script from elsewhere'],
    inlineHandler: [`${policy}<button onclick="go()">Go</button><script>go()</script>`, 'inline event handler'],
    noPlaceForPolicy: ['<script>go()</script>', 'no place for its Content-Security-Policy'],
};

for (const [name, [html, refusal]] of Object.entries(pages)) {
    it(`${refusal ? 'refuses and removes' : 'seals'} a page: ${name}`, () => {
        const page = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-seal-')), 'page.html');
        fs.writeFileSync(page, html);
        const run = spawnSync(process.execPath, [seal, page, icon], { encoding: 'utf8' });
        if (refusal) {
            assert.deepStrictEqual([run.status, run.stderr.includes(refusal)], [1, true], run.stderr);
            assert.ok(!fs.existsSync(page), 'the page it refused is left behind');
        } else {
            assert.strictEqual(run.status, 0, run.stderr);
            const sealed = fs.readFileSync(page, 'utf8');
            const hash = crypto.createHash('sha256').update('go()').digest('base64');
            assert.ok(sealed.includes(`script-src 'sha256-${hash}' 'wasm-unsafe-eval'`), sealed);
            assert.ok(sealed.includes(`href="data:image/png;base64,${fs.readFileSync(icon).toString('base64')}"`));
        }
    });
}
