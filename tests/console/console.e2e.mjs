// The operator console in headless Chromium against a real pockettrio-server with a seeded
// database. Run by run.sh (ctest's console_e2e), which passes the binaries and folders:
//   PT_SERVER_BIN, PT_GAME_BIN, PT_SEED_SCRIPT, PT_CONSOLE_WORK, PT_CONSOLE_SHOTS
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromium } from 'playwright-core';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run through tests/console/run.sh)`);
  return value;
};
const work = env('PT_CONSOLE_WORK');
const shots = env('PT_CONSOLE_SHOTS');
const KEY = 'console-e2e-admin-key-5f1c9a';
const PLAYER = 'Wally';
const gameData = join(work, 'game-data');

let server;
let base;
let browser;
let page;
const problems = [];  // what the page reported: CSP refusals, uncaught errors

async function call(method, path, { bearer = KEY, body } = {}) {
  const res = await fetch(base + path, {
    method, body: body === undefined ? undefined : JSON.stringify(body),
    headers: { Authorization: `Bearer ${bearer}`, 'Content-Type': 'application/json' },
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

// The wallet bot: the game started against this server as the seeded player, printing the coins
// it starts with. Null when this build has no such bot.
function walletCoins() {
  const run = spawnSync(env('PT_GAME_BIN'), ['--headless', '--seed', '1', '--data-dir', gameData,
    '--set', `serverUrl=${base}`, '--set', `gamesAccountName=${PLAYER}`, '--set', 'adConsentAsked=1',
    '--autoplay', 'wallet'], { encoding: 'utf8', timeout: 60000,
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', ALSOFT_DRIVERS: 'null' } });
  if (run.status !== 0 && /unknown scenario 'wallet'/.test(run.stderr)) return null;
  assert.equal(run.status, 0, `the wallet bot failed: ${run.stderr.slice(-2000)}`);
  const line = /autoplay wallet: [^\n]*/.exec(run.stdout);
  assert.ok(line, `the wallet bot printed no result line: ${run.stdout.slice(-1000)}`);
  const fields = /coins=(\d+) player=(\S+)/.exec(line[0]);
  assert.ok(fields, `no coins= player= in "${line[0]}"`);
  return { coins: Number(fields[1]), player: fields[2] };
}

before(async () => {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  mkdirSync(shots, { recursive: true });
  const portFile = join(work, 'port');
  server = spawn(env('PT_SERVER_BIN'), ['--listen', '127.0.0.1:0', '--port-file', portFile,
    '--db', `sqlite:${join(work, 'server.db')}`, '--rate-exempt-loopback'],
  { env: { ...process.env, PT_ADMIN_KEY: KEY }, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  server.stderr.on('data', (d) => { log += d; });
  for (let i = 0; i < 200 && !(existsSync(portFile) && readFileSync(portFile, 'utf8').trim()); i++) {
    if (server.exitCode !== null) throw new Error(`the server exited: ${log}`);
    await sleep(25);
  }
  base = `http://127.0.0.1:${readFileSync(portFile, 'utf8').trim()}`;

  // Last week's entries on two boards, and the game's own player with a Run entry.
  execFileSync('bash', [env('PT_SEED_SCRIPT'), '--count', '5', '--games', 'Run StackJump',
    '--own', PLAYER, '--own-data', gameData, '--own-weekly', 'Run=4321', base],
  { env: { ...process.env, PT_ADMIN_KEY: KEY }, stdio: ['ignore', 'ignore', 'inherit'] });
  // A guest's analytics, and one push device.
  const guest = await call('POST', '/v1/auth/guest', { bearer: '' });
  await call('POST', '/v1/analytics/events', { bearer: guest.idToken, body: { events: [
    { event: 'LevelStart', name: 'Run' }, { event: 'LevelStart', name: 'StackJump' },
    { event: 'LevelComplete', name: 'Run' }, { event: 'Custom', name: 'MiniGameStart' }] } });

  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  page = await context.newPage();
  page.setDefaultTimeout(10000);  // generous for a loaded CI machine; a pass takes far less
  // Refusals the tests ask for (401, 400) are logged as failed loads: not a fault of the page.
  page.on('console', (m) => { if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(String(e)));
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
});

async function signIn(key) {
  await page.goto(`${base}/console/`);
  await page.getByLabel('Admin key').fill(key);
  await page.getByRole('button', { name: 'Sign in' }).click();
}

const go = async (hash) => {
  await page.evaluate((h) => { location.hash = h; }, hash);
  await page.locator('main h1').first().waitFor();
};

test('a wrong key is refused and nothing of it is kept', async () => {
  await signIn('not-the-key-0000000000');
  await page.getByText('That key was refused.').waitFor();
  assert.equal(await page.evaluate(() => sessionStorage.length), 0);
  assert.equal(await page.getByLabel('Admin key').inputValue(), '');
  await page.screenshot({ path: join(shots, 'signin-refused-1440x900.png') });
});

