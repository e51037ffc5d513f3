import { h } from '../dom.js';
import { get } from '../api.js';

const LABELS = {
  store: 'Store', processes: 'Server processes', waitingPolls: 'Waiting polls (this process)',
  periodJob: 'Runs the weekly job',
};

const order = (key) => { const i = Object.keys(LABELS).indexOf(key); return i < 0 ? 99 : i; };

export async function statusPage(root) {
  const status = await get('/v1/admin/status');
  const show = (v) => (typeof v === 'boolean' ? (v ? 'yes' : 'no') : typeof v === 'object' ? JSON.stringify(v) : String(v));
  root.append(h('section', { class: 'card' },
    h('dl', { class: 'facts', id: 'status' }, Object.entries(status).sort(([a], [b]) => order(a) - order(b)).map(([k, v]) => [
      h('dt', {}, LABELS[k] || k), h('dd', { dataset: { key: k } }, show(v))])),
    h('button', { type: 'button', class: 'quiet', onclick: () => window.dispatchEvent(new HashChangeEvent('hashchange')) }, 'Refresh')));
}
