import { h, utc } from '../dom.js';
import { get, query } from '../api.js';

// Names of the players a page of entries mentions, looked up once each; null: no account now.
const names = new Map();
async function playerName(userId) {
  if (!names.has(userId)) {
    names.set(userId, get(`/v1/admin/players/${encodeURIComponent(userId)}`)
      .then((p) => p.displayName || userId, () => null));
  }
  return names.get(userId);
}

const LABELS = { startMs: 'new start', userId: 'player', olderThanDays: 'older than (days)', dataKeys: 'data keys' };

function value(k, v, name) {
  if (k === 'userId' && typeof v === 'string') {
    return name ? h('a', { href: `#player/${encodeURIComponent(v)}` }, name) : v;
  }
  if (/Ms$/.test(k) && Number.isInteger(v)) return utc(v);
  if (v === null) return k === 'from' ? 'no record' : '—';
  if (Array.isArray(v)) return v.length ? v.join(', ') : '—';
  return typeof v === 'string' ? v : JSON.stringify(v);
}

// One entry a block, not a table row: its details stay readable at a phone's width.
async function entry(e) {
  const details = e.details && typeof e.details === 'object' ? Object.entries(e.details) : [];
  const name = typeof e.details?.userId === 'string' ? await playerName(e.details.userId) : null;
  return h('li', {},
    h('div', { class: 'audit-head' }, h('strong', {}, e.action), h('span', { class: 'meta' }, utc(e.atMs))),
    h('div', { class: 'meta' }, 'by ', h('code', {}, e.actor)),
    details.length > 0
      ? h('dl', { class: 'pairs' }, details.map(([k, v]) => [h('dt', {}, LABELS[k] || k), h('dd', {}, value(k, v, name))]))
      : null);
}

export async function auditPage(root) {
  const list = h('ol', { class: 'audit', id: 'audit' });
  const more = h('button', { type: 'button', class: 'quiet', hidden: true }, 'Older entries');
  let before = null;
  const load = async () => {
    const page = await get(`/v1/admin/audit${query({ before, limit: 50 })}`);
    list.append(...await Promise.all(page.entries.map(entry)));
    before = page.next;
    more.hidden = before === null || before === undefined;
  };
  more.addEventListener('click', load);
  root.append(h('section', { class: 'card' },
    h('p', { class: 'help' }, 'Operator actions that changed something, newest first. The actor is a fingerprint of the key used.'),
    list, more));
  await load();
  if (!list.firstChild) list.replaceWith(h('p', { class: 'empty' }, 'No actions yet.'));
}