test('signing in keeps the key in the tab only, never in the page or the address', async () => {
  // By keyboard alone: the key field has the focus when the page opens, Enter signs in.
  await page.goto(`${base}/console/`);
  await page.getByLabel('Admin key').waitFor();
  await page.keyboard.type(KEY);
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: 'Weekly period' }).waitFor();
  assert.equal(await page.evaluate(() => Object.values(sessionStorage).includes('console-e2e-admin-key-5f1c9a')), true);
  assert.ok(!page.url().includes(KEY));
  assert.ok(!(await page.content()).includes(KEY));
});

test('a table edited with one bad field shows the server\'s message by it at preview; fixed, it is served', async () => {
  await go('config/FutureTwistConfigNew');
  const bad = page.locator('[data-field="Values[2].ObstacleSetMax"]');
  const upload = page.getByRole('button', { name: 'Upload' });
  await page.locator('[data-field="BaseSpeed"]').fill('6.5');
  await bad.fill('5');
  await page.getByRole('button', { name: 'Preview changes' }).click();
  // The preview runs the server's check: the message is by the field before anything is uploaded.
  const message = page.locator('#f-FutureTwistConfigNew-Values-2--ObstacleSetMax-error');
  await message.getByText('must be at most 4').waitFor();
  assert.equal(await page.locator('.changes li').count(), 2);
  assert.equal(await bad.getAttribute('aria-invalid'), 'true');
  assert.equal(await upload.isDisabled(), true);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.field), 'Values[2].ObstacleSetMax');
  await page.screenshot({ path: join(shots, 'config-refused-1440x900.png'), fullPage: true });

  await bad.fill('4');
  await page.getByRole('button', { name: 'Preview changes' }).click();
  await page.getByText('check passed').waitFor();
  assert.equal(await message.textContent(), '');
  await upload.click();
  await page.getByText('FutureTwistConfigNew uploaded').waitFor();
  assert.doesNotMatch(await page.locator('#config-updated').textContent(), /never/);

  const guest = await call('POST', '/v1/auth/guest', { bearer: '' });
  const served = JSON.parse((await call('GET', '/v1/config', { bearer: guest.idToken })).values.FutureTwistConfigNew);
  assert.equal(served.Values[2].ObstacleSetMax, 4);
  assert.equal(served.BaseSpeed, 6.5);
});

test('moving the period empties the weekly board and the archive holds last week', async () => {
  await go('boards/Run');
  assert.equal(await page.locator('#weekly-board tbody tr').count(), 6);
  await sleep(1100);  // the new start (to the second) after every seeded entry
  await go('period');
  const before = await page.locator('#period-current').textContent();
  // The confirmation starts on Cancel: Enter, or Escape, changes nothing.
  const move = page.getByRole('button', { name: 'Move the period' });
  for (const key of ['Enter', 'Escape']) {
    await move.click();
    await page.getByRole('button', { name: 'Yes, move it' }).waitFor();
    await page.keyboard.press(key);
    await page.locator('#period-confirm-box').waitFor({ state: 'hidden' });
  }
  assert.equal(await page.locator('#period-current').textContent(), before);
  await move.click();
  await page.getByRole('button', { name: 'Yes, move it' }).click();
  await page.getByText('11 entries archived').waitFor();
  assert.notEqual(await page.locator('#period-current').textContent(), before);
  assert.match(await page.locator('#period-counts').textContent(), /Run: 0 weekly entries/);

  await go('boards/Run');
  await page.locator('#weekly-board').getByText('No entries.').waitFor();
  const period = page.locator('#archive tbody a');
  assert.equal(await period.count(), 1);
  assert.equal(await page.locator('#archive tbody td').nth(1).textContent(), '6');
  await period.click();
  await page.getByRole('cell', { name: PLAYER }).waitFor();
  assert.equal(await page.locator('tbody tr').count(), 6);
});

test('a player found by name prefix; a coin correction reaches the game and the audit log', async (t) => {
  const first = walletCoins();
  await go('players');
  await page.getByLabel('Display name starts with').fill(PLAYER.slice(0, 3));
  await page.getByRole('button', { name: 'Find' }).click();
  await page.locator('#player-results').getByRole('link', { name: PLAYER }).click();
  await page.getByRole('heading', { name: PLAYER }).waitFor();
  const userId = decodeURIComponent(new URL(page.url()).hash.split('/')[1]);
  if (first !== null) assert.equal(first.player, userId, 'the game signs in as the player the console found');

  const setCoins = async (text) => {
    await page.getByLabel('Coins').fill(text);
    await page.getByRole('button', { name: 'Set coins' }).click();
    await page.getByRole('button', { name: 'Yes, set them' }).click();
  };
  await setCoins('lots');
  await page.locator('#coins-error').getByText('CurrencyCount').waitFor();
  await setCoins('-5');
  await page.locator('#coins-error').getByText('must be 0 or more').waitFor();
  await page.getByLabel('Coins').fill('777');
  await page.getByRole('button', { name: 'Set coins' }).click();
  await page.getByText(/coins from .* to 777\?/).waitFor();
  await page.screenshot({ path: join(shots, 'player-confirm-1440x900.png'), fullPage: true });
  await page.getByRole('button', { name: 'Yes, set them' }).click();
  await page.getByText('Coins set to 777').waitFor();
  assert.equal(await page.locator('#player-coins').textContent(), '777');

  if (first === null) {
    t.diagnostic('SKIPPED the game\'s next start: this build has no `wallet` bot (pockettrio --autoplay wallet)');
    console.error('console e2e: the wallet bot is missing; the coin correction was not checked in the game');
  } else {
    assert.deepEqual(walletCoins(), { coins: 777, player: userId }, 'the game started with the corrected coins');
  }

  await go('audit');
  const row = page.locator('#audit li').first();
  await row.getByText('PUT /v1/admin/players/coins').waitFor();
  assert.match(await row.textContent(), /to777/);
  assert.ok(!(await page.content()).includes(KEY));
});

