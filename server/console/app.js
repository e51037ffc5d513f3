import { h, clear, notice, leaving } from './dom.js';
import { hasKey, signIn, forgetKey } from './api.js';
import { periodPage } from './pages/period.js';
import { boardsPage } from './pages/boards.js';
import { playersPage, playerPage } from './pages/players.js';
import { configPage } from './pages/config.js';
import { pushPage } from './pages/push.js';
import { analyticsPage } from './pages/analytics.js';
import { statusPage } from './pages/status.js';
import { auditPage } from './pages/audit.js';

const pages = {
  period: ['Weekly period', periodPage],
  boards: ['Boards', boardsPage],
  players: ['Players', playersPage],
  player: ['Player', playerPage],
  config: ['Tuning tables', configPage],
  push: ['Push messages', pushPage],
  analytics: ['Analytics', analyticsPage],
  status: ['Server status', statusPage],
  audit: ['Audit log', auditPage],
};

const main = () => document.getElementById('main');

function signInPage(message) {
  const input = h('input', { id: 'admin-key', type: 'password', name: 'admin-key', autocomplete: 'off',
    spellcheck: 'false', required: true, 'aria-describedby': 'admin-key-help' });
  const out = h('div', { class: 'form-message' });
  const button = h('button', { type: 'submit' }, 'Sign in');
  const form = h('form', { class: 'card narrow', id: 'sign-in',
    onsubmit: async (event) => {
      event.preventDefault();
      button.disabled = true;
      clear(out);
      const key = input.value;
      try {
        await signIn(key);
        input.value = '';
        route();
      } catch (e) {
        input.value = '';
        out.append(notice('error', e.status === 401 ? 'That key was refused.' : `Sign-in failed: ${e.message}`));
        input.focus();
      } finally {
        button.disabled = false;
      }
    } },
  h('h1', {}, 'Sign in'),
  message ? notice('error', message) : null,
  h('label', { for: 'admin-key' }, 'Admin key'),
  input,
  h('p', { id: 'admin-key-help', class: 'help' },
    'The operator key the server was started with. It is kept in this tab only until you sign out or close it.'),
  button, out);
  return form;
}

function showNav(signedIn) {
  document.getElementById('nav').hidden = !signedIn;
  document.getElementById('sign-out').hidden = !signedIn;
}

let generation = 0;
let shownHash = location.hash;
let restoring = null;
const LOSE = 'This page has edits that are not uploaded. Leave it and lose them?';

export async function route(message) {
  leaving.guard = null;
  shownHash = location.hash;
  const root = clear(main());
  const mine = ++generation;
  if (!hasKey()) {
    showNav(false);
    document.title = 'Sign in · Pocket Trio console';
    root.append(signInPage(message));
    document.getElementById('admin-key').focus();
    return;
  }
  showNav(true);
  const [name, ...rest] = (location.hash.replace(/^#/, '') || 'period').split('/');
  const [title, page] = pages[name] || pages.period;
  for (const link of document.querySelectorAll('#nav a')) {
    const current = link.getAttribute('href') === `#${name === 'player' ? 'players' : name}`;
    if (current) link.setAttribute('aria-current', 'page'); else link.removeAttribute('aria-current');
  }
  document.title = `${title} · Pocket Trio console`;
  const heading = h('h1', { tabindex: '-1' }, title);
  const body = h('div', { class: 'page' });
  root.append(heading, body);
  try {
    await page(body, rest.map(decodeURIComponent));
  } catch (e) {
    // A page left meanwhile says nothing; one whose key was refused is the sign-in form now.
    if (mine === generation && hasKey()) body.append(notice('error', `Could not load this page: ${e.message}`));
  }
}

window.addEventListener('hashchange', () => {
  if (restoring !== null && location.hash === restoring) { restoring = null; return; }  // put back below
  if (leaving.guard && leaving.guard() && !window.confirm(LOSE)) {
    restoring = shownHash;
    location.hash = shownHash;
    return;
  }
  route().then(() => {
    const heading = main().querySelector('h1');
    if (heading) heading.focus();
  });
});
window.addEventListener('console-signed-out', (event) => route(`Signed out: ${event.detail}`));
window.addEventListener('beforeunload', (event) => {
  if (leaving.guard && leaving.guard()) { event.preventDefault(); event.returnValue = ''; }
});
document.getElementById('sign-out').addEventListener('click', () => {
  if (leaving.guard && leaving.guard() && !window.confirm(LOSE)) return;
  forgetKey();
  route();
});
route();
