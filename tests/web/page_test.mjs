// The web build in a real browser: the title and the tutorial look exactly
// as the native headless runner draws the same frames from the same input,
// a save made at home is still there after a reload, and the page's console
// stays free of errors. Skipped (status 77) where Chromium or the web build
// is missing.
//
//   node tests/web/page_test.mjs --web build-web --headless PORUKANE_HEADLESS --game build/game
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import * as page from './page.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

function option(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return path.resolve(process.argv[at + 1]);
}

const webFolder = option('--web');
const headlessRunner = option('--headless');
const gameFolder = option('--game');

const chromium = page.findChromium();
if (!chromium || !fs.existsSync(path.join(webFolder, 'porukane.js'))) {
  console.log(`skipped: ${chromium ? 'no web build in ' + webFolder + ' (scripts/web.sh)' : 'no chromium'}`);
  process.exit(page.skipped);
}
const puppeteer = await page.loadPuppeteer();

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'porukane-web-'));

// The native game on the same input, in a game folder without saves or
// settings (as a browser that never saw the game).
function nativeRun(name, keysText, frames, shots) {
  const folder = path.join(scratch, name);
  fs.mkdirSync(path.join(folder, 'save'), { recursive: true });
  for (const part of ['data', 'sound', 'map', 'text']) fs.symlinkSync(path.join(gameFolder, part), path.join(folder, part));
  const keys = path.join(scratch, `${name}.keys`);
  fs.writeFileSync(keys, keysText);
  const args = ['--dir', folder, '--input', keys, '--frames', String(frames)];
  for (const shot of shots) args.push('--shot', `${shot}:${path.join(scratch, `${name}-${shot}.png`)}`);
  execFileSync(headlessRunner, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  return folder;
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}

const server = await page.serve({ '/native/': scratch, '/': webFolder });
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await page.launch(puppeteer, chromium, path.join(scratch, 'profile'));
const problems = [];

async function pictureMatches(name, keysText, frame) {
  nativeRun(name, keysText, frame, [frame]);
  const query = new URLSearchParams({ hold: String(frame), keys: keysText });
  const tab = await page.openPage(browser, `${base}/porukane.html?${query}`, problems);
  await page.waitForHold(tab, frame);
  const differing = await page.pixelsDifferingFrom(tab, `${base}/native/${name}-${frame}.png`);
  check(differing === 0, `${name}: the page's frame ${frame} is the native picture (${differing} pixels differ)`);
  await tab.close();
}

try {
  // The title after the logo and the fade, with its menu.
  await pictureMatches('title', '', 200);
  // A new game, the opening picture, and the first steps of the tutorial.
  const tutorialKeys = '150 z\n200 down\n220 z\n320 z\n340-420 right\n';
  await pictureMatches('tutorial', tutorialKeys, 430);

  // A save at home, then the page loaded again: slot 1 is still there.
  const saveKeys = fs.readFileSync(path.join(here, 'save_at_home.keys'), 'utf8');
  const saveFrame = 2480;
  const native = nativeRun('save', saveKeys, saveFrame, []);
  const nativeSave = fs.readFileSync(path.join(native, 'save', 'SaveData01.sav'));
  const query = new URLSearchParams({ hold: String(saveFrame), keys: saveKeys });
  let tab = await page.openPage(browser, `${base}/porukane.html?${query}`, problems);
  await tab.evaluate(() => { globalThis.Module.porukaneFilesStored = () => { globalThis.porukaneStored = true; }; });
  await page.waitForHold(tab, saveFrame);
  await tab.waitForFunction(() => globalThis.porukaneStored === true, { timeout: 20000 });
  await tab.close();
  tab = await page.openPage(browser, `${base}/porukane.html?hold=60`, problems);
  await page.waitForHold(tab, 60);
  const kept = await tab.evaluate(() => {
    try {
      return Array.from(globalThis.Module.FS.readFile('/porukane/save/SaveData01.sav'));
    } catch {
      return null;
    }
  });
  const settings = await tab.evaluate(() => Array.from(globalThis.Module.FS.readFile('/porukane/save/config.ini')));
  check(Buffer.from(settings).equals(fs.readFileSync(path.join(gameFolder, 'save', 'config.ini'))),
    "a browser's first game starts with the game's own settings (sound at volume 80)");
  check(kept !== null, 'the save made at home is there after a reload');
  check(kept !== null && Buffer.from(kept).equals(nativeSave), 'the page saved the same bytes as the native game');
  await tab.close();

  // Escape on the title ends the game; the page says so and offers to start again.
  tab = await page.openPage(browser, `${base}/porukane.html?${new URLSearchParams({ keys: '260-264 esc\n' })}`, problems);
  await tab.waitForFunction(() => getComputedStyle(document.getElementById('closed')).display !== 'none',
    { timeout: 60000 });
  check(true, 'Escape on the title ends the game and the page shows that it has ended');
  await tab.close();

  check(problems.length === 0, `no errors in the page's console${problems.length ? ': ' + problems.join('; ') : ''}`);
} catch (error) {
  failures.push(String(error));
  console.log(`FAILED: ${error.stack ?? error}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
process.exit(failures.length === 0 ? 0 : 1);
