import { h, utc } from '../dom.js';
import { get, query } from '../api.js';

// One entry a block, not a table row: its details stay readable at a phone's width.
function entry(e) {
  const details = e.details && typeof e.details === 'object' ? Object.entries(e.details) : [];
  return h('li', {},
    h('div', { class: 'audit-head' }, h('strong', {}, e.action), h('span', { class: 'meta' }, utc(e.atMs))),
    h('div', { class: 'meta' }, 'by ', h('code', {}, e.actor)),
    details.length > 0
      ? h('dl', { class: 'pairs' }, details.map(([k, v]) => [h('dt', {}, k), h('dd', {}, typeof v === 'string' ? v : JSON.stringify(v))]))
      : null);
}

export async function auditPage(root) {
  const list = h('ol', { class: 'audit', id: 'audit' });
  const more = h('button', { type: 'button', class: 'quiet', hidden: true }, 'Older entries');
  let before = null;
  const load = async () => {
    const page = await get(`/v1/admin/audit${query({ before, limit: 50 })}`);
    list.append(...page.entries.map(entry));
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
