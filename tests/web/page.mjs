// The web build in Debian's headless Chromium, shared by the page's test and
// its bench: a static server on 127.0.0.1 for build-web/, the browser, and
// the page's hooks (hold at a frame, frame costs, the save folder).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

export const skipped = 77; // ctest's SKIP_RETURN_CODE

const contentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
};

// Serves `folders` (URL prefix -> folder) on 127.0.0.1 at a free port.
export function serve(folders) {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    for (const [prefix, folder] of Object.entries(folders)) {
      if (!url.startsWith(prefix)) continue;
      const file = path.join(folder, url.slice(prefix.length));
      if (!file.startsWith(folder)) break;
      fs.readFile(file, (error, bytes) => {
        if (error) { response.writeHead(404); response.end(); return; }
        response.writeHead(200, { 'Content-Type': contentTypes[path.extname(file)] ?? 'application/octet-stream' });
        response.end(bytes);
      });
      return;
    }
    response.writeHead(404);
    response.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Debian's chromium, or PORUKANE_CHROMIUM; null when there is none.
export function findChromium() {
  const named = process.env.PORUKANE_CHROMIUM;
  if (named) return fs.existsSync(named) ? named : null;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim() || null;
  } catch {
    return null;
  }
}

// puppeteer-core, from tests/web/node_modules (scripts/web.sh --test).
export async function loadPuppeteer() {
  return (await import('puppeteer-core')).default;
}

export async function launch(puppeteer, executablePath, userDataDir) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  // Chromium refuses to start as root with its sandbox; players never run this.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath, headless: true, args, userDataDir });
}

// Opens the page; console errors and page errors are collected in `problems`.
export async function openPage(browser, url, problems) {
  const page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.setViewport({ width: 1400, height: 1100 });
  await page.goto(url);
  return page;
}

export async function waitForHold(page, frame, timeoutMs = 120000) {
  await page.waitForFunction((f) => globalThis.Module?.porukaneHeldAt === f, { timeout: timeoutMs, polling: 50 }, frame);
}

// How many pixels of the game's canvas differ from the picture at pngUrl.
export async function pixelsDifferingFrom(page, pngUrl) {
  return page.evaluate(async (url) => {
    const picture = new Image();
    picture.src = url;
    await picture.decode();
    const reference = document.createElement('canvas');
    reference.width = picture.width;
    reference.height = picture.height;
    const context = reference.getContext('2d');
    context.drawImage(picture, 0, 0);
    const wanted = context.getImageData(0, 0, picture.width, picture.height).data;
    const game = document.getElementById('canvas');
    const shownContext = game.getContext('2d');
    if (game.width !== picture.width || game.height !== picture.height) return -1;
    const shown = shownContext.getImageData(0, 0, game.width, game.height).data;
    let differing = 0;
    for (let i = 0; i < wanted.length; i += 4)
      if (wanted[i] !== shown[i] || wanted[i + 1] !== shown[i + 1] || wanted[i + 2] !== shown[i + 2]) ++differing;
    return differing;
  }, pngUrl);
}
