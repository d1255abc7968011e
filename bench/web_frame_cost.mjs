// The web build's frame cost in headless Chromium: the game's own work per
// frame (median, 99th percentile, worst; the game's own timed waits, such as
// a sound it waits for, not counted) on the title and in a busy field (the
// slime dungeon's first room, on the slime route's input), and the frames
// whose work made them miss their 16 ms deadline. After scripts/web.sh --test:
//
//   node bench/web_frame_cost.mjs [build-web]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as page from '../tests/web/page.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const webFolder = path.resolve(process.argv[2] ?? path.join(top, 'build-web'));
const chromium = page.findChromium();
if (!chromium) throw new Error('no chromium (scripts/web.sh --test installs it)');
const puppeteer = await page.loadPuppeteer();

// The slime route's input as far as its second room.
function routeKeysUntil(lastFrame) {
  const keys = fs.readFileSync(path.join(top, 'tests/routes/slime-dungeon.keys'), 'utf8');
  return keys.split('\n').filter((line) => {
    const first = line.trim().split(/\s+/)[0];
    return /^\d+(-\d+)?$/.test(first) && Number(first.split('-')[0]) <= lastFrame;
  }).join('\n') + '\n';
}

const stretches = [
  { name: 'title', keys: '', from: 120, to: 1100 },
  { name: 'busy field (Slime_01)', keys: routeKeysUntil(3300), from: 2230, to: 3300 },
];

function percentile(sorted, share) {
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'porukane-web-bench-'));
const server = await page.serve({ '/': webFolder });
const browser = await page.launch(puppeteer, chromium, path.join(scratch, 'profile'));
const problems = [];
console.log(`web build frame cost, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}`);
console.log('stretch\tframes\tmedian ms\t99th ms\tworst ms\tlate frames');
for (const stretch of stretches) {
  const query = new URLSearchParams({ hold: String(stretch.to), keys: stretch.keys });
  const tab = await page.openPage(browser, `http://127.0.0.1:${server.address().port}/porukane.html?${query}`, problems);
  await tab.evaluate(() => {
    globalThis.porukaneCosts = [];
    globalThis.Module.porukaneFrameCost = (frame, costMs, lateMs, pausedMs) =>
      globalThis.porukaneCosts.push([frame, costMs, lateMs - pausedMs]);
  });
  await page.waitForHold(tab, stretch.to, 300000);
  const costs = (await tab.evaluate(() => globalThis.porukaneCosts)).filter(([frame]) => frame >= stretch.from && frame <= stretch.to);
  const sorted = costs.map(([, cost]) => cost).sort((a, b) => a - b);
  const late = costs.filter(([, , lateMs]) => lateMs > 0).length;
  console.log(`${stretch.name}\t${sorted.length}\t${percentile(sorted, 0.5).toFixed(2)}\t${percentile(sorted, 0.99).toFixed(2)}\t` +
    `${sorted[sorted.length - 1].toFixed(2)}\t${late}`);
  await tab.close();
}
await browser.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
if (problems.length) console.log(`page problems: ${problems.join('; ')}`);