test('a push to one device and to all shows how many it was delivered to', async () => {
  const device = await call('POST', '/v1/push/devices', { bearer: '' });
  await go('push');
  await page.getByLabel('One device').check();
  await page.getByLabel('Device token').fill(device.token);
  await page.getByLabel('Title').fill('Just you');
  await page.getByRole('button', { name: 'Send' }).click();
  await page.getByText('Delivered to 1 device (').waitFor();

  assert.equal(await page.getByLabel('Title').inputValue(), '', 'cleared once sent');
  await page.getByLabel('Every device').check();
  await page.getByRole('button', { name: 'Send' }).click();
  await page.locator('#push-text-error').getByText('Write a title or a message').waitFor();
  await page.getByLabel('Title').fill('Double coins today');
  await page.getByRole('button', { name: 'Send' }).click();
  await page.getByText('to every registered device?').waitFor();
  await page.getByRole('button', { name: 'Yes, send to all' }).click();
  const shown = await page.locator('#push-result').getByText(/Delivered to \d+ devices? /).textContent();
  const polled = await call('GET', '/v1/push/messages?wait=0', { bearer: device.secret });
  assert.deepEqual(polled.messages.map((m) => m.data.title), ['Just you', 'Double coins today']);
  // Every device registered so far: this one, and the game's from the wallet runs.
  const registered = execFileSync('sqlite3', [join(work, 'server.db'), 'SELECT count(*) FROM push_devices'], { encoding: 'utf8' });
  assert.equal(Number(/Delivered to (\d+)/.exec(shown)[1]), Number(registered), shown);
});

test('analytics per day as a chart, and the server\'s status', async () => {
  await go('analytics');
  assert.equal(await page.locator('svg.chart rect').count(), 3);  // three event names, one day
  await page.getByRole('cell', { name: '2', exact: true }).first().waitFor();  // LevelStart on that day
  await go('status');
  assert.equal(await page.locator('#status dd[data-key="store"]').textContent(), 'sqlite');
});

// Every page at a phone's and a desktop's size, for a person to look at.
test('screenshots of every page', async () => {
  // This week's board with a few entries again, to be looked at.
  for (const [i, name] of ['Ana Sol', 'Bruno Rio', 'Carla Mar'].entries()) {
    await call('PUT', `/v1/tree/Scores/Run/shot-${i}`, { body:
      { Id: `shot-${i}`, ScoreCount: 90000 - i * 12345, Name: name, TimeStamp: { $serverTime: true } } });
  }
  const players = await call('GET', `/v1/admin/players?name=${PLAYER}`);
  const archive = await call('GET', '/v1/admin/boards/Run/archive');
  const pages = [['period', 'period'], ['boards', 'boards/Run'], ['archive', `boards/Run/archive/${archive.periods[0].startMs}`],
    ['alltime', 'boards/alltime'], ['players', `players/${PLAYER.slice(0, 3)}`],
    ['player', `player/${players.players[0].userId}`], ['player-none', 'player/seed-Run-0'], ['config', 'config/StackGameConfigNew'],
    ['config-eggs', 'config/EggPriceConfig'], ['config-defaults', 'config/DefaultConfig'], ['push', 'push'], ['analytics', 'analytics'], ['status', 'status'],
    ['audit', 'audit']];
  for (const [width, height] of [[390, 844], [1440, 900]]) {
    await page.setViewportSize({ width, height });
    for (const [name, hash] of pages) {
      await go(hash);
      await page.waitForLoadState('networkidle');
      await page.screenshot({ path: join(shots, `${name}-${width}x${height}.png`), fullPage: true });
    }
  }
  await page.evaluate(() => sessionStorage.clear());
  for (const [width, height] of [[390, 844], [1440, 900]]) {
    await page.setViewportSize({ width, height });
    await page.goto(`${base}/console/`);
    await page.getByLabel('Admin key').waitFor();
    await page.screenshot({ path: join(shots, `signin-${width}x${height}.png`) });
  }
  assert.deepEqual(problems, [], 'the page reported no errors (a CSP refusal shows here)');
});
