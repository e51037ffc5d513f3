import { h, utc } from '../dom.js';
import { get, query } from '../api.js';

export async function auditPage(root) {
  const body = h('tbody', {});
  const more = h('button', { type: 'button', class: 'quiet', hidden: true }, 'Older entries');
  let before = null;
  const load = async () => {
    const page = await get(`/v1/admin/audit${query({ before, limit: 50 })}`);
    for (const e of page.entries) {
      body.append(h('tr', {},
        h('td', {}, utc(e.atMs)), h('td', {}, h('code', {}, e.actor)), h('td', {}, e.action),
        h('td', {}, h('code', { class: 'details' }, JSON.stringify(e.details)))));
    }
    before = page.next;
    more.hidden = before === null || before === undefined;
  };
  more.addEventListener('click', load);
  root.append(h('section', { class: 'card' },
    h('p', { class: 'help' }, 'Operator actions that changed something, newest first. The actor is a fingerprint of the key used.'),
    h('div', { class: 'scroll' }, h('table', { id: 'audit' },
      h('thead', {}, h('tr', {}, ['When', 'Actor', 'Action', 'Details'].map((x) => h('th', { scope: 'col' }, x)))),
      body)),
    more));
  await load();
  if (!body.firstChild) body.append(h('tr', {}, h('td', { colspan: '4' }, 'No actions yet.')));
}
